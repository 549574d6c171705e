#include "engine/tween/TweenNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

double TweenNode::TimelineLength() const {
    if (loops < 0) {
        return std::numeric_limits<double>::infinity();
    }
    return LoopDuration() * static_cast<double>(loops);
}

void TweenNode::Locate(double position, double& loop, double& local) const {
    const double duration = LoopDuration();
    if (duration <= 0.0) {
        loop = 0.0;
        local = 0.0;
        return;
    }
    const double end = TimelineLength();
    if (position >= end) {
        // The very end belongs to the last loop, not the start of another.
        loop = static_cast<double>(std::max(loops, 1) - 1);
        local = duration;
    } else {
        loop = std::floor(position / duration);
        local = std::clamp(position - loop * duration, 0.0, duration);
    }
    if (loopType == LoopType::Yoyo && std::fmod(loop, 2.0) != 0.0) {
        local = duration - local;
    }
}

double TweenNode::LoopStart(double loop) const {
    const bool backwards = loopType == LoopType::Yoyo && std::fmod(loop, 2.0) != 0.0;
    return backwards ? LoopDuration() : 0.0;
}

double TweenNode::LoopEnd(double loop) const {
    const bool backwards = loopType == LoopType::Yoyo && std::fmod(loop, 2.0) != 0.0;
    return backwards ? 0.0 : LoopDuration();
}

void TweenNode::Seek(double to) {
    to = std::clamp(to, 0.0, TimelineLength());
    const double duration = LoopDuration();
    if (duration <= 0.0) {
        // Nothing to interpolate: the end state at once.
        MoveWithinLoop(0.0, 0.0);
        m_position = to;
        started = true;
        return;
    }
    double fromLoop = 0.0;
    double fromLocal = 0.0;
    double toLoop = 0.0;
    double toLocal = 0.0;
    Locate(m_position, fromLoop, fromLocal);
    Locate(to, toLoop, toLocal);
    if (!started) {
        fromLoop = 0.0;
        fromLocal = 0.0;
    }
    if (fromLoop == toLoop) {
        MoveWithinLoop(fromLocal, toLocal);
    } else {
        // Finish the loop we were in, jump to the start of the target loop
        // (a restart rewinds; a yoyo turns round), then play into it. Loops
        // skipped over entirely in between leave no trace.
        const double endOfFrom = LoopEnd(fromLoop);
        const double startOfTo = LoopStart(toLoop);
        MoveWithinLoop(fromLocal, endOfFrom);
        if (startOfTo != endOfFrom && !Halted()) {
            MoveWithinLoop(endOfFrom, startOfTo);
        }
        if (!Halted()) {
            MoveWithinLoop(startOfTo, toLocal);
        }
    }
    m_position = to;
    started = true;
}

void TweenNode::EndWithLoopInProgress() {
    const double duration = LoopDuration();
    if (loops >= 0 || duration <= 0.0) {
        loops = std::max(loops, 1);
        return;
    }
    const double loop = std::floor(m_position / duration) + 1.0;
    loops = loop >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                          : static_cast<int>(loop);
}

}  // namespace engine
