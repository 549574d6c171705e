/*
 * Shows an essence pickup by writing its contents into widgets that may be absent and leaving the
 * motion to the tween manager. The setters act at once, while the two animation methods start
 * tweens and return.
 */
#include "battle/view/DNAView.h"

#include <string>
#include <utility>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"

namespace battle {

void DNAView::SetAmountOfDNA(std::int32_t amount) {
    if (engine::Label* text = m_amountText.Get()) text->SetText("x " + std::to_string(amount));
}

void DNAView::SetSprite(std::shared_ptr<engine::Sprite> sprite) {
    if (engine::Image* image = m_dnaImage.Get()) image->SetSprite(std::move(sprite));
}

void DNAView::FellAndRebound() {
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    engine::GameObject& pickup = GetGameObject();
    engine::Sequence fall = tweens.CreateSequence();
    // Moves x to 0 as well as y to its target; z is kept so the draw depth does not change.
    fall.Append(
        tweens.LocalMove(pickup, engine::Vector3{0.f, k_fellYposition, pickup.LocalPosition().z}, k_fellDuration)
            .SetEase(engine::Ease::OutBounce));
    // With a label the sequence lasts 0.5 + 0.5 = 1 s; without one the pickup hides right after
    // the fall.
    if (engine::Label* amount = m_amountText.Get()) fall.Append(tweens.Fade(*amount, 1.f, 0.5f));
    // Captures a reference, not a pointer, because the object may be gone when the tween
    // completes.
    fall.OnComplete([self = engine::Ref<engine::GameObject>(pickup)] {
        if (engine::GameObject* object = self.Get()) object->SetActive(false);
    });
}

void DNAView::ShowEggText() {
    engine::Label* egg = m_eggText.Get();
    if (egg == nullptr) return;
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    // Both run side by side, outside the fall's sequence.
    tweens.Fade(*egg, 1.f, k_eggTextDuration);
    tweens.Scale(egg->GetGameObject(), 1.f, k_eggTextDuration);
}

void DNAView::RemapReferences(const engine::CloneMap& map) {
    m_dnaImage = map.Remap(m_dnaImage);
    m_amountText = map.Remap(m_amountText);
    m_eggText = map.Remap(m_eggText);
}

void DNAView::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_dnaImage);
    fields.Reference(m_amountText);
    fields.Reference(m_eggText);
}

}  // namespace battle
