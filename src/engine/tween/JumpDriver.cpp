/*
 * Moves a target's local position along a straight line to an end point and adds a parabolic lift
 * on y for each hop. Capture has to succeed before Apply, since the line starts at the position it
 * stores.
 */
#include "engine/tween/JumpDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/TweenMath.h"
#include "engine/tween/TweenNode.h"

namespace engine {

JumpDriver::JumpDriver(GameObject& target, Vector3 end, float power, int count, bool snapping)
    : m_target(target), m_end(end), m_power(power), m_count(std::max(count, 0)), m_snapping(snapping) {}

bool JumpDriver::Capture() {
    GameObject* target = m_target.Resolve();
    if (target == nullptr) {
        return false;
    }
    m_start = target->LocalPosition();
    return true;
}

bool JumpDriver::Apply(float t, const TweenEasing& easing) {
    GameObject* target = m_target.Resolve();
    if (target == nullptr) {
        return false;
    }
    const float p = easing.Apply(t);
    Vector3 value = TweenMath::Lerp(m_start, m_end, p);
    if (m_count > 0) {
        // A curve may overshoot; the hops stay within the jump itself.
        const float hops = std::clamp(p, 0.0f, 1.0f) * static_cast<float>(m_count);
        const float phase = hops - std::floor(hops);
        // With two hops and p = 0.25, hops is 0.5 and the lift is m_power * 4 * 0.5 * 0.5, the
        // full m_power. At p = 1 the phase is 0, so the object lands on m_end.
        value.y += m_power * 4.0f * phase * (1.0f - phase);
    }
    if (m_snapping) {
        value = TweenMath::Snap(value);
    }
    target->SetLocalPosition(value);
    return true;
}

}  // namespace engine
