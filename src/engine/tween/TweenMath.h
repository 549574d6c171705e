#pragma once

#include <cmath>

#include "engine/Vector.h"
#include "engine/tween/Color.h"

namespace engine {

// Interpolation and snapping for every value type a tween drives. Lerp does
// not clamp: back easings carry progress past 0 and 1 on purpose. At progress
// 1 it answers b itself, which a + (b - a) need not round to.
struct TweenMath {
    static float Lerp(float a, float b, float p) { return p == 1.0f ? b : a + (b - a) * p; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float p) {
        return {Lerp(a.x, b.x, p), Lerp(a.y, b.y, p), Lerp(a.z, b.z, p)};
    }
    static Color Lerp(Color a, Color b, float p) {
        return {Lerp(a.r, b.r, p), Lerp(a.g, b.g, p), Lerp(a.b, b.b, p), Lerp(a.a, b.a, p)};
    }

    // Snapping rounds to whole units.
    static float Snap(float v) { return std::round(v); }
    static Vector3 Snap(Vector3 v) { return {Snap(v.x), Snap(v.y), Snap(v.z)}; }

    // An angle difference folded into -180..180 degrees: the short way round.
    static float ShortestDelta(float fromDegrees, float toDegrees) {
        float delta = std::fmod(toDegrees - fromDegrees, 360.0f);
        if (delta > 180.0f) {
            delta -= 360.0f;
        } else if (delta < -180.0f) {
            delta += 360.0f;
        }
        return delta;
    }
};

}  // namespace engine
