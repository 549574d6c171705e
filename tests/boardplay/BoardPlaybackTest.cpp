#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "PlayRig.h"
#include "analytics/Analytics.h"

namespace boardplay_test {
namespace {

using board::BoardController;
using board::OrbController;

// Glows hang under their orbs while they play.
int ActiveGlows(PlayRig& rig) {
    return static_cast<int>(rig.BoardObject().GetComponentsInChildren<board::OrbsGlowComponent>(false).size());
}

// The first frame, from now, at which `done` holds; -1 when it never does.
std::int64_t FrameWhen(PlayRig& rig, const std::function<bool()>& done, double limit = 20.0) {
    return rig.RunUntil(done, limit) ? rig.Frame() : -1;
}

// Watches orbs frame by frame: the lowest local y each reached and the first
// frame each rested at its anchor after `since`.
struct FallWatch {
    std::map<const OrbController*, float> lowest;
    std::map<const OrbController*, std::int64_t> landed;

    void Sample(PlayRig& rig, const std::vector<const OrbController*>& orbs) {
        for (const OrbController* orb : orbs) {
            const float y = orb->GetGameObject().LocalPosition().y;
            auto [it, fresh] = lowest.emplace(orb, y);
            if (!fresh) it->second = std::min(it->second, y);
            if (y == 0.f && !landed.contains(orb)) landed[orb] = rig.Frame();
        }
    }
};

TEST(BoardPlayback, AnAcceptedSwapFiresTheLoadedCrossAndPlaysTheCascadeThatMakesASpecial) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    const auto orbs = rig.OrbSet();
    ASSERT_EQ(orbs.size(), 35u);
    OrbController* crossOrb = rig.Orb({1, 4});
    auto* cross = dynamic_cast<board::SpecialComponent*>(crossOrb->SpecialComponent());
    ASSERT_NE(cross, nullptr);

    // Seen by the step event of the cascade: the new cross is already typed, with its sound.
    OrbType typeAtStepOne = OrbType::BoardOrb;
    int createSoundsAtStepOne = 0;
    std::vector<const OrbController*> expectedStepOne;
    c.OnDeactivateOrbs.Add([&](const std::vector<OrbController*>&, int step) {
        if (step != 1) return;
        typeAtStepOne = rig.Orb({0, 4})->GetOrbType();
        createSoundsAtStepOne = rig.Playing(shell::SoundsDictionary::CREATE_CROSS);
        expectedStepOne = {rig.Orb({1, 4}), rig.Orb({2, 4}), rig.Orb({3, 4})};
    });

    // The set-up's creation sound of the loaded cross (a 5 s clip) still plays at step 1.
    const int createSoundsBefore = rig.Playing(shell::SoundsDictionary::CREATE_CROSS);
    rig.log.Clear();
    c.SwapOrbs({2, 3}, {2, 4}, -1);
    ASSERT_EQ(rig.History().GetAllBoardSnapshots().size(), 2u);
    EXPECT_TRUE(c.Moving());
    EXPECT_FALSE(c.CanMove());
    EXPECT_EQ(rig.EventNames(), std::vector<std::string>{"OnValidSwap"});
    const std::vector<const OrbController*> expectedStepZero = {rig.Orb({0, 4}), rig.Orb({1, 3}), rig.Orb({1, 4}),
                                                                rig.Orb({2, 4})};

    // A special fires once: the orb lets go of its effect.
    const std::int64_t exploded = FrameWhen(rig, [&] { return crossOrb->SpecialComponent() == nullptr; });
    EXPECT_EQ(rig.Playing(shell::SoundsDictionary::EXPLODE_CROSS), 1);
    EXPECT_EQ(cross->SpecialPosition(), (Vector2Integer{1, 4}));
    const std::int64_t glowsZero = FrameWhen(rig, [&] { return ActiveGlows(rig) > 0; });
    EXPECT_EQ(ActiveGlows(rig), 4);
    const std::int64_t stepZero = FrameWhen(rig, [&] { return rig.deactivated.size() == 1; });
    // Wave 0 waits the cross's 0.5 s, wave 1 (no special) one frame; the glow 0.6 s.
    EXPECT_EQ(glowsZero - exploded, 31);
    EXPECT_EQ(stepZero - glowsZero, 36);
    EXPECT_EQ(rig.deactivated[0], expectedStepZero);

