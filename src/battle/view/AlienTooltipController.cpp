/*
 * Opens the creature card, ties it to the creature shown and closes it on release or death.
 * FillAlienData fills the view, remembers the creature and calls ShowTooltip(true), which adds a
 * death listener; that listener leads through CheckTooltipAtAlienDie to ShowTooltip(false).
 */
#include "battle/view/AlienTooltipController.h"

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "logging/Logger.h"

namespace battle {

// The listener belongs to the original. A copy that kept the token could remove it, so the copy
// starts with no creature and no token.
std::unique_ptr<engine::Component> AlienTooltipController::Clone() const {
    auto copy = std::make_unique<AlienTooltipController>(*this);
    copy->m_currentAlienShowed.Reset();
    copy->m_watched.Reset();
    copy->m_dieToken = {};
    return copy;
}

void AlienTooltipController::FillAlienData(AlienTooltipTarget& alien) {
    AlienTooltipView* view = m_alienTooltipView.Get();
    if (view == nullptr) {
        logging::Logger::Instance().Error("AlienTooltipController: no card view on " + GetGameObject().Path());
        return;
    }
    if (!view->FillAlienData(alien.GetAlienModel())) return;
    // Must be set before ShowTooltip(true), which reads it to find the creature to watch.
    m_currentAlienShowed = engine::Ref<AlienTooltipTarget>(&alien);
    if (engine::GameObject* parent = m_parentGO.Get()) parent->SetPosition(alien.GetTooltipPosition());
    ShowTooltip(true);
}

void AlienTooltipController::ShowTooltip(bool show) {
    if (engine::GameObject* parent = m_parentGO.Get()) parent->SetActive(show);
    if (show) {
        AlienTooltipTarget* alien = m_currentAlienShowed.Get();
        if (alien == nullptr) return;
        // Drops the previous listener first, so that reopening the card does not leave two.
        StopWatching();
        m_watched = m_currentAlienShowed;
        m_dieToken = alien->AddAlienDieListener([self = engine::Ref<AlienTooltipController>(this), shown = m_watched] {
            AlienTooltipController* controller = self.Get();
            AlienTooltipTarget* died = shown.Get();
            if (controller != nullptr && died != nullptr) controller->CheckTooltipAtAlienDie(*died);
        });
        return;
    }
    // On a death this runs inside the very handler it removes.
    if (m_currentAlienShowed.Get() != nullptr) StopWatching();
    m_currentAlienShowed.Reset();
}

void AlienTooltipController::CheckTooltipAtAlienDie(AlienTooltipTarget& alien) {
    if (m_currentAlienShowed.Get() == &alien) ShowTooltip(false);
}

void AlienTooltipController::StopWatching() {
    if (AlienTooltipTarget* watched = m_watched.Get()) watched->RemoveAlienDieListener(m_dieToken);
    m_watched.Reset();
    m_dieToken = {};
}

// The creature references need no mapping, because Clone has emptied them.
void AlienTooltipController::RemapReferences(const engine::CloneMap& map) {
    m_alienTooltipView = map.Remap(m_alienTooltipView);
    m_tooltipGO = map.Remap(m_tooltipGO);
    m_parentGO = map.Remap(m_parentGO);
}

}  // namespace battle
