/*
 * Answers which colour and sprites a creature of a given element uses. Each getter passes its list
 * to a shared element lookup, together with the names that identify the reader and the kind of
 * entry.
 */
#include "battle/view/GameAlienResources.h"

#include "battle/view/ElementList.h"

namespace battle {

// The lookup answers null for an element without an entry, and white then leaves the caller with a
// usable colour.
engine::Color GameAlienResources::GetTypeColor(board::ElementType type) const {
    const engine::Color* entry = ElementEntry(m_alienColor, type, "GameAlienResources", "colour");
    return entry != nullptr ? *entry : engine::Color::White();
}

std::shared_ptr<engine::Sprite> GameAlienResources::GetTypeSprite(board::ElementType type) const {
    return ElementAsset(m_alienTypeSprites, type, "GameAlienResources", "element icon");
}

std::shared_ptr<engine::Sprite> GameAlienResources::GetLifeBarSprite(board::ElementType type) const {
    return ElementAsset(m_alienLifeBar, type, "GameAlienResources", "life-bar sprite");
}

std::shared_ptr<engine::Sprite> GameAlienResources::GetAlienLevelSprite(board::ElementType type) const {
    return ElementAsset(m_alienLevelSprite, type, "GameAlienResources", "level badge");
}

// Only the sprite lists are declared here; the colours are plain values.
void GameAlienResources::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.List(m_alienTypeSprites);
    fields.List(m_alienLifeBar);
    fields.List(m_alienLevelSprite);
}

}  // namespace battle
