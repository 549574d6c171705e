/*
 * Builds and updates a small label that shows either the ally part with a number or the enemy
 * part. SetTurns drives everything: it picks the part, the wording and the background, then starts
 * or stops the pulse of the number. The running pulse is held in m_sequence, which has to be
 * killed before the component goes away and must not be carried over into a clone.
 */
#include "battle/view/TurnsLeftTooltip.h"

#include <string>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/UiParts.h"

namespace battle {
namespace {

std::shared_ptr<engine::Sprite> Picture(const char* name) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, 320.f, 120.f});
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* target = object.Get()) target->SetActive(active);
}

}  // namespace

// The ally part is visible from the start, with an empty number until the first SetTurns call.
TurnsLeftTooltip& TurnsLeftTooltip::Build(engine::GameObject& parent, engine::Vector2 position) {
    engine::GameObject& root = shell::UiParts::Child(parent, "TurnsLeftTooltip", position, {320.f, 120.f});
    TurnsLeftTooltip& tooltip = root.AddComponent<TurnsLeftTooltip>();
    tooltip.m_defaultSprite = Picture(k_defaultSpriteName);
    tooltip.m_1turnSprite = Picture(k_oneTurnSpriteName);
    engine::Image& background = root.AddComponent<engine::Image>();
    background.SetSprite(tooltip.m_defaultSprite);
    background.SetColor({0.55f, 0.55f, 0.65f, 1.f});
    background.SetRaycastTarget(false);
    tooltip.m_background = background;

    engine::GameObject& ally = shell::UiParts::Child(root, "Ally", {}, {320.f, 120.f});
    // The number spans x -150 to -60 and the text -60 to 150, so the two boxes meet without
    // overlapping.
    tooltip.m_turnsLeft = &shell::UiParts::AddLabel(shell::UiParts::Child(ally, "TXT_TurnsLeft", {-105.f, 0.f},
                                                                          {90.f, 100.f}),
                                                    "", 72.f);
    tooltip.m_turnsText = &shell::UiParts::AddLabel(
        shell::UiParts::Child(ally, "TXT_Turns", {45.f, 0.f}, {210.f, 100.f}), std::string(m_multipleTurnsLeft), 40.f);
    tooltip.m_allyTurn = ally;
    engine::GameObject& enemy = shell::UiParts::Child(root, "Enemy", {}, {320.f, 120.f});
    shell::UiParts::AddLabel(shell::UiParts::Child(enemy, "Text", {}, {300.f, 100.f}), "#battle_enemy_turn", 40.f);
    enemy.SetActive(false);
    tooltip.m_enemyTurn = enemy;
    return tooltip;
}

// The copy constructor also copies the sequence handle. It is cleared so that stopping or
// destroying the clone cannot act on the source's pulse.
std::unique_ptr<engine::Component> TurnsLeftTooltip::Clone() const {
    auto copy = std::make_unique<TurnsLeftTooltip>(*this);
    copy->m_sequence = {};
    return copy;
}

void TurnsLeftTooltip::RemapReferences(const engine::CloneMap& map) {
    m_enemyTurn = map.Remap(m_enemyTurn);
    m_allyTurn = map.Remap(m_allyTurn);
    m_background = map.Remap(m_background);
    m_turnsLeft = map.Remap(m_turnsLeft);
    m_turnsText = map.Remap(m_turnsText);
}

void TurnsLeftTooltip::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_enemyTurn);
    fields.Reference(m_allyTurn);
    fields.Reference(m_background);
    fields.Reference(m_defaultSprite);
    fields.Reference(m_1turnSprite);
}

void TurnsLeftTooltip::OnDestroy() {
    // The pulse loops without an end of its own and scales the number's object, so it is stopped
    // before the base class cleans up.
    m_sequence.Kill();
    shell::BaseComponent::OnDestroy();
}

void TurnsLeftTooltip::StopPulse() {
    m_sequence.Kill();
    m_sequence = {};
    // A killed pulse can leave the number at any size between 1 and 1.3, so the normal scale is
    // put back.
    if (engine::Label* number = m_turnsLeft.Get()) number->GetGameObject().SetLocalScale({1.f, 1.f, 1.f});
}

// For example, 3 shows "3", "Turns left" and the default background; 1 shows "1", "Turn left", the
// last-turn background and a pulse; 0 shows the enemy part and leaves the hidden texts and the
// background unchanged.
void TurnsLeftTooltip::SetTurns(std::int32_t turnsLeft) {
    if (turnsLeft == 0) {
        SetActive(m_enemyTurn, true);
        SetActive(m_allyTurn, false);
    } else {
        SetActive(m_allyTurn, true);
        SetActive(m_enemyTurn, false);
        if (engine::Label* number = m_turnsLeft.Get()) number->SetText(std::to_string(turnsLeft));
        const bool several = turnsLeft > 1;
        if (engine::Label* text = m_turnsText.Get()) {
            text->SetText(std::string(several ? m_multipleTurnsLeft : m_singleTurnsLeft));
        }
        if (engine::Image* background = m_background.Get()) {
            background->SetSprite(several ? m_defaultSprite : m_1turnSprite);
        }
    }
    engine::Label* number = m_turnsLeft.Get();
    // Every count except 1 ends the pulse, including 0, where the number is hidden.
    if (turnsLeft != 1 || number == nullptr) {
        StopPulse();
        return;
    }
    // A repeated call with 1 lets the running pulse go on instead of starting a second one on the
    // same object.
    if (m_sequence.IsActive()) return;
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    m_sequence = tweens.CreateSequence();
    // One step takes half the pulse time: with 1 second, the number grows to 1.3 in 0.5 seconds
    // and the yoyo loop brings it back in the next 0.5.
    m_sequence.Append(
        tweens.Scale(number->GetGameObject(), k_pulseScale, m_pulseTime / 2.f).SetEase(engine::Ease::InOutSine));
    m_sequence.SetLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace battle
