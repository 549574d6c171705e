/*
 * Checks how a creature's skeleton component plays one-shots and loops, stops, changes skin and
 * shifts its position. The fixture builds a skeleton with known animation lengths and lets it idle
 * on track 0, and the tests then advance simulated time and read that track to see what is
 * playing. Requests the skeleton cannot meet are expected to log and leave the current animation,
 * skin or position as it was. The offset test uses CreatureRig instead, as it needs real species
 * data.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/view/AlienSkeletonGraphic.h"
#include "creatureview/CreatureRig.h"
#include "data/SpeciesManager.h"
#include "engine/effects/AnimationState.h"
#include "engine/effects/SkeletonGraphic.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"

namespace battle {
namespace {

// One skeleton idling in a loop, without a "FANFARE"; its one-shots are short
// enough to finish within a test.
class SkeletonRig : public ::testing::Test {
protected:
    // The starting animation and loop flag are set before the first frame, which starts the idle.
    // The graphic is added before the component under test, which has to find it on the same
    // object.
    SkeletonRig() {
        auto data = std::make_shared<engine::SkeletonData>(
            "CHAR_Test", std::vector<engine::SkeletonAnimationInfo>{{"IDLE", 1.f}, {"ATTACK", 0.5f}, {"HURT", 0.25f}},
            std::vector<std::string>{"Red", "Green", "Blue", "Yellow", "Purple"});
        engine::GameObject& object = m_harness->CreateObject("CHAR_Test");
        object.UiRect();
        m_graphic = &object.AddComponent<engine::SkeletonGraphic>(data);
        m_graphic->SetStartingAnimation("IDLE");
        m_graphic->SetStartingLoop(true);
        m_skeleton = &object.AddComponent<AlienSkeletonGraphic>();
        m_harness.RunFrames(1);
    }

    // Null when track 0 is empty, as after a stop, so callers have to check before using the
    // entry.
    const engine::TrackEntry* Current() { return m_graphic->GetAnimationState()->GetCurrent(0).Get(); }
    std::string CurrentName() {
        const engine::TrackEntry* entry = Current();
        return entry != nullptr ? entry->AnimationName() : "";
    }

    engine::TestHarness m_harness;
    engine::SkeletonGraphic* m_graphic = nullptr;
    AlienSkeletonGraphic* m_skeleton = nullptr;
};

TEST_F(SkeletonRig, AOneShotHandsOverToTheIdleLoop) {
    EXPECT_EQ(m_skeleton->SkeletonGraphic(), m_graphic);

    m_skeleton->PlayAnimation("ATTACK");
    EXPECT_EQ(CurrentName(), "ATTACK");
    EXPECT_FALSE(Current()->Loop());
    // ATTACK lasts 0.5 s: at 0.4 s it is still playing, and at 0.6 s the idle has taken over. The
    // further 3 s cover three rounds of the 1 s idle, showing that it repeats.
    m_harness.RunFor(0.4);
    EXPECT_EQ(CurrentName(), "ATTACK");
    m_harness.RunFor(0.2);
    EXPECT_EQ(CurrentName(), "IDLE");
    EXPECT_TRUE(Current()->Loop());
    m_harness.RunFor(3.0);
    EXPECT_EQ(CurrentName(), "IDLE");
}

TEST_F(SkeletonRig, AnUnknownAnimationIsLoggedAndTheCurrentOneKeepsPlaying) {
    // HURT is looped first so that "kept playing" can be told from falling back to IDLE. The log
    // capture starts afterwards and holds only the two failures.
    m_skeleton->PlayAnimationOnLoop("HURT", 0.25f);
    logging::ScopedLogCapture log;

    m_skeleton->PlayAnimation("FANFARE");
    m_skeleton->PlayAnimationOnLoop("FANFARE", 1.f);

    EXPECT_EQ(CurrentName(), "HURT");
    // A one-shot is followed by the idle, so a refused one must not leave that idle queued behind
    // the current loop.
    EXPECT_EQ(m_graphic->GetAnimationState()->QueuedCount(0), 0u);
    ASSERT_EQ(log.Texts().size(), 2u);
    EXPECT_NE(log.Texts()[0].find("FANFARE"), std::string::npos);
}

TEST_F(SkeletonRig, ALoopRunsAtItsTimeScale) {
    m_skeleton->PlayAnimationOnLoop("HURT", 0.25f);
    ASSERT_NE(Current(), nullptr);
    EXPECT_TRUE(Current()->Loop());
    EXPECT_FLOAT_EQ(Current()->TimeScale(), 0.25f);
    m_harness.RunFor(0.5);
    // At a quarter speed one loop of the 0.25 s animation takes 1 s.
    EXPECT_EQ(Current()->Completions(), 0);
    // 0.5 + 0.6 = 1.1 s in all, just past the first full loop and well short of a second.
    m_harness.RunFor(0.6);
    EXPECT_EQ(Current()->Completions(), 1);
}

// An empty result means the default skin. It is returned for Craby, which is no minion, and also
// for Bug_x, whose last letter matches no colour.
TEST_F(SkeletonRig, MinionNamesPickTheirColourSkinAndOthersKeepTheDefault) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"Bug_r", "Red"},    {"Bug_g", "Green"}, {"Bug_b", "Blue"}, {"Bug_y", "Yellow"},
        {"Bug_p", "Purple"}, {"Craby", ""},      {"Bug_x", ""}};
    for (const auto& [name, skin] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(AlienSkeletonGraphic::SkinForAlienName(name), skin);
    }

    // The count so far is the baseline, so the test does not depend on resets made while the
    // fixture was set up. A successful skin change adds exactly one.
    const int resets = m_graphic->SetupPoseResets();
    EXPECT_TRUE(m_skeleton->SetSkin(AlienSkeletonGraphic::SkinForAlienName("Bug_y")));
    EXPECT_EQ(m_graphic->SkinName(), "Yellow");
    EXPECT_EQ(m_graphic->SetupPoseResets(), resets + 1);

    logging::ScopedLogCapture log;
    EXPECT_FALSE(m_skeleton->SetSkin("Orange"));
    EXPECT_EQ(m_graphic->SkinName(), "Yellow");
    EXPECT_FALSE(log.Entries().empty());
}

TEST_F(SkeletonRig, StopAnimationLeavesNoTrackFromTheNextFrame) {
    m_skeleton->PlayAnimation("ATTACK");
    m_skeleton->StopAnimation();
    // Stopping takes effect on the next frame, so code that reads the track straight after the
    // call still sees the old animation.
    EXPECT_EQ(CurrentName(), "ATTACK");
    m_harness.RunFrames(1);
    EXPECT_EQ(Current(), nullptr);
    // ATTACK would have handed over to IDLE after 0.5 s. Waiting 2 s shows that the stop also
    // dropped that follow-up.
    m_harness.RunFor(2.0);
    EXPECT_EQ(Current(), nullptr);
}

TEST(AlienSkeletonGraphic, SetOffsetRaisesByTheStatsOffsetOfTheLevel) {
    testing::CreatureRig rig;
    const data::AlienConfig stage = data::SpeciesManager::Instance()->GetAlienConfig("Craby", 10);
    engine::GameObject& object = rig.image->CreateChild("CHAR_Craby");
    object.UiRect();
    object.SetLocalPosition({3.f, 4.f, 0.f});
    auto& skeleton = object.AddComponent<AlienSkeletonGraphic>();

    // Only the height changes: 4 plus the level's offset of 20 gives 24, while x stays at 3.
    skeleton.SetOffset(stage, 10);
    EXPECT_EQ(object.LocalPosition(), (engine::Vector3{3.f, 24.f, 0.f}));

    logging::ScopedLogCapture log;
    // Level 40 gives no usable offset for this stage, so one line is logged and the position stays
    // at 24; it is neither raised again to 44 nor put back to 4.
    skeleton.SetOffset(stage, 40);
    EXPECT_EQ(object.LocalPosition(), (engine::Vector3{3.f, 24.f, 0.f}));
    EXPECT_EQ(log.Texts().size(), 1u);
}

}  // namespace
}  // namespace battle
