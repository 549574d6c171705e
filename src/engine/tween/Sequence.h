#pragma once

#include "engine/tween/Tween.h"

namespace engine {

// A handle to a sequence: a timeline of tweens that plays as one tween (with
// its own delay, loops and callbacks; its time is linear, the children keep
// their eases). Children are added before the sequence first plays, and each
// child must not have played yet; a refused add is logged and changes
// nothing. A child with endless loops plays once inside a sequence. A child's
// handle stays active until its sequence ends; killing it stops that child
// alone.
class Sequence : public Tween {
public:
    Sequence() = default;

    // At the current end of the timeline.
    Sequence& Append(const Tween& tween);
    // At the start of the child added last (0 when none was).
    Sequence& Join(const Tween& tween);
    // At an absolute time; the end grows when the child reaches past it.
    Sequence& Insert(float atSeconds, const Tween& tween);
    // Empty time at the end.
    Sequence& AppendInterval(float seconds);

private:
    friend class TweenManager;
    explicit Sequence(const Tween& tween) : Tween(tween) {}

    Sequence& InsertAt(double atSeconds, const Tween& tween);
};

}  // namespace engine
