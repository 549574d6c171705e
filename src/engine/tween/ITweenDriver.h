#pragma once

namespace engine {

class EngineObject;
struct TweenEasing;

// What a plain tween does to its target: reads the start when it first plays
// and writes the value for a normalised time. Both answer false, touching
// nothing, once the target is gone.
class ITweenDriver {
public:
    virtual ~ITweenDriver() = default;

    virtual bool Targets(const EngineObject& object) const = 0;
    virtual bool IsTargetGone() const = 0;
    virtual bool Capture() = 0;
    // t: 0..1 inside one loop (already reversed on a backward yoyo loop).
    virtual bool Apply(float t, const TweenEasing& easing) = 0;
};

}  // namespace engine
