/*
 * Checks which skeleton or cinematic image a species shows, looked up either by level or by stage
 * number. A successful skeleton lookup adds one child under the given image object and returns its
 * component, while a failed one returns null, adds nothing and logs the reason. The ultimate
 * lookup differs in that it returns the shared template and creates no object. CreatureRig
 * supplies the parent image and the engine harness, and a log capture tells silent results from
 * reported ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestNames.h"
#include "battle/view/AlienGenerator.h"
#include "battle/view/AlienSkeletonGraphic.h"
#include "creatureview/CreatureRig.h"
#include "engine/effects/AnimationState.h"
#include "engine/effects/SkeletonGraphic.h"
#include "logging/Logger.h"

namespace battle {
namespace {

using testing::CreatureRig;

// One lookup by level with its expected result. Craby's rows sit on either side of its stage
// limits: level 9 is still the first stage, 10 the second and 11 the third.
struct SkeletonRow {
    std::string name;
    std::string specie;
    int level;
    std::string asset;  // empty: no skeleton
    float scale;
};

class SkeletonForLevel : public ::testing::TestWithParam<SkeletonRow> {};

TEST_P(SkeletonForLevel, IsTheStageInForceAtItsOwnScaleLoopingIdle) {
    const SkeletonRow& row = GetParam();
    CreatureRig rig;
    logging::ScopedLogCapture log;

    AlienSkeletonGraphic* skeleton =
        AlienGenerator::InstantiateSkeletonGraphicIfExists(board::ElementType::Fire, row.specie, row.level, *rig.image);

    // A known stage that merely has no asset gives null and leaves the parent without children.
    // The row's scale is not used in this case.
    if (row.asset.empty()) {
        EXPECT_EQ(skeleton, nullptr);
        EXPECT_EQ(rig.image->ChildCount(), 0u);
        return;
    }
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(rig.image->ChildCount(), 1u);
    engine::GameObject& object = skeleton->GetGameObject();
    EXPECT_EQ(object.Parent(), rig.image);
    EXPECT_EQ(object.LocalScale(), (engine::Vector3{row.scale, row.scale, 1.f}));
    engine::SkeletonGraphic* graphic = skeleton->GetSkeletonGraphic();
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->SkeletonDataAsset()->Name(), row.asset);
    // Frames have to run before the animation state is read, so that the starting animation is on
    // track 0.
    rig.harness.RunFrames(2);
    const engine::TrackEntry* idle = graphic->GetAnimationState()->GetCurrent(0).Get();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->AnimationName(), "IDLE");
    EXPECT_TRUE(idle->Loop());
    // A lookup that succeeds has to be silent, which is what gives the messages of failed ones
    // their meaning.
    EXPECT_TRUE(log.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    AlienGenerator, SkeletonForLevel,
    ::testing::Values(SkeletonRow{"first stage at level 9", "Craby", 9, "CHAR_Craby_Fire_Evo1", 0.8f},
                      SkeletonRow{"second stage from level 10", "Craby", 10, "CHAR_Craby_Fire_Evo2", 0.95f},
                      SkeletonRow{"third stage from level 11", "Craby", 11, "CHAR_Craby_Fire_Evo3", 1.1f},
                      SkeletonRow{"minion colour shares its kind", "Bug_r", 0, "CHAR_MAS_Bug", 0.6f},
                      SkeletonRow{"stage without an asset makes nothing", "Cindrel", 0, "", 0.f}),
    testnames::RowName{});

// Six lookups fail in a fixed order and each logs one line, so the indices below follow the order
// of the calls: 0 to 2 are the unknown species, 3 the stage name, 4 and 5 the phases. Adding or
// moving a call shifts them.
TEST(AlienGenerator, ALookupThatFailsMakesNoSkeletonAndSaysWhy) {
    CreatureRig rig;
    logging::ScopedLogCapture log;

    EXPECT_EQ(AlienGenerator::InstantiateSkeletonGraphicIfExists(board::ElementType::Fire, "Nobody", 0, *rig.image),
              nullptr);
    EXPECT_EQ(AlienGenerator::InstantiateSkeletonGraphicIfExists("Nobody", 1, *rig.image), nullptr);
    EXPECT_EQ(AlienGenerator::GetSkeletonGraphicIfExistsForUltimate(board::ElementType::Fire, "Nobody", 0), nullptr);
    // A stage name is not a species name.
    EXPECT_EQ(AlienGenerator::InstantiateSkeletonGraphicIfExists(board::ElementType::Fire, "Crabnite", 10, *rig.image),
              nullptr);
    // Phases count from 1 and Craby has three, so 0 and 4 lie just outside the range on either
    // side.
    EXPECT_EQ(AlienGenerator::InstantiateSkeletonGraphicIfExists("Craby", 0, *rig.image), nullptr);
    EXPECT_EQ(AlienGenerator::InstantiateSkeletonGraphicIfExists("Craby", 4, *rig.image), nullptr);

    EXPECT_EQ(rig.image->ChildCount(), 0u);
    const std::vector<std::string> lines = log.Texts();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[0].find("Nobody"), std::string::npos);
    EXPECT_NE(lines[3].find("Crabnite"), std::string::npos);
    EXPECT_NE(lines[4].find("phase 0"), std::string::npos);
    EXPECT_NE(lines[5].find("phase 4"), std::string::npos);
}

// Craby's second stage starts at level 10 and its third at 11. Turning phase 2 into a level even
// one too high would show the third stage, so these neighbouring limits are the ones to try.
TEST(AlienGenerator, APhaseShowsThatStageEvenWhenTheNextAppliesOneLevelLater) {
    CreatureRig rig;
    const std::vector<std::pair<int, std::string>> phases{
        {1, "CHAR_Craby_Fire_Evo1"}, {2, "CHAR_Craby_Fire_Evo2"}, {3, "CHAR_Craby_Fire_Evo3"}};
    for (const auto& [phase, asset] : phases) {
        SCOPED_TRACE(phase);
        // Skeletons from earlier rounds stay under the same image, so the returned pointer is
        // checked and not the image's children.
        AlienSkeletonGraphic* skeleton = AlienGenerator::InstantiateSkeletonGraphicIfExists("Craby", phase, *rig.image);
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->GetSkeletonGraphic()->SkeletonDataAsset()->Name(), asset);
    }
}

TEST(AlienGenerator, TheUltimateImageIsTheStagesTemplateNotAnInstance) {
    CreatureRig rig;
    // Taken before the lookup, so that an unchanged count proves nothing was instantiated.
    const std::size_t objects = rig.harness->LiveObjectCount();

    const auto second = AlienGenerator::GetSkeletonGraphicIfExistsForUltimate(board::ElementType::Fire, "Craby", 10);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Name(), "ULTI_Craby_Fire_Evo2");
    EXPECT_EQ(rig.harness->LiveObjectCount(), objects);
    // Minions have no cinematic image.
    EXPECT_EQ(AlienGenerator::GetSkeletonGraphicIfExistsForUltimate(board::ElementType::Fire, "Bug_r", 0), nullptr);
}

}  // namespace
}  // namespace battle
