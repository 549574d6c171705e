#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

namespace engine {

class EngineObject;
class SequenceNode;

// The ease of one tween: a named shape, or a curve when one is set.
struct TweenEasing {
    Ease ease = Easing::k_defaultEase;
    float overshoot = Easing::k_defaultOvershoot;
    std::optional<AnimationCurve> curve;

    float Apply(float t) const { return curve ? curve->Evaluate(t) : Easing::Evaluate(ease, t, overshoot); }
};

// The timeline of one tween or sequence, shared by both kinds. Positions are
// seconds on the node's own timeline: delay excluded, loops laid end to end.
// Internal to the tween module; game code holds `Tween` handles.
class TweenNode {
public:
    explicit TweenNode(std::uint32_t slot) : m_slot(slot) {}
    virtual ~TweenNode() = default;
    TweenNode(const TweenNode&) = delete;
    TweenNode& operator=(const TweenNode&) = delete;

    // Seconds of one loop.
    virtual double LoopDuration() const = 0;
    // Whether the node animates this object (a sequence: never itself).
    virtual bool Targets(const EngineObject& object) const = 0;
    // A plain tween whose target has gone (checked for paused tweens, which
    // never apply and so would never notice).
    virtual bool IsTargetGone() const { return false; }
    // Adds the live tweens nested in this node that animate the object.
    virtual void CollectNested(const EngineObject& object, std::vector<TweenNode*>& found) {
        (void)object, (void)found;
    }
    // The handle slots of this node and of everything nested in it.
    virtual void VisitSlots(const std::function<void(std::uint32_t)>& visit) const { visit(m_slot); }

    // Loops times one loop; infinity for endless loops.
    double TimelineLength() const;
    // Moves to `to` (clamped into the timeline) from the current position,
    // applying values on the way as loops wrap.
    void Seek(double to);
    // Makes endless loops end with the loop in progress, so that seeking to
    // the timeline's end lands where that loop ends.
    void EndWithLoopInProgress();

    std::uint32_t Slot() const { return m_slot; }
    // Applying must stop: killed mid-move by a callback, or the target went.
    bool Halted() const { return (killed && !completing) || targetLost; }

    // Runs a callback from a copy: the callback may replace itself (or kill
    // its tween) while it runs.
    static void Invoke(const std::function<void()>& callback) {
        if (callback) {
            std::function<void()> running = callback;
            running();
        }
    }

    // --- settings ---
    TweenEasing easing;
    double delay = 0.0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;

    // --- state ---
    bool playing = true;
    bool killed = false;      // top level: removed after the pass; nested: inert
    bool completing = false;  // killed, but being carried to its end first
    SequenceNode* parent = nullptr;  // the sequence that owns a nested node
    bool started = false;     // first applied: start values read
    bool targetLost = false;  // the target went; stops without callbacks
    double elapsed = 0.0;     // top level only: seconds played, delay included
    std::int64_t createdFrame = 0;

protected:
    // Applies the state at `to` inside one loop, coming from `from` (both in
    // 0..LoopDuration, yoyo already folded in).
    virtual void MoveWithinLoop(double from, double to) = 0;

private:
    // Loop index of a timeline position and its place inside that loop.
    void Locate(double position, double& loop, double& local) const;
    double LoopStart(double loop) const;
    double LoopEnd(double loop) const;

    std::uint32_t m_slot;
    double m_position = 0.0;
};

}  // namespace engine
