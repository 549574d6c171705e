/*
 * Turns a place inside one loop into progress from 0 to 1 for the driver, and marks the target
 * lost when the driver answers false.
 */
#include "engine/tween/TweenerNode.h"

namespace engine {

TweenerNode::TweenerNode(std::uint32_t slot, std::unique_ptr<ITweenDriver> driver, float duration)
    : TweenNode(slot), m_driver(std::move(driver)), m_duration(duration > 0.0f ? duration : 0.0f) {}

void TweenerNode::MoveWithinLoop(double from, double to) {
    (void)from;
    if (targetLost) {
        return;
    }
    // Captured once, on the first move, so later loops reuse the same start.
    if (!m_captured) {
        if (!m_driver->Capture()) {
            targetLost = true;
            return;
        }
        m_captured = true;
    }
    const float t = m_duration > 0.0 ? static_cast<float>(to / m_duration) : 1.0f;
    if (!m_driver->Apply(t, easing)) {
        targetLost = true;
    }
}

}  // namespace engine
