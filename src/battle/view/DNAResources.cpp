/*
 * Looks up essence sprites by using the element's numeric value as the list index, so the list
 * must keep enum order.
 */
#include "battle/view/DNAResources.h"

#include "battle/view/ElementList.h"

namespace battle {

std::shared_ptr<engine::Sprite> DNAResources::GetDNASprites(board::ElementType elementType) const {
    return ElementAsset(m_dnaSprites, elementType, "DNAResources", "essence sprite");
}

void DNAResources::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.List(m_dnaSprites);
}

}  // namespace battle
