/*
 * Passes a defeated enemy's essence drop to its view: amount and sprite first, then the fall, then
 * the egg text if asked for.
 */
#include "battle/view/DNAController.h"

#include <utility>

#include "engine/CloneMap.h"
#include "logging/Logger.h"

namespace battle {

void DNAController::SetDNA(std::int32_t amount, std::shared_ptr<engine::Sprite> sprite, bool eggDropped) {
    DNAView* view = m_dnaView.Get();
    if (view == nullptr) {
        logging::Logger::Instance().Error("DNAController: no view on " + GetGameObject().Path());
        return;
    }
    view->SetAmountOfDNA(amount);
    view->SetSprite(std::move(sprite));
    view->FellAndRebound();
    if (eggDropped) view->ShowEggText();
}

// A cloned pickup must drive its own view, not that of the object it was copied from.
void DNAController::RemapReferences(const engine::CloneMap& map) { m_dnaView = map.Remap(m_dnaView); }

void DNAController::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_dnaView);
}

}  // namespace battle
