// The world map as a player walks it against the development backend: the world
// cards, the first world's saga map, a node's prefight popup and its Play into the
// battle scene. Every press goes through the hit test; the frames land under
// render-frames/.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/rules/MatchSetupData.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "devbackend/TestBackend.h"
#include "economy/ProtoPopup.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "modes/MatchPopupController.h"
#include "modes/NodeController.h"
#include "modes/StagesScreen.h"
#include "modes/WorldItem.h"
#include "platform/ScopedTempFolder.h"
#include "render/DrawnGameRun.h"
#include "shell/ManageScenes.h"

namespace render {
namespace {

constexpr int k_width = 540;
constexpr int k_height = 960;

class WorldMapDrawingTest : public testing::Test {
protected:
    WorldMapDrawingTest() {
        EXPECT_TRUE(support::FinishEveryTutorial(m_backend));
        battle::MatchSetupData::Instance().ResetForTests();
    }

    devbackend::TestBackend m_backend;
    platform::ScopedTempFolder m_folder;
};

TEST_F(WorldMapDrawingTest, AWorldsCardOpensItsSagaMapWhoseNodeOpensThePrefightWhosePlayLoadsTheBattle) {
    DrawnGameRun run(m_backend, m_folder.Path(), k_width, k_height);
    run.ArriveAtTheLobby();
    engine::UiTestDriver ui(run.harness);

    // Two fixture worlds and the coming-soon card; the player is in world 1.
    const std::vector<modes::WorldItem*> cards = run.harness->FindObjectsOfType<modes::WorldItem>(true);
    ASSERT_EQ(cards.size(), 3u);
    engine::GameObject* first = run.harness->Find("CNT_WorldItem_1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Holds(Texts(*first), "Ember Coast")) << testing::PrintToString(Texts(*first));
    EXPECT_TRUE(Holds(Texts(*first), "Stage 0/12"));
    EXPECT_TRUE(Holds(Texts(*first), "0/36"));
    run.RunUntil([] { return false; }, 2);
    run.ExpectSeenAndReadable("WorldMap-Cards");

    ASSERT_TRUE(ui.Press(*first));
    engine::GameObject* map = run.harness->Find("CNT_NodeMap_World1");
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->ActiveInHierarchy());
    EXPECT_TRUE(Holds(Texts(*map), "0/12 stages completed")) << testing::PrintToString(Texts(*map));
    run.RunUntil([] { return false; }, 2);
    run.ExpectSeenAndReadable("WorldMap-SagaMap1", "WorldMapRoot");

    // Node 1 is the first node of the last tile, the current one.
    const auto* stages = map->GetComponent<modes::StagesScreen>();
    ASSERT_NE(stages, nullptr);
    ASSERT_FALSE(stages->Stages().empty());
    engine::GameObject& node1 = stages->Stages().front()->GetGameObject();
    ASSERT_TRUE(ui.Press(node1));
    modes::MatchPopupController* popup = run.harness->FindObjectOfType<modes::MatchPopupController>(true);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return popup->IsOpen(); }));
    EXPECT_TRUE(Holds(AppliedCommands(m_backend), R"(StartLevel {"LevelType":"worldmap","World":"1","Node":"1"})"))
        << testing::PrintToString(AppliedCommands(m_backend));
    const battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
    EXPECT_EQ(setup.CurrentWorld(), 1);
    EXPECT_EQ(setup.CurrentMission(), 1);
    EXPECT_EQ(setup.LevelLives, 5);
    EXPECT_TRUE(Holds(Texts(popup->GetGameObject()), "Level 1")) << testing::PrintToString(Texts(popup->GetGameObject()));
    run.RunUntil([] { return false; }, 2);
    run.ExpectSeenAndReadable("WorldMap-Prefight", "WorldMapRoot");

    ASSERT_TRUE(ui.Press(popup->m_playButton->GetGameObject()));
    ASSERT_TRUE(run.RunUntil([&] { return run.IsLoaded("Game") && !shell::ManageScenes::IsSwitching(); }));
    // The energy the client spent is the energy the backend spent.
    for (const auto& mismatch : m_backend.Commands().Mismatches()) {
        EXPECT_NE(mismatch.command, "SubstractCurrentLevelLives");
    }
}

}  // namespace
}  // namespace render
