/*
 * Covers tweens whose path is more than a straight run from start to end: loops, rotations,
 * shakes, punches and jumps. Each test walks a table, puts the shared object back to a known
 * state, starts one tween and compares positions at chosen frames. Shakes draw from a scripted
 * random source, so their swings can be worked out by hand. Where a movement returns to its start,
 * the final value is compared exactly.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "TweenTestSupport.h"
#include "engine/tween/AnimationCurve.h"

namespace tweentest {
namespace {

using engine::AnimationCurve;
using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::RotateMode;
using engine::Tween;
using engine::TweenManager;
using engine::Vector3;

struct LoopRow {
    const char* name;
    int loops;
    LoopType type;
    Ease ease;
    int quarters;
    float expectedX;
    bool active;
};

TEST_F(TweenFixture, LoopsRestartOrGoBackAndForth) {
    // Five quarters of a yoyo are 1.25 s, which mirrors to 0.75 of the way. With out-quad that is
    // 4 * 0.9375 = 3.75; an ease begun afresh on the way back would give 2.25. Forty-three
    // quarters are 10.75 s, ten whole loops and so a forward one again, at 3.
    const std::vector<LoopRow> rows = {
        {"restart plays the second loop from the start", 3, LoopType::Restart, Ease::Linear, 6, 2, true},
        {"restart ends on the end", 3, LoopType::Restart, Ease::Linear, 12, 4, false},
        {"yoyo comes back", 2, LoopType::Yoyo, Ease::Linear, 5, 3, true},
        {"yoyo mirrors the ease on the way back", 2, LoopType::Yoyo, Ease::OutQuad, 5, 3.75f, true},
        {"yoyo ends at the start", 2, LoopType::Yoyo, Ease::Linear, 8, 0, false},
        {"endless restart", -1, LoopType::Restart, Ease::Linear, 22, 2, true},
        {"endless yoyo", -1, LoopType::Yoyo, Ease::Linear, 43, 3, true},
    };
    for (const LoopRow& row : rows) {
        SCOPED_TRACE(row.name);
        object.SetLocalPosition({});
        Tween tween = tweens.LocalMoveX(object, 4, 1).SetEase(row.ease).SetLoops(row.loops, row.type);
        Run(row.quarters);
        EXPECT_NEAR(object.LocalPosition().x, row.expectedX, 1e-5f);
        EXPECT_EQ(tween.IsActive(), row.active);
        // Endless and unfinished rows would otherwise keep writing x during the following rows.
        tween.Kill();
    }
}

struct RotationRow {
    const char* name;
    float startZ;
    float endZ;
    RotateMode mode;
    float halfwayZ;
};

TEST_F(TweenFixture, RotationTakesTheShortWayOrGoesBeyondAFullTurn) {
    // In Fast mode the numbers fit a start shifted by whole turns to within half a turn of the
    // end: 0 to 270 acts as 360 to 270 and is halfway at 315, and 350 to 10 acts as -10 to 10.
    // FastBeyond360 takes both angles as given.
    const std::vector<RotationRow> rows = {
        {"short way back through 360", 0, 270, RotateMode::Fast, 315},
        {"short way across zero", 350, 10, RotateMode::Fast, 0},
        {"short way from a negative angle", -100, 20, RotateMode::Fast, -40},
        {"two full turns", 0, 720, RotateMode::FastBeyond360, 360},
        {"three quarters the long way", 0, 270, RotateMode::FastBeyond360, 135},
    };
    for (const RotationRow& row : rows) {
        SCOPED_TRACE(row.name);
        object.SetLocalEulerAngles({0, 0, row.startZ});
        tweens.LocalRotate(object, {0, 0, row.endZ}, 0.5f, row.mode).SetEase(Ease::Linear);
        Run(1);
        EXPECT_NEAR(object.LocalEulerAngles().z, row.halfwayZ, 1e-4f);
        Run(1);
        // The end angle is stored as it was passed, so 720 reads back as 720 and not as 0.
        EXPECT_EQ(object.LocalEulerAngles().z, row.endZ);
    }
}

TEST_F(TweenFixture, EndlessSpinTurnsOncePerLoop) {
    tweens.Rotate(object, {0, 0, 360}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear).SetLoops(-1);
    // Five quarters are one whole turn and a quarter. Each loop starts from the original angle, so
    // the result is 90 and not 450.
    Run(5);
    EXPECT_NEAR(object.EulerAngles().z, 90, 1e-3f);
}

// The first number of a pair counts eighth-second frames since the start, not since the previous
// pair.
struct ShakeRow {
    const char* name;
    bool fadeOut;
    bool snapping;
    std::vector<std::pair<int, Vector3>> afterEighths;  // from the start value (1, 2, 0)
};

TEST_F(TweenFixture, ShakeFollowsTheDrawnDirectionsAndComesBack) {
    // vibrato 4 over 1 s: three swings and the way back, a quarter second
    // each. Draws: the first direction 90 degrees, then turns of 180 + 0 and
    // 180 - 30 degrees; fading shrinks the swings to 2/3 and 1/3.
    const std::vector<ShakeRow> rows = {
        {"fading",
         true,
         false,
         {{1, {1, 7, 0}},
          {2, {1, 12, 0}},
          {3, {1, 3.666667f, 0}},
          {4, {1, -4.666667f, 0}},
          {5, {0.1666667f, 0.1100423f, 0}},
          {6, {-0.6666667f, 4.886751f, 0}},
          {7, {0.1666667f, 3.443376f, 0}},
          {8, {1, 2, 0}}}},
        {"steady and snapped", false, true, {{2, {1, 12, 0}}, {4, {1, -8, 0}}, {6, {-4, 11, 0}}, {8, {1, 2, 0}}}},
    };
    for (const ShakeRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto random = std::make_unique<ScriptedRandom>(std::vector<float>{90, 0, 30});
        // Ownership moves to the manager on the next line. This reference stays usable while the
        // manager holds the source, which is until the next row replaces it.
        ScriptedRandom& draws = *random;
        tweens.SetRandomSource(std::move(random));
        object.SetLocalPosition({1, 2, 0});
        Tween shake = tweens.ShakePosition(object, 1, 10, 4, 90, row.snapping, row.fadeOut).SetEase(Ease::Linear);
        // Checked before any frame has run, so the draws happen when the shake is made. The first
        // picks any direction, the later ones vary the turn by the randomness of 90. The third
        // swing points to -90 - 180 + 30 = -240, that is 120 degrees; at a length of 10 / 3 it
        // reaches (1 - 1.667, 2 + 2.887).
        EXPECT_EQ(draws.ranges, (std::vector<std::pair<float, float>>{{0, 360}, {-90, 90}, {-90, 90}}));
        int eighths = 0;
        for (const auto& [at, expected] : row.afterEighths) {
            Run(at - eighths, 0.125f);
            eighths = at;
            SCOPED_TRACE(testing::Message() << "after eighth " << at);
            ExpectNear(object.LocalPosition(), expected, 1e-4f);
        }
        // Exact, because repeated shakes would otherwise let the object drift away from its place.
        EXPECT_EQ(object.LocalPosition(), (Vector3{1, 2, 0}));
        EXPECT_FALSE(shake.IsActive());
    }
}

TEST_F(TweenFixture, RotationShakeSwingsAboutTheViewAxisOnly) {
    tweens.SetRandomSource(std::make_unique<ScriptedRandom>(std::vector<float>{0}));
    object.SetLocalEulerAngles({0, 0, 30});
    // Vibrato 2 over 1 s leaves one swing and the way back, half a second each. The angle goes
    // from 30 to 20 and home again, and is at 25 halfway out.
    tweens.ShakeRotation(object, 1, {0, 0, -10}, 2, 90, false).SetEase(Ease::Linear);
    Run(1);
    ExpectNear(object.LocalEulerAngles(), {0, 0, 25});
    Run(1);
    ExpectNear(object.LocalEulerAngles(), {0, 0, 20});
    Run(2);
    EXPECT_EQ(object.LocalEulerAngles(), (Vector3{0, 0, 30}));
}

struct PunchRow {
    const char* name;
    float elasticity;
    std::vector<float> afterEachEighth;
};

TEST_F(TweenFixture, PunchSwingsBackByItsElasticityAndSettles) {
    // vibrato 8 over 0.5 s: out, back, out, home, each swing a third smaller.
    const std::vector<PunchRow> rows = {
        {"full elasticity", 1, {1.3f, 0.8f, 1.1f, 1}},
        {"half elasticity", 0.5f, {1.3f, 0.9f, 1.1f, 1}},
        {"no elasticity", 0, {1.3f, 1, 1.1f, 1}},
    };
    for (const PunchRow& row : rows) {
        SCOPED_TRACE(row.name);
        object.SetLocalScale({1, 1, 1});
        Tween punch = tweens.PunchScale(object, {0.3f, 0.3f, 0.3f}, 0.5f, 8, row.elasticity).SetEase(Ease::Linear);
        for (float expected : row.afterEachEighth) {
            Run(1, 0.125f);
            ExpectNear(object.LocalScale(), {expected, expected, expected});
        }
        EXPECT_FALSE(punch.IsActive());
        EXPECT_EQ(object.LocalScale(), Vector3::One());
    }
}

struct JumpRow {
    const char* name;
    // A function rather than an Ease value, because one row sets a named ease and the other a
    // curve.
    std::function<void(Tween&)> ease;
    std::vector<Vector3> afterEachQuarter;
};

TEST_F(TweenFixture, JumpHopsAlongTheWayAndLandsOnTheEnd) {
    const AnimationCurve slowFast = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Two hops of height 2 peak at a quarter and three quarters of the way. The curve turns time
    // 0.25 into 0.15625, so x is 8 * 0.15625 = 1.25. That is 0.3125 of the first hop, with height
    // 4 * 2 * 0.3125 * 0.6875 = 1.71875: the ease drives height and distance together.
    const std::vector<JumpRow> rows = {
        {"linear", [](Tween& t) { t.SetEase(Ease::Linear); }, {{2, 2, 0}, {4, 0, 0}, {6, 2, 0}, {8, 0, 0}}},
        {"eased by a curve",
         [&](Tween& t) { t.SetEase(slowFast); },
         {{1.25f, 1.71875f, 0}, {4, 0, 0}, {6.75f, 1.71875f, 0}, {8, 0, 0}}},
    };
    for (const JumpRow& row : rows) {
        SCOPED_TRACE(row.name);
        object.SetLocalPosition({});
        Tween jump = tweens.LocalJump(object, {8, 0, 0}, 2, 2, 1);
        // The ease is set after the jump is made but before its first frame, so it shapes the
        // whole path.
        row.ease(jump);
        for (const Vector3& expected : row.afterEachQuarter) {
            Run(1);
            ExpectNear(object.LocalPosition(), expected);
        }
        EXPECT_FALSE(jump.IsActive());
    }
}

}  // namespace
}  // namespace tweentest
