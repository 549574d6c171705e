// The PvP lobby as a player sees it, against the development backend: reached from
// the bottom bar's battle tab, its league panel, nickname and join button; the
// waiting panel after the join; a chest popup over the lobby; and the locked popup
// of a player below the PvP level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "devbackend/TestBackend.h"
#include "shell/TopBarManager.h"
#include "economy/LootBoxPopupManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "modes/LeagueController.h"
#include "modes/MatchmakingController.h"
#include "modes/MatchmakingManager.h"
#include "platform/ScopedTempFolder.h"
#include "render/DrawnGameRun.h"
#include "shell/GenericNotificationPopup.h"
#include "shell/ManageScenes.h"

namespace render {
namespace {

constexpr int k_width = 540;
constexpr int k_height = 960;

class PvpLobbyDrawingTest : public testing::Test {
protected:
    // Past the PvP level, named, with an avatar, and in Bronze with one milestone
    // claimed and one still to claim.
    void Prepare(int xp, bool chestToClaim) {
        std::optional<data::ProfileData> profile = m_backend.ProfileCommands().DefaultProfile();
        ASSERT_TRUE(profile.has_value());
        data::ProfileData edited = support::EveryTutorialFinished(std::move(*profile), *m_backend.RuleTables());
        edited.XP = xp;
        edited.Nickname = "Ana";
        edited.Avatar = "Cindrel";
        edited.Trophies = 1100;
        edited.WinStreak = 2;
        edited.ClaimedRewards.emplace();
        (*edited.ClaimedRewards)["Bronze"] = json::OrderedMap<int, bool>{{1050, true}, {1100, !chestToClaim}};
        m_backend.ProfileCommands().SetDefaultProfile(std::move(edited));
    }
    ~PvpLobbyDrawingTest() override { modes::MatchmakingManager::ResetForTests(); }

    static modes::MatchmakingController* Lobby(DrawnGameRun& run) {
        for (auto* lobby : run.harness->FindObjectsOfType<modes::MatchmakingController>(true)) return lobby;
        return nullptr;
    }
    // The battle tab of the bottom bar, once the start-up popups have gone.
    static void OpenTheLobby(DrawnGameRun& run) {
        run.ArriveAtTheLobby();
        engine::UiTestDriver ui(run.harness);
        ASSERT_TRUE(ui.PressButton("Battle"));
        ASSERT_TRUE(run.RunUntil([&] { return InTheLobby(run); }));
    }
    static bool InTheLobby(DrawnGameRun& run) {
        engine::Scene* active = run.harness->Scenes().ActiveScene();
        modes::MatchmakingController* lobby = Lobby(run);
        return active != nullptr && active->Name() == "Battle" && !shell::ManageScenes::IsSwitching() &&
               lobby != nullptr && (lobby->Started() || !lobby->GetGameObject().ActiveSelf());
    }

    devbackend::TestBackend m_backend;
    platform::ScopedTempFolder m_folder;
};

TEST_F(PvpLobbyDrawingTest, TheLobbyItsWaitAndAChestCanBeSeenAndUsed) {
    Prepare(1230, true);
    DrawnGameRun run(m_backend, m_folder.Path(), k_width, k_height);
    ASSERT_NO_FATAL_FAILURE(OpenTheLobby(run));
    engine::UiTestDriver ui(run.harness);

    // The unclaimed milestone's chest comes first, over the lobby.
    const auto chests = [&] { return run.harness->FindObjectsOfType<economy::LootBoxPopupManager>(false); };
    ASSERT_TRUE(run.RunUntil([&] { return chests().size() == 1; }));
    run.RunUntil([] { return false; }, 30);
    run.ExpectSeenAndReadable("Battle-LeagueChest", std::vector<std::string>{"BattleRoot/Canvas"});
    ASSERT_TRUE(ui.PressButton("BTN_Chest"));
    ASSERT_TRUE(run.RunUntil([&] { return run.harness->Find("BTN_Claim") != nullptr; }));
    run.RunUntil([] { return false; }, 90);
    ASSERT_TRUE(ui.PressButton("BTN_Claim"));
    ASSERT_TRUE(run.RunUntil([&] { return chests().empty(); }));
    run.RunUntil([] { return false; }, 10);

    modes::MatchmakingController& lobby = *Lobby(run);
    run.pixels.Render();
    EXPECT_TRUE(run.pixels.Shows(lobby.m_joinPVPButton->GetGameObject()));
    EXPECT_TRUE(run.pixels.Shows(*run.harness->Find("LeagueController")));
    EXPECT_TRUE(run.pixels.Shows(*run.harness->Find("IMG_Trophy")));
    EXPECT_TRUE(run.pixels.Shows(*run.harness->Find("IMG_League")));
    run.ExpectSeenAndReadable("Battle-Lobby");

    ASSERT_TRUE(ui.PressButton("BTN_JoinPVP"));
    ASSERT_TRUE(run.RunUntil([&] { return lobby.m_waitingForRival->ActiveInHierarchy(); }));
    run.RunUntil([] { return false; }, 70);
    EXPECT_EQ(lobby.m_waitingForRivalTxt->Text(), "Rival in 9");
    run.ExpectSeenAndReadable("Battle-Lobby-Waiting");
    ASSERT_TRUE(ui.PressButton("BTN_LeavePVP"));
}

TEST_F(PvpLobbyDrawingTest, BelowThePvpLevelTheLockedPopupCoversTheLobby) {
    Prepare(0, false);
    DrawnGameRun run(m_backend, m_folder.Path(), k_width, k_height);
    ASSERT_NO_FATAL_FAILURE(OpenTheLobby(run));
    run.RunUntil([] { return false; }, 10);
    modes::MatchmakingController& lobby = *Lobby(run);
    ASSERT_TRUE(lobby.m_pvpLocked);
    run.pixels.Render();
    EXPECT_TRUE(run.pixels.Shows(*lobby.m_pvpLocked->m_bodyTxt->GetGameObject().Parent()));
    // The popup has no button of its own and covers the lobby; the bars stay above it.
    run.ExpectSeenAndReadable("Battle-Lobby-Locked", std::vector<std::string>{"BattleRoot/Canvas/PvpLobby"});
    engine::UiTestDriver ui(run.harness);
    ASSERT_TRUE(ui.PressButton("WorldMap"));
    EXPECT_TRUE(run.RunUntil([&] { return run.harness->Scenes().ActiveScene()->Name() == "WorldMap"; }));
}

}  // namespace
}  // namespace render
