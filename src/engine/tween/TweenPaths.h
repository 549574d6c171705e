#pragma once

#include <vector>

#include "engine/Vector.h"

namespace engine {

class IRandomSource;

// The offset paths of shakes and punches (see PathDriver). Each has
// max(2, vibrato x duration) offsets, the last one zero.
struct TweenPaths {
    // Swings in random directions, each roughly opposite the one before:
    // the first direction is drawn from 0..360 degrees, every next one turns
    // 180 degrees plus a draw from -randomness..randomness (0..180). The
    // direction's cosine scales strength.x and strength.z, its sine
    // strength.y. With fadeOut the swings shrink linearly towards the end.
    static std::vector<Vector3> Shake(IRandomSource& random, float duration, Vector3 strength, int vibrato,
                                      float randomness, bool fadeOut);

    // Out along punch, back past the start by elasticity (0..1) of the swing,
    // out again, each swing smaller than the one before.
    static std::vector<Vector3> Punch(Vector3 punch, float duration, int vibrato, float elasticity);

    // Number of offsets for a vibrato (swings per second) over a duration.
    static int Count(float duration, int vibrato);
};

}  // namespace engine
