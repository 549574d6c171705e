/*
 * Drives one orb through its swaps, invalid moves, reshuffles, falls, bounces and hint pulse, and
 * checks where it stands after an exact number of frames. Each test builds its own OrbRig, starts
 * a movement and steps the harness by hand, so timing is counted in frames and not in real time.
 * Moves towards the second anchor are read as local positions under it, running from -2 to 0 on x.
 * Several tests overlap two animations to fix which one stops the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "OrbRig.h"
#include "engine/tween/AnimationCurve.h"
#include "logging/Logger.h"

namespace board {
namespace {

using testing::OrbRig;

void ExpectNear(engine::Vector3 actual, engine::Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// 0.5 s is 30 frames; the orb starts two units left of its new anchor.
constexpr float k_time = 0.5f;
constexpr int k_frames = 30;

// The orb changes parent at once but keeps its world position, which is why it stands at 0 in the
// world and at -2 under the new anchor. It arrives on frame 30, the callback comes on frame 31,
// and the five extra frames show that it is not repeated.
TEST(OrbMovements, SwapReattachesKeepingItsPlaceIsHalfwayAtHalfTimeAndCallsBackAFrameAfterArrival) {
    OrbRig rig;
    int calls = 0;
    rig.orb->StartSwapMove(rig.to, k_time, [&calls] { ++calls; });
    EXPECT_EQ(rig.orbObject->Parent(), rig.to);
    ExpectNear(rig.orbObject->Position(), {0.f, 0.f, 0.f});
    rig.Frames(k_frames / 2);
    ExpectNear(rig.orbObject->LocalPosition(), {-1.f, 0.f, 0.f});
    rig.Frames(k_frames / 2);
    ExpectNear(rig.orbObject->LocalPosition(), {0.f, 0.f, 0.f});
    EXPECT_EQ(calls, 0);
    rig.Frames(1);
    EXPECT_EQ(calls, 1);
    rig.Frames(5);
    EXPECT_EQ(calls, 1);
}

// Halfway through its time the orb has covered about 0.866 of the path, leaving it at about
// -0.268. The cells passed in must come back unchanged through the callback.
TEST(OrbMovements, InvalidMoveEasesOutCircularlyAndHandsItsCellsBack) {
    OrbRig rig;
    std::vector<Vector2Integer> received;
    rig.orb->StartInvalidMove(
        rig.to, k_time, {Vector2Integer(0, 0), Vector2Integer(1, 0)},
        [&received](std::vector<Vector2Integer> info) { received = std::move(info); }, 0.f);
    EXPECT_EQ(rig.orbObject->Parent(), rig.to);
    rig.Frames(k_frames / 2);
    // Of the way: sqrt(1 - (1 - 0.5)^2).
    ExpectNear(rig.orbObject->LocalPosition(), {-2.f * (1.f - 0.8660254f), 0.f, 0.f});
    rig.Frames(k_frames / 2 + 2);
    ExpectNear(rig.orbObject->LocalPosition(), {0.f, 0.f, 0.f});
    EXPECT_EQ(received, (std::vector<Vector2Integer>{Vector2Integer(0, 0), Vector2Integer(1, 0)}));
}

// Standing at exactly -1 after half the time shows the linear pace; an eased move would be
// elsewhere.
TEST(OrbMovements, ReshuffleMoveSlidesLinearlyWithoutCallback) {
    OrbRig rig;
    rig.orb->StartMove(rig.to, k_time, false);
    rig.Frames(k_frames / 2);
    ExpectNear(rig.orbObject->LocalPosition(), {-1.f, 0.f, 0.f});
    rig.Frames(k_frames / 2);
    ExpectNear(rig.orbObject->LocalPosition(), {0.f, 0.f, 0.f});
}

// The board's bounce: one dip of 0.3 below the cell over the bounce time.
engine::AnimationCurve Dip() { return engine::AnimationCurve({{0.f, 0.f}, {0.5f, -0.3f}, {1.f, 0.f}}); }

// One fall: bounce and soundFx are the inputs, sounds is the expected outcome.
struct FallRow {
    const char* name;
    bool bounce;
    bool soundFx;
    bool sounds;
};

class OrbFall : public ::testing::TestWithParam<FallRow> {};

TEST_P(OrbFall, LandsCallsBackTheFrameAfterAndSoundsOnlyWhenItBouncesWithEffectsOn) {
    const FallRow& row = GetParam();
    OrbRig rig;
    // Must come after the rig is built, because its constructor switches sound effects on.
    backend::LoginHandler::LoginData()->SoundFxEnabled = row.soundFx;
    rig.orbObject->SetLocalPosition(engine::Vector3{0.f, 2.f, 0.f});
    int calls = 0;
    rig.orb->SetCallback([&calls] { ++calls; });
    rig.orb->StartFallMove(k_time, k_time, engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f), Dip(), row.bounce);
    rig.Frames(k_frames / 2);
    ExpectNear(rig.orbObject->LocalPosition(), {0.f, 1.f, 0.f});
    rig.Frames(k_frames / 2);
    // On frame 30 the orb has landed and any landing sound is already playing, but the callback is
    // still one frame away.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rig.PlayingEffects().size(), row.sounds ? 1u : 0u);
    if (row.sounds) {
        const auto& keys = shell::SoundsDictionary::LAND_ORB;
        EXPECT_NE(std::find(keys.begin(), keys.end(), rig.PlayingEffects().front()), keys.end());
    }
    rig.Frames(1);
    EXPECT_EQ(calls, 1);
    if (row.bounce) {
        EXPECT_LT(rig.orbObject->LocalPosition().y, 0.f) << "the bounce still runs";
    } else {
        ExpectNear(rig.orbObject->LocalPosition(), {0.f, 0.f, 0.f});
    }
    // Enough frames for the bounce, which also lasts 30, to finish and leave the orb resting at
    // its cell.
    rig.Frames(k_frames + 2);
    ExpectNear(rig.orbObject->LocalPosition(), {0.f, 0.f, 0.f});
    // The callback is spent on that fall.
    rig.orb->StartFallMove(k_time, k_time, engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f), Dip(), row.bounce);
    rig.Frames(k_frames + 2);
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, OrbFall,
                         ::testing::Values(FallRow{"BounceWithEffects", true, true, true},
                                           FallRow{"BounceWithEffectsOff", true, false, false},
                                           FallRow{"NoBounce", false, true, false}),
                         [](const ::testing::TestParamInfo<FallRow>& info) { return std::string(info.param.name); });

// The coroutine runs its first step as soon as it is started, before any frame passes. Time is
// advanced before the curve is read, so the first value is already 1/4, followed by 2/4, 3/4 and
// 1. The step after that sets y to exactly 0, although the curve ends at 1.
TEST(OrbMovements, BounceFollowsTheCurveWithTimeAdvancedBeforeEachFrameAndRestsAtZero) {
    OrbRig rig;
    // Local y = t / bounce time makes the curve's argument visible.
    const float bounceTime = 4.f * OrbRig::k_frame;
    rig.view->StartCoroutine(rig.view->Bounce(bounceTime, engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f)));
    std::vector<float> seen{rig.orbObject->LocalPosition().y};
    for (int i = 0; i < 4; ++i) {
        rig.Frames(1);
        seen.push_back(rig.orbObject->LocalPosition().y);
    }
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_NEAR(seen[0], 0.25f, 1e-4f);
    EXPECT_NEAR(seen[1], 0.5f, 1e-4f);
    EXPECT_NEAR(seen[2], 0.75f, 1e-4f);
    EXPECT_NEAR(seen[3], 1.f, 1e-4f);
    EXPECT_EQ(seen[4], 0.f);
}

// A constant curve holds the orb at -0.3 for as long as the bounce runs. Halfway through the swap
// y is -0.15, which is only possible if the bounce has stopped and the slide carries both axes.
TEST(OrbMovements, SwapDuringABounceStopsItAndSlidesFromWhereItStood) {
    OrbRig rig;
    rig.view->StartCoroutine(rig.view->Bounce(1.f, engine::AnimationCurve::Constant(0.f, 1.f, -0.3f)));
    rig.Frames(2);
    rig.orb->StartSwapMove(rig.to, k_time, nullptr);
    ExpectNear(rig.orbObject->LocalPosition(), {-2.f, -0.3f, 0.f});
    rig.Frames(k_frames / 2);
    ExpectNear(rig.orbObject->LocalPosition(), {-1.f, -0.15f, 0.f});
    rig.Frames(k_frames / 2 + 1);
    ExpectNear(rig.orbObject->LocalPosition(), {0.f, 0.f, 0.f});
}

// The bounce lasts 60 frames and the move is over after about 30, so a y still at -0.3 shows that
// the bounce keeps setting the height throughout.
TEST(OrbMovements, InvalidMoveLeavesTheBounceRunning) {
    OrbRig rig;
    rig.view->StartCoroutine(rig.view->Bounce(1.f, engine::AnimationCurve::Constant(0.f, 1.f, -0.3f)));
    rig.Frames(1);
    rig.orb->StartInvalidMove(rig.to, k_time, {}, nullptr, 0.f);
    rig.Frames(k_frames + 1);
    EXPECT_NEAR(rig.orbObject->LocalPosition().y, -0.3f, 1e-4f);
}

// One swing takes 42 frames, so an even number of swings ends at the maximum and an odd number at
// the minimum. The four swings in one go check that the pulse does not drift. z is 0 at the
// maximum and 0.95 at the minimum.
TEST(OrbHintPulse, StartsAtMaxReachesMinAfterItsDurationAndSwingsBack) {
    OrbRig rig;
    // Fixture tables: max 1.15, min 0.95, 0.7 s (42 frames).
    rig.orb->StartSuggestAnimation();
    ExpectNear(rig.orbObject->LocalScale(), {1.15f, 1.15f, 0.f});
    rig.Frames(42);
    ExpectNear(rig.orbObject->LocalScale(), {0.95f, 0.95f, 0.95f});
    rig.Frames(42);
    ExpectNear(rig.orbObject->LocalScale(), {1.15f, 1.15f, 0.f});
    rig.Frames(42 * 4);
    ExpectNear(rig.orbObject->LocalScale(), {1.15f, 1.15f, 0.f});
    rig.Frames(42);
    ExpectNear(rig.orbObject->LocalScale(), {0.95f, 0.95f, 0.95f});
}

// The move is cut off halfway and the orb stays there; it is neither sent back nor moved on to its
// anchor.
TEST(OrbHintPulse, StopAnimationsGivesScaleOneAtOnceAndStopsARunningMovement) {
    OrbRig rig;
    rig.orb->StartSuggestAnimation();
    rig.orb->StartMove(rig.to, k_time, false);
    rig.Frames(k_frames / 2);
    rig.orb->StopAnimations();
    ExpectNear(rig.orbObject->LocalScale(), {1.f, 1.f, 1.f});
    const engine::Vector3 stopped = rig.orbObject->LocalPosition();
    rig.Frames(k_frames);
    ExpectNear(rig.orbObject->LocalScale(), {1.f, 1.f, 1.f});
    ExpectNear(rig.orbObject->LocalPosition(), stopped);
}

TEST(OrbMovements, MissingTableValuesAreLoggedAndReadAsOneFrameOrScaleOne) {
    OrbRig rig;
    // The rig's constructor loads the tables, so they can only be emptied after it. The log
    // capture has to start before the moves that report the missing values.
    data::PropsData::Instance().Reset();
    logging::ScopedLogCapture log;
    int calls = 0;
    rig.orb->StartSwapMove(rig.to, k_time, [&calls] { ++calls; });
    rig.Frames(k_frames + 1);
    EXPECT_EQ(calls, 1);
    rig.orb->StartSuggestAnimation();
    ExpectNear(rig.orbObject->LocalScale(), {1.f, 1.f, 0.f});
    const std::vector<std::string> lines = log.Texts();
    // Looks for a single line that both begins with the given text and contains "missing".
    const auto logged = [&lines](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&start](const std::string& line) {
            return line.rfind(start, 0) == 0 && line.find("missing") != std::string::npos;
        });
    };
    EXPECT_TRUE(logged("OrbView: no k_waitAfterSwap in the tables"));
    EXPECT_TRUE(logged("OrbView: no k_suggestMaxValue in the tables"));
}

}  // namespace
}  // namespace board
