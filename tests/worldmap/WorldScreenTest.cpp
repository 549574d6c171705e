/*
 * Follows the world map from its cards to the opened prefight popup. The tests build a
 * WorldMapRig, open a world with LoadStage or hand OnStartLevelReply a backend answer made by
 * Reply, and then run frames until the asynchronous background load has finished. The popup
 * depends on both the reply and the background, so some tests supply only one of them, or delay
 * one, to see what the screen does. The last two cover a world and node handed over before the map
 * is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/rules/MatchSetupData.h"
#include "data/ProfileResolverResponse.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "json/Json.h"
#include "modes/MatchPopupController.h"
#include "modes/MatchPopupView.h"
#include "modes/StagesScreen.h"
#include "modes/WorldItem.h"
#include "shell/ManageScenes.h"
#include "worldmap/WorldMapRig.h"

namespace modes {
namespace {

using testing::ProfileAt;
using testing::WorldMapRig;

// Gives the first label's text, or an empty string when the list is empty or the label is gone, so
// a card without a label fails a comparison instead of crashing.
std::string Shown(const std::vector<engine::Ref<engine::Label>>& labels) {
    return labels.empty() || labels.front().Get() == nullptr ? "" : labels.front()->Text();
}

// The profile is at world 2 node 3 with 2 stars on each earlier node. World 1 thus has 12 x 2 = 24
// of 12 x 3 = 36 stars; world 2 has two nodes with stars, hence 2/12 and 4/36. World 3 isn't
// reached, and the fourth card stands for no world in the tables.
TEST(WorldScreen, ThreeWorldsMakeFourCardsTheLastComingSoonAndLocked) {
    WorldMapRig rig({12, 12, 12}, ProfileAt({12, 12, 12}, 2, 3, 2));
    ASSERT_EQ(rig.screen->m_worlds.size(), 4u);
    struct Row {
        const char* title;
        bool unlocked;
        const char* stages;
        const char* stars;
    };
    const Row rows[] = {
        {"Ember Coast", true, "Stage 12/12", "24/36"},  // passed: every reached node counts
        {"Ember Coast", true, "Stage 2/12", "4/36"},    // current: the nodes with stars
        {"Ember Coast", false, "Stage 0/?", "0/??"},
        {"Coming soon", false, "Stage 0/?", "0/??"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const WorldItem& card = *rig.screen->m_worlds[i];
        EXPECT_EQ(Shown(card.m_worldTittle), rows[i].title) << "card " << i + 1;
        EXPECT_EQ(Shown(card.m_worldTittleShadow), rows[i].title) << "card " << i + 1;
        EXPECT_EQ(card.m_worldButton->IsInteractable(), rows[i].unlocked) << "card " << i + 1;
        EXPECT_EQ(card.m_lock->GetGameObject().ActiveSelf(), !rows[i].unlocked) << "card " << i + 1;
        EXPECT_EQ(Shown(card.m_worldProgressionStage), rows[i].stages) << "card " << i + 1;
        EXPECT_EQ(Shown(card.m_worldProgressionStars), rows[i].stars) << "card " << i + 1;
    }
}

// A world without a background still opens, it just has no load to wait for and logs the request.
// World 3 asks for index 2 while only 0 and 1 exist.
TEST(WorldScreen, LoadStageOpensReachedWorldsAndLoadsTheirBackground) {
    WorldMapRig rig({4, 4, 4}, ProfileAt({4, 4, 4}, 3, 2));
    // The content has two backgrounds: world 3 has none.
    rig.screen->LoadStage(3);
    EXPECT_TRUE(rig.log.Contains("2 available, asked for 2"));
    EXPECT_FALSE(rig.screen->PrefightHandle().IsValid());
    EXPECT_TRUE(rig.screen->m_stagesScreen[2]->GetGameObject().ActiveSelf());

    // Moving to world 2 starts a real load, so the handle becomes valid and then finishes.
    rig.screen->LoadStage(2);
    ASSERT_TRUE(rig.screen->PrefightHandle().IsValid());
    ASSERT_TRUE(rig.harness.RunUntil([&] { return rig.screen->PrefightHandle().IsDone(); }, 1.0));
    // The popup's image is read only after two more frames, not at the moment the load ends.
    rig.harness.RunFrames(2);
    const MatchPopupView& view = *rig.screen->m_matchPopup->m_matchPopupView;
    ASSERT_NE(view.m_worldBG->GetSprite(), nullptr);
    EXPECT_EQ(view.m_worldBG->GetSprite()->Name(), "BG_World2");
}

// The profile stands in world 1, so the call for world 2 must neither show its screen nor start a
// background load.
TEST(WorldScreen, AWorldBeyondTheCurrentOneStaysShut) {
    WorldMapRig rig({4, 4}, ProfileAt({4, 4}, 1, 2));
    rig.screen->LoadStage(2);
    EXPECT_FALSE(rig.screen->m_stagesScreen[1]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(rig.screen->PrefightHandle().IsValid());
}

// The reply the backend gives for world 1 node 1 of the fixture tables.
std::string Reply(data::ProfileResolverResult result, const char* lifes) {
    data::ProfileResolverResponse response;
    response.result = result;
    response.profile = *ProfileAt({12}, 1, 1);
    data::RichLevelData level;
    level.level = data::PropsData::Instance().Tables()->Levels->FindValue("1")->level.Unpacked();
    level.lifes = lifes;
    level.number = "1";
    level.world = "1";
    level.node = "1";
    level.colorBag = std::vector<std::string>{"red", "b"};
    response.profile.CurrentLevel = level;
    return json::Write(response);
}

// The refused replies share one rig, so anything one of them left in the match setup would show up
// in the checks after it. World and lives must still be 0, as the rig's reset left them.
TEST(WorldScreen, OnlyAPlayableReplyDescribesTheMatchAndOpensThePrefight) {
    WorldMapRig rig({12}, ProfileAt({12}, 1, 1));
    const MatchPopupController& popup = *rig.screen->m_matchPopup;
    struct Row {
        const char* name;
        bool error;
        data::ProfileResolverResult result;
        const char* lifes;
    };
    const Row refused[] = {
        {"error flag", true, data::ProfileResolverResult::OK, "5"},
        {"KO", false, data::ProfileResolverResult::KO, "5"},
        {"cost no number", false, data::ProfileResolverResult::OK, "five"},
    };
    for (const Row& row : refused) {
        rig.screen->OnStartLevelReply(row.error, Reply(row.result, row.lifes), "button");
        rig.harness.RunFrames(3);
        EXPECT_FALSE(popup.IsOpen()) << row.name;
        EXPECT_EQ(battle::MatchSetupData::Instance().CurrentWorld(), 0) << row.name;
        EXPECT_EQ(battle::MatchSetupData::Instance().LevelLives, 0) << row.name;
    }

    rig.screen->OnStartLevelReply(false, Reply(data::ProfileResolverResult::OK, "5"), "button");
    // Opening isn't immediate after a good reply, so the test runs frames until it happens or the
    // limit is reached.
    ASSERT_TRUE(rig.harness.RunUntil([&] { return popup.IsOpen(); }, 1.0));
    const battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
    EXPECT_EQ(setup.CurrentWorld(), 1);
    EXPECT_EQ(setup.CurrentMission(), 1);
    EXPECT_EQ(setup.LevelLives, 5);
    EXPECT_EQ(setup.Rounds().size(), 2u);
    ASSERT_TRUE(setup.ColorBagData());
    // The bag was sent as "red" and "b", a full word and a single letter; they arrive as Fire and
    // Water in the same order.
    EXPECT_EQ(*setup.ColorBagData(), (std::vector<board::ElementType>{board::ElementType::Fire, board::ElementType::Water}));
    EXPECT_EQ(popup.m_matchPopupView->m_levelText->Text(), "Level 1");
}

// The hold must be set before LoadStage starts the load. The reply then arrives while the
// background is pending: after 20 frames the hold of 30 is still in force and the popup is shut,
// and once the load finishes it opens with that background in place.
TEST(WorldScreen, ThePrefightWaitsForTheWorldsBackground) {
    WorldMapRig rig({12}, ProfileAt({12}, 1, 1));
    rig.harness->Resources().HoldAsyncLoads("WorldBackgrounds/World1", 30);
    rig.screen->LoadStage(1);
    rig.screen->OnStartLevelReply(false, Reply(data::ProfileResolverResult::OK, "5"), "button");
    const MatchPopupController& popup = *rig.screen->m_matchPopup;
    rig.harness.RunFrames(20);
    EXPECT_FALSE(rig.screen->PrefightHandle().IsDone());
    EXPECT_FALSE(popup.IsOpen());
    ASSERT_TRUE(rig.harness.RunUntil([&] { return popup.IsOpen(); }, 1.0));
    EXPECT_TRUE(rig.screen->PrefightHandle().IsDone());
    EXPECT_EQ(popup.m_matchPopupView->m_worldBG->GetSprite()->Name(), "BG_World1");
}

// The values are set in the hook that runs before the build, because the screen acts on them while
// starting up. Using them sets both back to -1, so the next visit to the map doesn't open the node
// again.
TEST(WorldScreen, ACustomWorldAndNodeFromTheHandOverOpenThatNodeAndAreReset) {
    WorldMapRig rig({12}, ProfileAt({12}, 1, 3), {}, [] {
        shell::ManageScenes::HandOver().LoadCustomWorld = 1;
        shell::ManageScenes::HandOver().LoadCustomNode = 2;
    });
    shell::SceneHandOver& handOver = shell::ManageScenes::HandOver();
    EXPECT_TRUE(rig.screen->m_stagesScreen[0]->GetGameObject().ActiveSelf());
    // Starting the node needs a login: without one nothing is sent.
    EXPECT_TRUE(rig.log.Contains("No token stored."));
    EXPECT_EQ(handOver.LoadCustomWorld, -1);
    EXPECT_EQ(handOver.LoadCustomNode, -1);
}

// The tables hold one world, so 5 matches none. No stage opens and both values stay as they were
// given.
TEST(WorldScreen, ACustomWorldBeyondTheLastIsIgnoredAndKept) {
    WorldMapRig rig({12}, ProfileAt({12}, 1, 3), {}, [] {
        shell::ManageScenes::HandOver().LoadCustomWorld = 5;
        shell::ManageScenes::HandOver().LoadCustomNode = 1;
    });
    EXPECT_FALSE(rig.screen->m_stagesScreen[0]->GetGameObject().ActiveSelf());
    EXPECT_EQ(shell::ManageScenes::HandOver().LoadCustomWorld, 5);
    EXPECT_EQ(shell::ManageScenes::HandOver().LoadCustomNode, 1);
}

}  // namespace
}  // namespace modes
