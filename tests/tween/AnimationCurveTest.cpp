/*
 * Checks how a curve is evaluated and how keys enter it. A table of curve, time and expected value
 * runs through one parameterised body, covering empty curves, times outside the keys, tangents and
 * unsorted input. Two separate tests then build curves of their own and look at the stored keys,
 * because index, order and kept value cannot be seen from sampling alone.
 */
#include "engine/tween/AnimationCurve.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

struct CurveRow {
    const char* name;
    AnimationCurve curve;
    float time;
    float expected;
};

// Flat at both ends, so a quarter of the way gives 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, times 10 =
// 1.5625.
const AnimationCurve k_rise = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 10.0f);
// Slope 4 leaving 0, arriving at 1 with slope -2: Hermite gives 0.5 + 0.125 * (4 - (-2)) at the middle.
const AnimationCurve k_tangents({{1.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 4.0f}});
// A key reads as time, value, arriving slope, leaving slope. The middle of this curve is therefore
// 0.5 + 0.125 * 6 = 1.25.
const AnimationCurve k_tangentsOut({{0.0f, 0.0f, 0.0f, 4.0f}, {1.0f, 1.0f, -2.0f, 0.0f}});

class CurveValues : public testing::TestWithParam<CurveRow> {};

TEST_P(CurveValues, EvaluateInsideAndOutsideTheKeys) {
    const CurveRow& row = GetParam();
    EXPECT_NEAR(row.curve.Evaluate(row.time), row.expected, 1e-6f);
}

// The row name becomes part of the test name, so it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    AnimationCurve, CurveValues,
    testing::Values(CurveRow{"EmptyIsZero", AnimationCurve(), 0.3f, 0.0f},
                    CurveRow{"SingleKeyEverywhere", AnimationCurve({{0.5f, 7.0f, 1.0f, 1.0f}}), 3.0f, 7.0f},
                    CurveRow{"ConstantInside", AnimationCurve::Constant(0.0f, 1.0f, 2.5f), 0.4f, 2.5f},
                    CurveRow{"LinearQuarter", AnimationCurve::Linear(0.0f, 2.0f, 4.0f, 6.0f), 1.0f, 3.0f},
                    CurveRow{"EaseInOutQuarterIsSmoothstep", k_rise, 0.5f, 1.5625f},
                    CurveRow{"EaseInOutMiddle", k_rise, 1.0f, 5.0f},
                    CurveRow{"BeforeFirstKeyHoldsFirstValue", k_rise, -3.0f, 0.0f},
                    CurveRow{"AfterLastKeyHoldsLastValue", k_rise, 9.0f, 10.0f},
                    CurveRow{"OnAnInnerKey", AnimationCurve({{0, 0, 0, 0}, {1, 3, 0, 0}, {2, 0, 0, 0}}), 1.0f, 3.0f},
                    CurveRow{"UnsortedKeysAreSorted", k_tangents, 0.5f, 0.5f + 0.125f * 4.0f},
                    CurveRow{"TangentsOnBothSides", k_tangentsOut, 0.5f, 0.5f + 0.125f * 6.0f},
                    CurveRow{"InfiniteTangentSteps",
                             AnimationCurve({{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 5, 0, 0}}),
                             0.99f, 1.0f}),
    [](const testing::TestParamInfo<CurveRow>& info) { return info.param.name; });

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndRefusesATakenTime) {
    // The landing bounce: flat ends, keys added in between.
    AnimationCurve bounce({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    // The result is the index at which the key landed, or -1 when it was refused.
    EXPECT_EQ(bounce.AddKey(0.375f, 0.25f), 1);
    // An earlier time goes in front, which moves the 0.375 key from index 1 to 2.
    EXPECT_EQ(bounce.AddKey(0.125f, -1.0f), 1);
    EXPECT_EQ(bounce.AddKey(1.0f, 9.0f), -1);
    // NaN compares false with any time, so it has no place in the order.
    EXPECT_EQ(bounce.AddKey(std::nanf(""), 9.0f), -1);
    ASSERT_EQ(bounce.Length(), 4);
    EXPECT_EQ(bounce.Keys()[1], (Keyframe{0.125f, -1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(bounce.Keys()[2].time, 0.375f);
    EXPECT_EQ(bounce.Keys()[3].value, 0.0f);
    EXPECT_FLOAT_EQ(bounce.Evaluate(0.125f), -1.0f);
    // Halfway between the dip and the rise with flat tangents.
    EXPECT_FLOAT_EQ(bounce.Evaluate(0.25f), -0.375f);
}

// The constructor drops the later duplicate, so value 1 wins over 2.
TEST(AnimationCurve, KeysAtOneTimeKeepTheFirstGiven) {
    const AnimationCurve curve({{0, 1, 0, 0}, {0, 2, 0, 0}, {1, 3, 0, 0}});
    ASSERT_EQ(curve.Length(), 2);
    EXPECT_EQ(curve.Evaluate(0.0f), 1.0f);
}

}  // namespace
}  // namespace engine
