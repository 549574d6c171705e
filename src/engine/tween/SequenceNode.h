#pragma once

#include <memory>
#include <vector>

#include "engine/tween/TweenNode.h"

namespace engine {

// A timeline of nested tweens placed at start times. Moving over it applies
// every child that the move reaches: children are walked in start order when
// playing forward and in reverse when going back, so of two children on the
// same property the one later on the timeline wins forward and the earlier
// one wins when rewinding. A child is touched only while the move is inside
// it or crosses one of its ends, so a finished child leaves its target alone.
class SequenceNode final : public TweenNode {
public:
    explicit SequenceNode(std::uint32_t slot) : TweenNode(slot) {}

    double LoopDuration() const override { return m_duration; }
    bool Targets(const EngineObject&) const override { return false; }
    void CollectNested(const EngineObject& object, std::vector<TweenNode*>& found) override;
    void VisitSlots(const std::function<void(std::uint32_t)>& visit) const override;

    // Where Append puts the next child: the current end of the timeline.
    double End() const { return m_duration; }
    // Start of the child added last (where Join puts the next one).
    double LastStart() const { return m_lastStart; }
    // Takes the child over (it must not have played yet).
    void Insert(double start, std::unique_ptr<TweenNode> child);
    void AppendInterval(double seconds);

    // Stops one child in place; with complete it first jumps to its end and
    // runs its OnComplete. The child is inert afterwards.
    void StopChild(TweenNode& child, bool complete);

protected:
    void MoveWithinLoop(double from, double to) override;

private:
    enum class Phase { Before, Inside, After };

    struct Child {
        double start = 0.0;  // child's delay included in the span, not here
        std::unique_ptr<TweenNode> node;
        Phase phase = Phase::Before;
    };

    void MoveChild(Child& child, double to, bool forward);

    std::vector<Child> m_children;  // by start, stable
    double m_duration = 0.0;
    double m_lastStart = 0.0;
};

}  // namespace engine