    // (1,4) comes in from row 6: two cells above its anchor.
    const float cellDistance = rig.View().CellDistance();
    const OrbController* fromRowSix = rig.Orb({1, 4});
    EXPECT_NEAR(fromRowSix->GetGameObject().LocalPosition().y, 2.f * cellDistance, 2.f * cellDistance / 15.f);
    const std::vector<const OrbController*> fallen = {rig.Orb({0, 4}), rig.Orb({1, 3}), rig.Orb({1, 4}),
                                                      rig.Orb({2, 4})};
    FallWatch watch;
    const std::int64_t glowsOne = FrameWhen(rig, [&] {
        watch.Sample(rig, fallen);
        return ActiveGlows(rig) > 0;
    });
    // Falls last k_fellSpeed (0.25 s) whatever the distance.
    EXPECT_EQ(watch.landed[fromRowSix] - stepZero, 15);
    EXPECT_EQ(watch.landed[rig.Orb({1, 3})] - stepZero, 15);
    // The next step starts the frame after the last column's top refill lands; its wave
    // without specials takes one frame more before the glows.
    EXPECT_EQ(glowsOne - watch.landed[rig.Orb({2, 4})], 2);
    EXPECT_EQ(ActiveGlows(rig), 4);
    rig.Frames(12);
    watch.Sample(rig, fallen);
    // Only (1,3) bounces (with its landing sound): the next step selects the other three.
    EXPECT_LT(watch.lowest[rig.Orb({1, 3})], 0.f);
    for (const Vector2Integer cell : {Vector2Integer{0, 4}, {1, 4}, {2, 4}})
        EXPECT_EQ(watch.lowest[rig.Orb(cell)], 0.f);
    EXPECT_GE(rig.Playing(shell::SoundsDictionary::LAND_ORB), 1);

    ASSERT_TRUE(rig.RunUntil([&] { return rig.Find("OnMatchEnd(true)") != nullptr; }));
    EXPECT_EQ(typeAtStepOne, OrbType::SpecialCross);
    EXPECT_EQ(createSoundsAtStepOne, createSoundsBefore + 1);
    ASSERT_EQ(rig.deactivated.size(), 2u);
    EXPECT_EQ(rig.deactivated[1], expectedStepOne);
    EXPECT_EQ(rig.deactivatedSteps, (std::vector<int>{0, 1}));
    EXPECT_EQ(rig.EventNames(), (std::vector<std::string>{"OnValidSwap", "OnDeactivateOrbs(0)", "OnDeactivateOrbs(1)",
                                                          "OnMatchEnd(true)"}));
    EXPECT_FALSE(c.Moving());
    EXPECT_TRUE(rig.History().allBoardSnapshotsManaged);
    rig.Frames(30);
    EXPECT_FALSE(rig.SyncProblemLogged());
    EXPECT_EQ(rig.ViewPicture(), rig.RulesPicture());
    EXPECT_EQ(rig.OrbSet(), orbs);
    EXPECT_TRUE(rig.OrbsUnderTheirAnchors());
    EXPECT_EQ(rig.Orb({0, 4})->GetOrbType(), OrbType::SpecialCross);
    EXPECT_NE(rig.Orb({0, 4})->SpecialComponent(), nullptr);
}

TEST(BoardPlayback, ARefusedSwapBouncesBackAndArmsThePreviousHintAgain) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    analytics::Analytics::ResetForTests();
    const OrbController* left = rig.Orb({5, 0});
    const OrbController* right = rig.Orb({6, 0});
    const std::size_t gameSnapshots = rig.History().GameSnapshots().size();
    const std::string picture = rig.ViewPicture();

    const std::int64_t start = rig.Frame();
    c.SwapOrbs({5, 0}, {6, 0}, -1);
    EXPECT_EQ(rig.EventNames(), std::vector<std::string>{"OnInvalidSwapLock(false)"});
    EXPECT_EQ(analytics::Analytics::PendingCount(), 1u);
    EXPECT_TRUE(c.IsInvoking(BoardController::k_suggestedMatchTimer));
    EXPECT_TRUE(c.Moving());

    const std::int64_t arrived =
        FrameWhen(rig, [&] { return left->GetGameObject().LocalPosition() == engine::Vector3{}; });
    const std::int64_t unswap = FrameWhen(rig, [&] { return rig.Playing(shell::SoundsDictionary::UNSWAP_ORB) > 0; });
    EXPECT_EQ(rig.EventNames().size(), 1u);
    const std::int64_t unlocked = FrameWhen(rig, [&] { return rig.events.size() > 1; });
    // Each leg lasts k_swapSpeed (0.15 s, 9 frames) and is followed by one frame.
    EXPECT_EQ(arrived - start, 9);
    EXPECT_EQ(unswap - arrived, 1);
    EXPECT_EQ(unlocked - unswap, 10);
    EXPECT_EQ(rig.EventNames(),
              (std::vector<std::string>{"OnInvalidSwapLock(false)", "OnInvalidSwapUnlock(true)", "OnInvalidSwap"}));
    EXPECT_EQ(rig.events[1].frame, rig.events[2].frame);
    EXPECT_FALSE(c.Moving());
    EXPECT_EQ(rig.History().GameSnapshots().size(), gameSnapshots);
    EXPECT_EQ(rig.Orb({5, 0}), left);
    EXPECT_EQ(rig.Orb({6, 0}), right);
    EXPECT_EQ(rig.ViewPicture(), picture);
    EXPECT_EQ(rig.RulesPicture(), LoadFixtureBoard("crossCascade").Picture());
    analytics::Analytics::ResetForTests();
}

}  // namespace
}  // namespace boardplay_test
