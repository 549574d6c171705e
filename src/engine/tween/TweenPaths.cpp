/*
 * Builds the offset lists for shakes and punches. Count sets the length of both and never answers
 * less than 2, which keeps Falloff's divisor above zero. Both loops stop one short, so the last
 * offset stays at its initial zero.
 */
#include "engine/tween/TweenPaths.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/IRandomSource.h"

namespace engine {
namespace {

constexpr float k_degreesToRadians = 3.14159265358979f / 180.0f;
// Far beyond any visible shake; keeps a wild vibrato from allocating without bound.
constexpr int k_maximumCount = 10000;

// Linear falloff: 1 for the first offset, 0 for the last.
float Falloff(int index, int count) {
    return static_cast<float>(count - 1 - index) / static_cast<float>(count - 1);
}

}  // namespace

int TweenPaths::Count(float duration, int vibrato) {
    const float swings = static_cast<float>(vibrato) * duration;
    // Negated so that a NaN product also lands here, along with zero and negative ones.
    if (!(swings >= 2.0f)) {
        return 2;
    }
    // The cap is tested before the cast because converting an out-of-range float to int is
    // undefined. 10 swings over 0.55 s give 5.5, cut to 5.
    return swings >= static_cast<float>(k_maximumCount) ? k_maximumCount : static_cast<int>(swings);
}

std::vector<Vector3> TweenPaths::Shake(IRandomSource& random, float duration, Vector3 strength, int vibrato,
                                       float randomness, bool fadeOut) {
    const int count = Count(duration, vibrato);
    randomness = randomness > 0.0f ? std::min(randomness, 180.0f) : 0.0f;
    std::vector<Vector3> offsets(static_cast<std::size_t>(count));
    float angle = random.Range(0.0f, 360.0f);
    for (int i = 0; i + 1 < count; ++i) {
        if (i > 0) {
            // From 30 degrees, a draw of 20 gives -130. The angle is never wrapped, as cosine and
            // sine don't need it.
            angle = angle - 180.0f + random.Range(-randomness, randomness);
        }
        const float radians = angle * k_degreesToRadians;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        const float factor = fadeOut ? Falloff(i, count) : 1.0f;
        offsets[static_cast<std::size_t>(i)] = {strength.x * c * factor, strength.y * s * factor,
                                                strength.z * c * factor};
    }
    return offsets;
}

std::vector<Vector3> TweenPaths::Punch(Vector3 punch, float duration, int vibrato, float elasticity) {
    const int count = Count(duration, vibrato);
    elasticity = elasticity > 0.0f ? std::min(elasticity, 1.0f) : 0.0f;
    std::vector<Vector3> offsets(static_cast<std::size_t>(count));
    for (int i = 0; i + 1 < count; ++i) {
        // With 5 offsets and elasticity 0.5 the factors run 1, -0.375, 0.5, -0.125, 0.
        const float sign = i % 2 == 0 ? 1.0f : -elasticity;
        offsets[static_cast<std::size_t>(i)] = punch * (sign * Falloff(i, count));
    }
    return offsets;
}

}  // namespace engine
