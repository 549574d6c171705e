/*
 * Fits one driver into the shared timeline: the base class works out loops and calls
 * MoveWithinLoop, while questions about the target go to the driver.
 */
#pragma once

#include <memory>

#include "engine/tween/ITweenDriver.h"
#include "engine/tween/TweenNode.h"

namespace engine {

// A plain tween: one driver over one duration.
class TweenerNode final : public TweenNode {
public:
    TweenerNode(std::uint32_t slot, std::unique_ptr<ITweenDriver> driver, float duration);

    double LoopDuration() const override { return m_duration; }
    bool Targets(const EngineObject& object) const override { return m_driver->Targets(object); }
    bool IsTargetGone() const override { return m_driver->IsTargetGone(); }

protected:
    void MoveWithinLoop(double from, double to) override;

private:
    std::unique_ptr<ITweenDriver> m_driver;
    // Never negative: the constructor turns negative or NaN durations into 0.
    double m_duration;
    bool m_captured = false;
};

}  // namespace engine
