#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "engine/tween/ITweenDriver.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

// Moves a vector property of an object through offsets from its start value,
// one equal slice of the duration per offset, the tween's ease shaping each
// slice. Shakes and punches are such paths; their last offset is zero, so they
// end exactly where they began.
class PathDriver final : public ITweenDriver {
public:
    using Getter = Vector3 (GameObject::*)() const;
    using Setter = void (GameObject::*)(Vector3);

    PathDriver(GameObject& target, Getter getter, Setter setter, std::vector<Vector3> offsets, bool snapping);

    bool Targets(const EngineObject& object) const override { return m_target.Is(object); }
    bool IsTargetGone() const override { return m_target.Resolve() == nullptr; }
    bool Capture() override;
    bool Apply(float t, const TweenEasing& easing) override;

private:
    TweenTarget<GameObject> m_target;
    Getter m_getter;
    Setter m_setter;
    std::vector<Vector3> m_offsets;
    bool m_snapping;
    Vector3 m_start;
};

}  // namespace engine
