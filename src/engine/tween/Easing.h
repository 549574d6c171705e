#pragma once

namespace engine {

// The easing shapes a tween can follow. Each maps normalised time 0..1 to
// progress, 0 at the start and 1 at the end; the back shapes overshoot and the
// in-bounce and in-back shapes dip below 0 on the way.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuint, OutQuint, InOutQuint,
    InCirc, OutCirc, InOutCirc,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

class Easing {
public:
    // How far the back easings pull past their ends: 1.70158 gives a 10 % overshoot.
    static constexpr float k_defaultOvershoot = 1.70158f;
    // The easing a tween gets when none is set.
    static constexpr Ease k_defaultEase = Ease::OutQuad;

    // Progress at normalised time t, in single precision and in the order the
    // closed forms are written, so results are the same everywhere. Exactly 0
    // at t <= 0 and exactly 1 at t >= 1. overshoot is read by the back easings only.
    static float Evaluate(Ease ease, float t, float overshoot = k_defaultOvershoot);
};

}  // namespace engine
