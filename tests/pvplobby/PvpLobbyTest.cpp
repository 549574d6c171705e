// The PvP lobby of the "Battle" scene as a player meets it, against the development
// backend on loopback: the level gate, the avatar panel for a nameless profile, the
// search's countdown, poll and leave, maintenance, and what a found rival leads to.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/LoginIdentities.h"
#include "backend/StaffAccounts.h"
#include "battle/rules/GameMode.h"
#include "battle/rules/MatchSetupData.h"
#include "devbackend/LoopbackExchange.h"
#include "engine/ui/Button.h"
#include "modes/AvatarManager.h"
#include "platform/BeastHttpClient.h"
#include "pvplobby/LobbyRun.h"
#include "shell/GenericNotificationPopup.h"

namespace pvplobby {
namespace {

using modes::MatchmakingController;

// A second player of the backend, who joins the queue straight, without a game.
struct Rival {
    std::string userId = "u-rival";
    std::string email = "rival@x.com";
    std::string token = "token-rival";

    void Seed(devbackend::DevBackend& backend) const {
        data::ProfileData profile;
        EXPECT_TRUE(json::Read(devbackend::FixtureText("profiles/profile.json"), profile));
        backend.Accounts().SeedAccount(userId, token, email);
        backend.Profiles().Put(userId, profile);
    }
    void Join(devbackend::DevBackend& backend) const {
        platform::BeastHttpClient client;
        const platform::HttpResponse response = devbackend::Exchange(
            client, platform::HttpRequest::PostForm(backend.BaseUrl() + "/mm/joinlobby",
                                                    {{"name", email}, {"Inviter", ""}, {"Invited", ""}},
                                                    {{"X-Access-Token", token}}));
        EXPECT_EQ(response.status, 200) << response.body;
    }
};

TEST(PvpLobby, TheLevelGateOpensAtTheLevelOrForAStaffAddress) {
    struct Row {
        const char* name;
        int xp;
        const char* identity;  // an "email" identity, or none
        const char* nickname;
        bool open;
        bool avatarPanel;
    };
    const Row rows[] = {
        {"BelowTheLevel", 0, nullptr, "Ana", false, false},
        {"BelowTheLevelWithAPlayerAddress", 0, "ana@player.test", "Ana", false, false},
        {"BelowTheLevelWithAStaffAddress", 0, "dev@staff.test", "Ana", true, false},
        {"AtTheLevel", 1230, nullptr, "Ana", true, false},
        {"AtTheLevelWithoutANickname", 1230, nullptr, "", true, true},
    };
    LobbyRun lobby;
    backend::StaffAccounts::Of(lobby.Harness().GetEngine()).domains = {"Staff.Test"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto profile = std::make_shared<data::ProfileData>(*data::PlayerProgressController::Instance().ProfileData());
        profile->XP = row.xp;
        profile->Nickname = row.nickname;
        data::PlayerProgressController::Instance().SetProfileData(profile);
        backend::LoginIdentities::identities.reset();
        if (row.identity != nullptr) {
            backend::LoginIdentities::identities.emplace();
            backend::LoginIdentities::identities->push_back({{"provider", "email"}, {"id", row.identity}});
        }
        ASSERT_TRUE(lobby.ReopenTheLobby());
        MatchmakingController& screen = *lobby.Lobby();
        EXPECT_EQ(screen.Started(), row.open);
        EXPECT_EQ(screen.GetGameObject().ActiveSelf(), row.open);
        EXPECT_EQ(screen.m_joinPVPButton->Interactable(), row.open);
        const bool locked = screen.m_pvpLocked && screen.m_pvpLocked->GetGameObject().ActiveInHierarchy();
        EXPECT_EQ(locked, !row.open);
        if (locked) {
            EXPECT_EQ(screen.m_pvpLocked->m_titleTxt->Text(), "PvP locked");
        }
        modes::LeagueController& league = *lobby.League();
        for (const engine::GameObject* part : {league.top.Get(), league.bottom.Get(), league.win_streak.Get()}) {
            EXPECT_EQ(part->ActiveSelf(), row.open) << part->Name();
        }
        EXPECT_EQ(lobby.Active(std::string(modes::AvatarManager::k_objectName)), row.avatarPanel);
        if (row.open && !row.avatarPanel) {
            EXPECT_EQ(screen.nickNameText->Text(), "Ana");
        }
    }
    backend::LoginIdentities::identities.reset();
}

class PvpLobbyRun : public testing::Test {
protected:
    PvpLobbyRun() {
        // The friends command the leave sends is acknowledged, whatever it carries.
        m_lobby.backend.Commands().RegisterHandler("RemoveAcceptedInvitation",
                                                   [](devbackend::CommandEndpoint::Context&) {
                                                       return devbackend::CommandEndpoint::Outcome{};
                                                   });
        EXPECT_TRUE(m_lobby.OpenTheLobby());
    }

