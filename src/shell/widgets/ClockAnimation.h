#pragma once

#include <memory>

#include "engine/Routine.h"
#include "engine/Vector.h"
#include "engine/tween/Tween.h"
#include "shell/BaseComponent.h"

namespace shell {

// A ticking clock hand: a quarter turn clockwise every 1.4 s, with an
// overshoot and a bounce, restarting from no rotation each time it is enabled.
class ClockAnimation : public BaseComponent {
public:
    // The rotation the hand is heading for (degrees).
    engine::Vector3 Target() const { return m_target; }

    std::unique_ptr<engine::Component> Clone() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine TimeAnimation();
    void TurnTo(float duration);

    engine::Vector3 m_target;
    engine::Tween m_tween;
};

}  // namespace shell
