/*
 * Registers the creature templates in a fresh harness, then loads, instantiates and inspects what
 * the artwork tables and the generic ultimate list name. Paths come from the same AlienGenerator
 * functions for a creature's name, so a table entry without a matching template fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/view/AlienGenerator.h"
#include "battle/view/CreatureTemplates.h"
#include "battle/view/UltimateManager.h"
#include "data/CommonData.h"
#include "engine/effects/SkeletonGraphic.h"
#include "engine/testing/TestHarness.h"

namespace battle {
namespace {

// Every artwork key the creature factory can ask for has a skeleton with the
// animations and skins the battle view plays.
TEST(CreatureTemplates, EverySkeletonAndCinematicKeyHasAPlaceholderSkeleton) {
    engine::TestHarness harness;
    CreatureTemplates::Register(harness->Resources());

    // An ASSERT in this lambda returns from the lambda alone: the rest of that table is skipped,
    // but the next table and the generic effects are still checked.
    auto check = [&](const data::CommonData::ArtworkTable& table, auto pathOf) {
        for (const auto& [name, key] : table) {
            SCOPED_TRACE(name);
            const auto skeletonTemplate = harness->Resources().Load<engine::ObjectTemplate>(pathOf(name));
            ASSERT_NE(skeletonTemplate, nullptr);
            engine::GameObject& object = harness->Instantiate(*skeletonTemplate);
            const auto* graphic = object.GetComponent<engine::SkeletonGraphic>();
            ASSERT_NE(graphic, nullptr);
            const auto& data = *graphic->SkeletonDataAsset();
            // The path is built from the creature's name, while the skeleton must carry the
            // table's key; this ties the two together.
            EXPECT_EQ(data.Name(), key);
            for (const char* animation : CreatureTemplates::k_animations) EXPECT_TRUE(data.HasAnimation(animation));
            for (const char* skin : CreatureTemplates::k_skins) EXPECT_TRUE(data.HasSkin(skin));
            harness->Destroy(&object);
        }
    };
    check(data::CommonData::AlienSkeletonDict(), &AlienGenerator::SkeletonPath);
    check(data::CommonData::AlienUltimateDict(), &AlienGenerator::UltimateImagePath);

    // These effects carry an UltimateManager at their root instead of a skeleton, so they need
    // their own loop.
    for (const std::string& path : CreatureTemplates::GenericUltimatePaths()) {
        SCOPED_TRACE(path);
        const auto effect = harness->Resources().Load<engine::ObjectTemplate>(path);
        ASSERT_NE(effect, nullptr);
        engine::GameObject& object = harness->Instantiate(*effect);
        const auto* manager = object.GetComponent<UltimateManager>();
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->m_particleSystem);
    }
}

}  // namespace
}  // namespace battle
