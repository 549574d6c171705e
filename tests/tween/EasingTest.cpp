/*
 * Holds each listed easing to three sampled values, to exact ends and to clamping outside 0..1.
 * The table feeds one parameterised body, which passes no overshoot and so uses the default one. A
 * separate test covers the default ease and passes overshoot explicitly.
 */
#include "engine/tween/Easing.h"

#include <array>
#include <cmath>

#include <gtest/gtest.h>

namespace engine {
namespace {

// The name doubles as the test name suffix, so it stays unique and alphanumeric. Adding a row to
// the table is enough to have a shape tested.
struct EaseRow {
    const char* name;
    Ease ease;
    std::array<float, 3> atQuarters;  // t = 0.25, 0.5, 0.75
};

// The published closed forms, evaluated independently in double precision.
constexpr EaseRow k_rows[] = {
    {"Linear", Ease::Linear, {0.25f, 0.5f, 0.75f}},
    {"InSine", Ease::InSine, {0.07612047f, 0.2928932f, 0.6173166f}},
    {"OutSine", Ease::OutSine, {0.3826834f, 0.7071068f, 0.9238795f}},
    {"InOutSine", Ease::InOutSine, {0.1464466f, 0.5f, 0.8535534f}},
    {"InQuad", Ease::InQuad, {0.0625f, 0.25f, 0.5625f}},
    {"OutQuad", Ease::OutQuad, {0.4375f, 0.75f, 0.9375f}},
    {"InOutQuad", Ease::InOutQuad, {0.125f, 0.5f, 0.875f}},
    {"InCubic", Ease::InCubic, {0.015625f, 0.125f, 0.421875f}},
    {"OutCubic", Ease::OutCubic, {0.578125f, 0.875f, 0.984375f}},
    {"InOutCubic", Ease::InOutCubic, {0.0625f, 0.5f, 0.9375f}},
    {"InQuint", Ease::InQuint, {0.0009765625f, 0.03125f, 0.2373047f}},
    {"OutQuint", Ease::OutQuint, {0.7626953f, 0.96875f, 0.9990234f}},
    {"InOutQuint", Ease::InOutQuint, {0.015625f, 0.5f, 0.984375f}},
    {"InCirc", Ease::InCirc, {0.03175416f, 0.1339746f, 0.3385622f}},
    {"OutCirc", Ease::OutCirc, {0.6614378f, 0.8660254f, 0.9682458f}},
    {"InOutCirc", Ease::InOutCirc, {0.0669873f, 0.5f, 0.9330127f}},
    {"InExpo", Ease::InExpo, {0.005524272f, 0.03125f, 0.1767767f}},
    {"OutExpo", Ease::OutExpo, {0.8232233f, 0.96875f, 0.9944757f}},
    {"InOutExpo", Ease::InOutExpo, {0.015625f, 0.5f, 0.984375f}},
    {"InBack", Ease::InBack, {-0.06413656f, -0.0876975f, 0.1825903f}},
    {"OutBack", Ease::OutBack, {0.8174097f, 1.087697f, 1.064137f}},
    {"InOutBack", Ease::InOutBack, {-0.09968184f, 0.5f, 1.099682f}},
    {"InBounce", Ease::InBounce, {0.02734375f, 0.234375f, 0.5273438f}},
    {"OutBounce", Ease::OutBounce, {0.4726562f, 0.765625f, 0.9726562f}},
    {"InOutBounce", Ease::InOutBounce, {0.1171875f, 0.5f, 0.8828125f}},
};

class EasingShapes : public testing::TestWithParam<EaseRow> {};

// The inner samples allow rounding error, while the ends are compared exactly so that an eased
// value finishes on its target without residue.
TEST_P(EasingShapes, MatchTheClosedFormsAndLandExactlyOnTheirEnds) {
    const EaseRow& row = GetParam();
    for (int i = 0; i < 3; ++i) {
        // Indices 0, 1 and 2 give 0.25, 0.5 and 0.75, all exact in binary, so the input adds no
        // error of its own.
        const float t = 0.25f * static_cast<float>(i + 1);
        EXPECT_NEAR(Easing::Evaluate(row.ease, t), row.atQuarters[i], 2e-6f) << "t = " << t;
    }
    // The bare formula is not enough for some shapes: the exponential 2^(10(t - 1)) still gives
    // about 0.001 at t = 0, and an object would start with a small jump.
    EXPECT_EQ(Easing::Evaluate(row.ease, 0.0f), 0.0f);
    EXPECT_EQ(Easing::Evaluate(row.ease, 1.0f), 1.0f);
    // Time outside 0..1 (a late frame, a negative delay) holds the ends.
    EXPECT_EQ(Easing::Evaluate(row.ease, -0.5f), 0.0f);
    EXPECT_EQ(Easing::Evaluate(row.ease, 1.5f), 1.0f);
    // NaN counts as the start, which keeps it from spreading into positions or colours.
    EXPECT_EQ(Easing::Evaluate(row.ease, std::nanf("")), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Easing, EasingShapes, testing::ValuesIn(k_rows),
                         [](const testing::TestParamInfo<EaseRow>& info) { return info.param.name; });

TEST(Easing, DefaultIsOutQuadAndOvershootShapesTheBackEasings) {
    EXPECT_EQ(Easing::k_defaultEase, Ease::OutQuad);
    // Without overshoot in-back is a plain cubic.
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::InBack, 0.5f, 0.0f), 0.125f);
    // With u = t - 1 = -0.5 and overshoot 3, out-back is 1 + 4 * u^3 + 3 * u^2 = 1 - 0.5 + 0.75 =
    // 1.25.
    EXPECT_NEAR(Easing::Evaluate(Ease::OutBack, 0.5f, 3.0f), 1.25f, 1e-6f);
}

}  // namespace
}  // namespace engine
