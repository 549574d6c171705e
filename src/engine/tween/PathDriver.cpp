/*
 * Walks a vector property through a list of offsets, each added to the value Capture read, so
 * Capture has to come before Apply. Apply turns the loop time into a slice and a place within it,
 * and eases only that place.
 */
#include "engine/tween/PathDriver.h"

#include <algorithm>

#include "engine/tween/TweenMath.h"
#include "engine/tween/TweenNode.h"

namespace engine {

PathDriver::PathDriver(GameObject& target, Getter getter, Setter setter, std::vector<Vector3> offsets,
                       bool snapping)
    : m_target(target), m_getter(getter), m_setter(setter), m_offsets(std::move(offsets)), m_snapping(snapping) {
    // An empty path gets one zero offset, which holds the start value; without it slice would be
    // -1 in Apply.
    if (m_offsets.empty()) {
        m_offsets.push_back({});
    }
}

bool PathDriver::Capture() {
    GameObject* target = m_target.Resolve();
    if (target == nullptr) {
        return false;
    }
    m_start = (target->*m_getter)();
    return true;
}

bool PathDriver::Apply(float t, const TweenEasing& easing) {
    GameObject* target = m_target.Resolve();
    if (target == nullptr) {
        return false;
    }
    const int count = static_cast<int>(m_offsets.size());
    const float scaled = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(count);
    // With 4 offsets, t = 0.6 gives scaled 2.4, so slice 2 at local 0.4. At t = 1 the min keeps
    // slice at 3 and local becomes 1, the end of the last slice.
    const int slice = std::min(static_cast<int>(scaled), count - 1);
    const float local = scaled - static_cast<float>(slice);
    const Vector3 from = slice == 0 ? Vector3{} : m_offsets[static_cast<std::size_t>(slice - 1)];
    const Vector3 to = m_offsets[static_cast<std::size_t>(slice)];
    Vector3 value = m_start + TweenMath::Lerp(from, to, easing.Apply(local));
    if (m_snapping) {
        value = TweenMath::Snap(value);
    }
    (target->*m_setter)(value);
    return true;
}

}  // namespace engine