    std::string Waiting() { return m_lobby.Lobby()->m_waitingForRivalTxt->Text(); }
    bool Idle() { return m_lobby.Active("BTN_JoinPVP") && !m_lobby.Active("CNT_WaitingForRival"); }
    bool Queued() { return !m_lobby.Active("BTN_JoinPVP") && m_lobby.Active("CNT_WaitingForRival"); }

    LobbyRun m_lobby;
};

TEST_F(PvpLobbyRun, TheCountdownFallsOnceASecondToZeroAndALeaveResetsIt) {
    EXPECT_TRUE(Idle());
    // Not queued: the leave button's only effect is its click.
    m_lobby.Lobby()->LeaveMatchmaking();
    m_lobby.RunFor(0.5);
    EXPECT_EQ(m_lobby.Requests("/mm/leave-queue"), 0);
    EXPECT_TRUE(m_lobby.Applied("RemoveAcceptedInvitation").empty());

    ASSERT_TRUE(m_lobby.Press("BTN_JoinPVP"));
    std::vector<std::string> shown{Waiting()};
    for (int frame = 0; frame < 14 * 60; ++frame) {
        m_lobby.RunUntil([] { return false; }, 1);
        if (Waiting() != shown.back()) shown.push_back(Waiting());
    }
    std::vector<std::string> expected;
    for (int second = 10; second >= 0; --second) expected.push_back("Rival in " + std::to_string(second));
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(Queued());
    EXPECT_GE(m_lobby.Requests("/mm/userStatus"), 10) << "one poll a second";
    EXPECT_EQ(m_lobby.backend.Pvp().Queue(), std::vector<std::string>{m_lobby.Email()});

    ASSERT_TRUE(m_lobby.Press("BTN_LeavePVP"));
    ASSERT_TRUE(m_lobby.RunUntil([&] { return m_lobby.Requests("/mm/leave-queue") == 1; }));
    ASSERT_TRUE(m_lobby.RunUntil([&] { return !m_lobby.Applied("RemoveAcceptedInvitation").empty(); }));
    EXPECT_EQ(m_lobby.Applied("RemoveAcceptedInvitation"),
              std::vector<std::string>{R"({"inviter":null,"invited":null,"ts":null})"});
    EXPECT_TRUE(Idle());
    const int polls = m_lobby.Requests("/mm/userStatus");
    m_lobby.RunFor(2.0);
    EXPECT_EQ(m_lobby.Requests("/mm/userStatus"), polls) << "the poll stops with the leave";
    EXPECT_TRUE(m_lobby.backend.Pvp().Queue().empty());

    ASSERT_TRUE(m_lobby.Press("BTN_JoinPVP"));
    EXPECT_EQ(Waiting(), "Rival in 10");
    EXPECT_NE(m_lobby.ActiveScene(), "Error");
}

TEST_F(PvpLobbyRun, MaintenanceShowsThePopupUntilAStatusReplySaysOK) {
    modes::MatchmakingController& screen = *m_lobby.Lobby();
    m_lobby.backend.Pvp().SetMaintenance(true);
    // A join during maintenance: the service is off.
    ASSERT_TRUE(m_lobby.Press("BTN_JoinPVP"));
    ASSERT_TRUE(m_lobby.RunUntil([&] { return screen.m_maintenacePopUp->GetGameObject().ActiveSelf(); }));
    EXPECT_FALSE(m_lobby.Active("BTN_JoinPVP"));
    EXPECT_EQ(screen.m_maintenacePopUp->m_titleTxt->Text(), "Maintenance");
    EXPECT_TRUE(m_lobby.backend.Pvp().Queue().empty());

    // Back from another tab, the status is asked again; "OK" hides the popup.
    m_lobby.backend.Pvp().SetMaintenance(false);
    ASSERT_TRUE(m_lobby.ShowTab("WorldMap"));
    const int asked = m_lobby.Requests("/mm/matchmakingstatus");
    ASSERT_TRUE(m_lobby.ShowTab("Battle"));
    ASSERT_TRUE(m_lobby.RunUntil([&] {
        return m_lobby.Requests("/mm/matchmakingstatus") > asked && !screen.m_maintenacePopUp->GetGameObject().ActiveSelf();
    }));
    m_lobby.RunFor(0.2);
    EXPECT_TRUE(m_lobby.Active("BTN_JoinPVP"));
    EXPECT_EQ(screen.m_currentPlayersTxt->Text(), "0");
}

// After a found rival: a cancelled game polls on with "Waiting...", a channel that
// closes before the game is ready puts the lobby back to Idle.
TEST_F(PvpLobbyRun, AFoundRivalWhoseGameIsCancelledOrWhoseChannelClosesLeadsBackToTheSearch) {
    const Rival rival;
    rival.Seed(m_lobby.backend);
    // The backend's wait for the rival's channel runs on the wall clock while the game
    // runs on a fake one: it is cut short only once our channel is open, or a slow
    // machine would see the match dropped before our client ever joined it.
    m_lobby.backend.Pvp().SetChannelWait(std::chrono::seconds(30));
    ASSERT_TRUE(m_lobby.Press("BTN_JoinPVP"));
    ASSERT_TRUE(m_lobby.RunUntil([&] { return Queued(); }));
    rival.Join(m_lobby.backend);
    ASSERT_TRUE(m_lobby.RunUntil([&] {
        return m_lobby.Lobby()->WaitingForGame() && m_lobby.backend.Pvp().HasOpenChannel(m_lobby.Email());
    }));
    EXPECT_EQ(Waiting(), "Rival found");
    m_lobby.backend.Pvp().SetChannelWait(std::chrono::milliseconds(0));
    ASSERT_TRUE(m_lobby.RunUntil([&] { return Waiting() == "Waiting..."; }));
    EXPECT_EQ(m_lobby.Lobby()->countDownTimer, 10);
    EXPECT_TRUE(modes::MatchmakingManager::Instance().b_checking);
    const int polls = m_lobby.Requests("/mm/userStatus");
    m_lobby.RunFor(2.5);
    EXPECT_GE(m_lobby.Requests("/mm/userStatus"), polls + 2) << "polling again";

    // The rival is back; this time our channel closes before "Game Ready", also with
    // the code a replaced connection carries.
    m_lobby.backend.Pvp().SetChannelWait(std::chrono::seconds(30));
    for (const int code : {1000, 1001}) {
        SCOPED_TRACE(code);
        if (Idle()) {
            ASSERT_TRUE(m_lobby.Press("BTN_JoinPVP"));
        }
        ASSERT_TRUE(m_lobby.RunUntil([&] { return Queued(); }));
        rival.Join(m_lobby.backend);
        ASSERT_TRUE(m_lobby.RunUntil([&] {
            return m_lobby.Lobby()->WaitingForGame() && m_lobby.backend.Pvp().HasOpenChannel(m_lobby.Email());
        }));
        ASSERT_TRUE(m_lobby.backend.Pvp().CloseChannel(m_lobby.Email(), code));
        ASSERT_TRUE(m_lobby.RunUntil([&] { return !m_lobby.Lobby()->WaitingForGame(); }));
        EXPECT_TRUE(Idle());
    }
    EXPECT_TRUE(m_lobby.Logged("the channel closed before the game was ready"));
    ASSERT_TRUE(m_lobby.Press("BTN_JoinPVP"));
    EXPECT_EQ(Waiting(), "Rival in 10");
}

TEST_F(PvpLobbyRun, GameReadyMakesTheNextMatchPvpAndLoadsTheBattle) {
    m_lobby.backend.Pvp().SetBotRival(true);
    ASSERT_TRUE(m_lobby.Press("BTN_JoinPVP"));
    ASSERT_TRUE(m_lobby.RunUntil([&] { return shell::ManageScenes::CurrentTarget() == "Game" || m_lobby.run->IsLoaded("Game"); }));
    EXPECT_EQ(battle::MatchSetupData::Instance().CurrentGameMode(), battle::GameMode::PVP);
    EXPECT_TRUE(m_lobby.Logged("[MatchmakingController] Game Ready! "));
    EXPECT_TRUE(m_lobby.Logged("Is a cheat match? False"));
}

}  // namespace
}  // namespace pvplobby
