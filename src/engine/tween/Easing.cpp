/*
 * Maps normalised time to progress with one closed form per easing shape. Evaluate first settles
 * the ends, so the formulas see only values strictly between 0 and 1. The in-out shapes mostly
 * double t, use the in form below 1, and shift t for the mirrored out form. The back and bounce
 * shapes share the helpers above it, except for the in-out back.
 */
#include "engine/tween/Easing.h"

#include <cmath>

namespace engine {
namespace {

constexpr float k_pi = 3.14159265358979f;
constexpr float k_halfPi = k_pi * 0.5f;

// Four parabolas of equal curvature. As 7.5625 is 2.75 squared, the first reaches 1 at t = 1/2.75;
// the later ones dip to 0.75, 0.9375 and 0.984375 and meet at 1. For t = 0.5 the second arc gives
// 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
    if (t < 1.0f / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The out shape turned around in both time and value.
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

// Negative while t is below s / (s + 1), about 0.63 for the default overshoot; that is the pull
// backwards.
float InBack(float t, float s) { return t * t * ((s + 1.0f) * t - s); }

float OutBack(float t, float s) {
    t -= 1.0f;
    return t * t * ((s + 1.0f) * t + s) + 1.0f;
}

}  // namespace

float Easing::Evaluate(Ease ease, float t, float overshoot) {
    // Every shape is pinned to its ends: a few closed forms miss them by a
    // rounding step and the exponential ones never reach them at all, and a
    // finished tween must land exactly. NaN counts as the start.
    if (!(t > 0.0f)) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    switch (ease) {
    case Ease::Linear:
        return t;

    case Ease::InSine:
        return 1.0f - std::cos(t * k_halfPi);
    case Ease::OutSine:
        return std::sin(t * k_halfPi);
    case Ease::InOutSine:
        return -0.5f * (std::cos(k_pi * t) - 1.0f);

    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return -t * (t - 2.0f);
    case Ease::InOutQuad:
        t *= 2.0f;
        if (t < 1.0f) {
            return 0.5f * t * t;
        }
        // For t = 0.75 the doubled value 1.5 becomes 0.5 here, and the result is 0.875.
        t -= 1.0f;
        return -0.5f * (t * (t - 2.0f) - 1.0f);

    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        t -= 1.0f;
        return t * t * t + 1.0f;
    case Ease::InOutCubic:
        t *= 2.0f;
        if (t < 1.0f) {
            return 0.5f * t * t * t;
        }
        // t now runs from -1 to 0, and the odd power keeps its sign, so the second half climbs
        // from 0.5 to 1. An input of 0.75 gives -0.5 here and 0.9375 as the result.
        t -= 2.0f;
        return 0.5f * (t * t * t + 2.0f);

    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint:
        t -= 1.0f;
        return t * t * t * t * t + 1.0f;
    case Ease::InOutQuint:
        t *= 2.0f;
        if (t < 1.0f) {
            return 0.5f * t * t * t * t * t;
        }
        t -= 2.0f;
        return 0.5f * (t * t * t * t * t + 2.0f);

    case Ease::InCirc:
        return -(std::sqrt(1.0f - t * t) - 1.0f);
    case Ease::OutCirc:
        t -= 1.0f;
        return std::sqrt(1.0f - t * t);
    case Ease::InOutCirc:
        t *= 2.0f;
        if (t < 1.0f) {
            return -0.5f * (std::sqrt(1.0f - t * t) - 1.0f);
        }
        t -= 2.0f;
        return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);

    case Ease::InExpo:
        return std::exp2(10.0f * (t - 1.0f));
    case Ease::OutExpo:
        return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
        t *= 2.0f;
        if (t < 1.0f) {
            return 0.5f * std::exp2(10.0f * (t - 1.0f));
        }
        t -= 1.0f;
        return 0.5f * (2.0f - std::exp2(-10.0f * t));

    case Ease::InBack:
        return InBack(t, overshoot);
    case Ease::OutBack:
        return OutBack(t, overshoot);
    case Ease::InOutBack: {
        // Each half is scaled by 0.5, which would shrink the pull. The larger s, about 2.595 by
        // default, keeps it near 10 % of the range.
        const float s = overshoot * 1.525f;
        t *= 2.0f;
        if (t < 1.0f) {
            return 0.5f * (t * t * ((s + 1.0f) * t - s));
        }
        t -= 2.0f;
        return 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f);
    }

    case Ease::InBounce:
        return InBounce(t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        // Each half runs a full bounce at double speed and half height; they meet at 0.5.
        if (t < 0.5f) {
            return InBounce(t * 2.0f) * 0.5f;
        }
        return OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
    }
    // Reached only by a value that is not one of the listed shapes, which then acts as linear.
    return t;
}

}  // namespace engine
