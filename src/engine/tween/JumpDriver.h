#pragma once

#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "engine/tween/ITweenDriver.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

// Carries an object's local position to an end point in a number of hops.
// The tween's ease (or curve) gives the progress p along the way; the object
// sits at the straight-line point for p raised by `power` times a parabola
// that peaks halfway through each hop.
class JumpDriver final : public ITweenDriver {
public:
    JumpDriver(GameObject& target, Vector3 end, float power, int count, bool snapping);

    bool Targets(const EngineObject& object) const override { return m_target.Is(object); }
    bool IsTargetGone() const override { return m_target.Resolve() == nullptr; }
    bool Capture() override;
    bool Apply(float t, const TweenEasing& easing) override;

private:
    TweenTarget<GameObject> m_target;
    Vector3 m_end;
    float m_power;
    int m_count;
    bool m_snapping;
    Vector3 m_start;
};

}  // namespace engine
