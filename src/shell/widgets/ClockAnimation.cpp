/*
 * Ticks endlessly from a coroutine that OnEnable starts; each turn is a tween towards m_target.
 */
#include "shell/widgets/ClockAnimation.h"

#include "engine/Engine.h"
#include "engine/tween/TweenManager.h"

namespace shell {

std::unique_ptr<engine::Component> ClockAnimation::Clone() const {
    auto copy = std::make_unique<ClockAnimation>(*this);
    // The copy drops the original's tween, which is not its own to kill.
    copy->m_tween = {};
    return copy;
}

void ClockAnimation::OnEnable() { StartCoroutine(TimeAnimation(), "TimeAnimation"); }

void ClockAnimation::OnDisable() {
    // The routine stops with the component; a turn still under way would
    // otherwise spoil the restart from no rotation.
    m_tween.Kill();
}

void ClockAnimation::TurnTo(float duration) {
    m_tween = engine::TweenManager::Of(GetEngine()).Rotate(GetGameObject(), m_target, duration, engine::RotateMode::Fast);
}

engine::Routine ClockAnimation::TimeAnimation() {
    m_target = {};
    GetGameObject().SetEulerAngles({});
    for (;;) {
        // One tick nets -100 + 20 - 10 = -90 degrees: from 0 the target goes to -100, -80, -90.
        m_target.z -= 100.f;
        // Keeps the target within one turn: -270 - 100 = -370 becomes -10, then 10 and 0.
        if (m_target.z < -360.f) {
            m_target.z += 360.f;
        }
        TurnTo(0.3f);
        co_await engine::WaitForSeconds{0.3f};
        m_target.z += 20.f;
        TurnTo(0.1f);
        co_await engine::WaitForSeconds{0.1f};
        m_target.z -= 10.f;
        TurnTo(0.1f);
        // This second covers the last 0.1 s turn and 0.9 s of rest.
        co_await engine::WaitForSeconds{1.f};
    }
}

}  // namespace shell
