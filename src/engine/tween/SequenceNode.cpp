/*
 * Plays child tweens along one timeline. Insert keeps the children sorted by start and stretches
 * the duration; MoveWithinLoop then takes a new position to the children, and MoveChild compares
 * it with the child's span to decide whether to seek it and which callbacks to run. A child's
 * phase records on which side of its span it was left, so an end already applied is not applied
 * again. Stopped children stay in the list and are skipped.
 */
#include "engine/tween/SequenceNode.h"

#include <algorithm>

#include "engine/FrameClock.h"

namespace engine {

void SequenceNode::Insert(double start, std::unique_ptr<TweenNode> child) {
    start = std::max(0.0, start);
    child->parent = this;
    const double end = start + child->delay + child->TimelineLength();
    // A child at 1 s with a delay of 0.5 s and a length of 2 s ends at 3.5 s. One that ends
    // earlier than the timeline leaves the duration, and with it any interval appended before, as
    // it was.
    m_duration = std::max(m_duration, end);
    m_lastStart = start;
    // upper_bound places a child behind those with the same start, so of two joined tweens the one
    // added later is applied last when going forward.
    const auto at = std::upper_bound(m_children.begin(), m_children.end(), start,
                                     [](double s, const Child& c) { return s < c.start; });
    m_children.insert(at, Child{start, std::move(child), Phase::Before});
}

void SequenceNode::AppendInterval(double seconds) {
    if (seconds > 0.0) {
        m_duration += seconds;
    }
}

void SequenceNode::MoveWithinLoop(double from, double to) {
    const bool forward = to >= from;
    // A child's callback may kill this sequence; stop walking then.
    if (forward) {
        for (std::size_t i = 0; i < m_children.size() && !Halted(); ++i) {
            MoveChild(m_children[i], to, true);
        }
    } else {
        for (std::size_t i = m_children.size(); i > 0 && !Halted(); --i) {
            MoveChild(m_children[i - 1], to, false);
        }
    }
}

void SequenceNode::MoveChild(Child& child, double to, bool forward) {
    TweenNode& node = *child.node;
    if (node.killed) {
        return;
    }
    // Child starts add up in double; an end computed one way and reached the
    // other may differ by a rounding step.
    constexpr double k_epsilon = FrameClock::k_timeEpsilon;
    const double local = to - child.start - node.delay;
    const double length = node.TimelineLength();
    Phase next = Phase::Inside;
    if (local < -k_epsilon) {
        next = Phase::Before;
    } else if (local >= length - k_epsilon) {
        next = Phase::After;
    }
    bool applied = false;
    bool completed = false;
    switch (next) {
    case Phase::Inside:
        node.Seek(local);
        applied = true;
        break;
    case Phase::After:
        if (child.phase != Phase::After) {
            node.Seek(length);
            applied = true;
            completed = forward;
        }
        break;
    case Phase::Before:
        // A child that never started has read no start value, so there is nothing to put back.
        if (child.phase != Phase::Before && node.started) {
            node.Seek(0.0);
            applied = true;
        }
        break;
    }
    // Stored before the callbacks run, because StopChild reads it: a callback that kills its own
    // tween with complete must not set off OnComplete a second time.
    child.phase = next;
    if (node.targetLost) {
        node.killed = true;
        return;
    }
    if (applied) {
        Invoke(node.onUpdate);
    }
    if (completed) {
        Invoke(node.onComplete);
    }
}

void SequenceNode::StopChild(TweenNode& target, bool complete) {
    for (Child& child : m_children) {
        if (child.node.get() != &target) {
            continue;
        }
        target.killed = true;
        // A child already past its end has applied its end and run its OnComplete.
        if (complete && child.phase != Phase::After) {
            target.completing = true;
            target.Seek(target.TimelineLength());
            target.completing = false;
            child.phase = Phase::After;
            if (!target.targetLost) {
                Invoke(target.onComplete);
            }
        }
        return;
    }
}

void SequenceNode::CollectNested(const EngineObject& object, std::vector<TweenNode*>& found) {
    for (Child& child : m_children) {
        TweenNode& node = *child.node;
        if (node.killed) {
            continue;
        }
        // Sequences answer false to Targets, so nested ones are searched through the else branch.
        if (node.Targets(object)) {
            found.push_back(&node);
        } else {
            node.CollectNested(object, found);
        }
    }
}

void SequenceNode::VisitSlots(const std::function<void(std::uint32_t)>& visit) const {
    TweenNode::VisitSlots(visit);
    // Killed children are visited too, as they keep their slots until the whole sequence is freed.
    for (const Child& child : m_children) {
        child.node->VisitSlots(visit);
    }
}

}  // namespace engine
