#pragma once

#include <memory>

#include "battle/view/AlienTooltipTarget.h"
#include "battle/view/AlienTooltipView.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace battle {

// The creature card, open while the player holds a finger on a creature of
// either side: from a long press (FillAlienData) to its release
// (ShowTooltip(false)) or to the death of the creature shown.
class AlienTooltipController : public engine::Component {
public:
    // Opens the card over `alien`, filled from its own numbers. A creature the
    // catalogue does not know gets no card (logged); its release then changes
    // nothing.
    void FillAlienData(AlienTooltipTarget& alien);
    // Shows or hides the card. Shown, it closes when the creature shown dies;
    // hidden, it forgets the creature.
    void ShowTooltip(bool show);
    // Hides the card when `alien` is the creature shown.
    void CheckTooltipAtAlienDie(AlienTooltipTarget& alien);

    engine::Ref<AlienTooltipView> m_alienTooltipView;
    engine::Ref<engine::GameObject> m_tooltipGO;
    engine::Ref<engine::GameObject> m_parentGO;
    float k_off = 25.f;
    engine::Ref<AlienTooltipTarget> m_currentAlienShowed;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void StopWatching();

    // The death listener on the creature shown, so hiding removes that one alone.
    engine::Ref<AlienTooltipTarget> m_watched;
    engine::EventToken m_dieToken;
};

}  // namespace battle
