#pragma once

#include <cstdint>

namespace engine {

class Component;

// Seconds within which two effect times are the same moment: 60 frames of
// 1/60 s add up to 1 s only up to float rounding, and must still end a 1 s clip.
inline constexpr double k_effectTimeSlack = 1e-6;

// One frame of effect time, handed to every timed effect in the frame's
// effects pass (see EffectClock).
struct EffectTick {
    std::int64_t frame = 0;
    double deltaTime = 0.0;          // scaled seconds: stands still at time scale 0
    double unscaledDeltaTime = 0.0;  // real seconds
};

// What the headless stand-ins that keep time (particles, animators,
// skeletons, audio) have in common. A component that is one calls
// StartTicking from its Awake; from then on it advances its own timeline once
// per frame from the effects pass, while it is enabled on an active object,
// and raises its events from there, never inside the call that asked for the
// work. Nothing is drawn or heard.
//
// Timing rule shared by every stand-in: a request made during frame N (or
// between frames, after frame N) counts its time from the end of frame N, so
// a 1 s clip asked for at any point of frame N ends in frame N + 60 at 60
// frames per second, whatever the order of the components.
class TimedEffect {
public:
    TimedEffect(const TimedEffect&) = delete;
    TimedEffect& operator=(const TimedEffect&) = delete;

protected:
    TimedEffect() = default;
    ~TimedEffect() = default;

    // `self` is the component that is this effect.
    void StartTicking(Component& self);
    // The frame a request made now belongs to (see the timing rule above).
    static std::int64_t RequestFrame(const Component& self);

    // Called once per frame from the effects pass while active and enabled.
    virtual void Advance(const EffectTick& tick) = 0;

private:
    friend class EffectClock;
};

}  // namespace engine
