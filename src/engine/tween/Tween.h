#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Routine.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Easing.h"

namespace engine {

class TweenManager;
class TweenNode;
struct TweenSlots;

// How a tween with several loops plays them: each loop from the start again,
// or every other loop backwards (back and forth).
enum class LoopType { Restart, Yoyo };

// A weak handle to a running tween or sequence, made by the TweenManager. Every
// call on a handle whose tween has completed or been killed does nothing, so a
// handle can be kept in a field and killed later without checks.
//
// Settings (ease, loops, delay, time, callbacks) are meant to be given right
// after creation, before the tween's first frame; a tween appended to a
// sequence belongs to the sequence from then on and ignores further settings.
// Start values are read when a tween first plays, after its delay; a tween is
// first advanced in the frame after the one it was made in.
class Tween {
public:
    Tween() = default;

    // Neither completed nor killed.
    bool IsActive() const;
    // Active and not paused (a tween in its delay counts as playing).
    bool IsPlaying() const;
    // Seconds of one loop, without delay; 0 for an inactive handle.
    float Duration() const;

    // An ease by name; overshoot is read by the back easings.
    Tween& SetEase(Ease ease, float overshoot = Easing::k_defaultOvershoot);
    // A curve over time 0..1 giving progress (usually 0 to 1).
    Tween& SetEase(const AnimationCurve& curve);
    // loops: how many times to play, -1 without end.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Seconds to wait before the first loop; read once, not per loop.
    Tween& SetDelay(float seconds);
    // Real (unscaled) time instead of game time: runs on at time scale 0.
    Tween& SetUnscaledTime(bool unscaled = true);
    // After the last loop has been applied. Not called when the tween is
    // killed without completing or its target goes.
    Tween& OnComplete(std::function<void()> callback);
    // After every frame in which the tween applied its values.
    Tween& OnUpdate(std::function<void()> callback);

    Tween& Play();
    Tween& Pause();
    // Stops the tween. With complete it first jumps to its end (the end of the
    // loop in progress for an endless one) and runs OnComplete. A tween inside
    // a sequence stops touching its target; the sequence goes on.
    void Kill(bool complete = false);

    // For a routine: `co_await tween.WaitForCompletion();` resumes once the
    // tween has completed or been killed.
    WaitUntil WaitForCompletion() const;

    bool operator==(const Tween&) const;

protected:
    friend class TweenManager;
    friend class Sequence;

    Tween(std::weak_ptr<TweenSlots> slots, std::uint32_t index, std::uint32_t generation)
        : m_slots(std::move(slots)), m_index(index), m_generation(generation) {}

    // The live node and its manager, or null.
    TweenNode* Node() const;
    TweenManager* Manager() const;

    std::weak_ptr<TweenSlots> m_slots;
    std::uint32_t m_index = 0;
    std::uint32_t m_generation = 0;
};

}  // namespace engine
