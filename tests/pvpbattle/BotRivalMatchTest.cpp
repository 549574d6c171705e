// One client against the development backend's bot rival on loopback, in this
// process: it joins through the matchmaking manager, loads the battle from "Game
// Ready" and plays until the match ends one way or another. Every run is bounded in
// real time and fails rather than hangs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/CommandManager.h"
#include "board/rules/BoardModel.h"
#include "board/rules/BoardResolver.h"
#include "backend/Constants.h"
#include "backend/LoginHandler.h"
#include "backend/WebRequestHelper.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/rules/PVPMessage.h"
#include "battle/view/CombatSettings.h"
#include "battle/view/ContinuePopup.h"
#include "battle/view/TimeController.h"
#include "battleflow/BattleFlowRig.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "json/Json.h"
#include "modes/EndPVP.h"
#include "modes/MatchmakingManager.h"
#include "platform/BeastHttpClient.h"
#include "platform/WebSocketBeastClient.h"
#include "shell/GenericNotificationPopup.h"
#include "shell/ManageScenes.h"

namespace pvpbattle_test {
namespace {

using battleflow_test::BattleFlowRig;
using battleflow_test::MatchSpec;

// The address stands for the local player throughout: the seeded account, the login data, the
// channel address, the key of the backend's match controls, and the winner's name expected in
// "matchended" when this side wins.
constexpr const char* k_email = "ana@x.com";
constexpr const char* k_token = "token-1";  // the battle rig's command queue sends this one
// Real seconds for a whole match, the default limit of Play. Waits for a single event pass a
// shorter limit of their own.
constexpr auto k_matchLimit = std::chrono::seconds(150);

// The run: the backend with its bot rival (one weak creature, so a match is decided
// in a few turns), the client's HTTP and its channel on Beast, the battle rig
// loading "Game" once "Game Ready" has filled the match description.
class BotRivalRig {
public:
    // The account, the profile and the bot rival are set up before the battle rig is made, because
    // the rig's hook calls back into this object and joins a match against that backend.
    BotRivalRig() {
        m_backend.Accounts().SeedAccount("u-a", k_token, k_email);
        // The same profile goes to the backend here and to the client in JoinAndWaitForGameReady,
        // so both sides start from equal data.
        EXPECT_TRUE(json::Read(devbackend::FixtureText("profiles/profile.json"), m_profile));
        m_backend.Profiles().Put("u-a", m_profile);
        m_backend.Pvp().SetBotRival(true, std::vector<data::AlienData>{battleflow_test::Entry("Glimmit", 0)});
        // A constant seed removes one source of difference between runs; the timing still follows
        // the real clock.
        m_backend.Pvp().SetSeedSource([] { return 11; });
        MatchSpec spec;
        spec.noMatch = true;
        spec.beforeLoad = [this](engine::Engine& engine) { JoinAndWaitForGameReady(engine); };
        rig = std::make_unique<BattleFlowRig>(spec);
    }
    // The channel and the matchmaking manager are reached through static calls and hold callbacks
    // that capture this object, so they are reset while it is still whole.
    ~BotRivalRig() {
        modes::MatchmakingManager::ResetWebSocketWrapper();
        modes::MatchmakingManager::ResetForTests();
        // Done by hand because members are destroyed in reverse order of declaration: `rig` is
        // declared before m_backend, so left to itself it would outlive the backend its client
        // talks to.
        rig.reset();
        modes::MatchmakingManager::ResetWebSocketWrapper();
    }
    // The registered callbacks hold the address of this object, which a copy would not share.
    BotRivalRig(const BotRivalRig&) = delete;
    BotRivalRig& operator=(const BotRivalRig&) = delete;

    // Frames paced by the real clock (the server's turn clock is real time) until
    // `done`; the local player swaps whenever the board is its own.
    bool Play(const std::function<bool()>& done, std::chrono::seconds limit = k_matchLimit) {
        // `done` is tested before the deadline, so a condition that already holds returns true
        // without a frame being stepped.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        auto last = std::chrono::steady_clock::now();
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (now > deadline) return false;
            const float elapsed = std::chrono::duration<float>(now - last).count();
            last = now;
            // A frame takes the real time since the last one, but at most a thirtieth of a second.
            // A stall of 100 ms therefore advances the game by about 33 ms, and the game falls
            // behind the server's clock rather than leaping forward.
            rig->Harness().Step(std::clamp(elapsed, 0.f, 1.f / 30.f));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Looked at after every step, so that a popup or notice that is up for only one frame
            // is still recorded before `done` is asked again.
            Observe();
            if (m_autoSwap) SwapWhenOurs();
        }
        return true;
    }

    battle::GameController* Controller() { return rig->Harness()->FindObjectOfType<battle::GameController>(); }
    // The search takes in inactive objects, so a result here does not mean that the screen is
    // visible; ResultShown checks that.
    modes::EndPVP* Result() { return rig->Harness()->FindObjectOfType<modes::EndPVP>(true); }
    bool ResultShown() {
        modes::EndPVP* result = Result();
        return result != nullptr && result->GetGameObject().ActiveInHierarchy();
    }
    // "Battle" is the lobby's scene, while the fight itself runs in "Game".
    bool InLobby() { return shell::ManageScenes::IsSceneActived("Battle"); }
    // Answers a copy. A caller that needs a matching begin and end must keep it in a variable,
    // since two calls give two different vectors.
    std::vector<std::string> Statuses() const { return m_statuses; }
    std::size_t Count(const std::string& status) const {
        return static_cast<std::size_t>(std::count(m_statuses.begin(), m_statuses.end(), status));
    }
    const std::vector<battle::PVPMessage>& Ended() const { return m_ended; }
    // Searches the raw body of each logged request, so the command is found wherever it stands
    // within a batch.
    bool SawAddLoots() {
        for (const auto& request : m_backend.RequestLog()) {
            if (request.body.find("AddLoots") != std::string::npos) return true;
        }
        return false;
    }

    // What the battle is waiting on, for a failure's message.
    std::string State() {
        // Can be called at any stage: with no battle it says so, and a missing timer or board
        // reads as 0. The flags print as 0 or 1.
        battle::GameController* controller = Controller();
        if (controller == nullptr) return "no battle";
        const battle::PVPMessage* held = controller->LastPVPMessage();
        auto* timer = rig->Harness()->FindObjectOfType<battle::TimeController>(true);
        auto* boardView = rig->Harness()->FindObjectOfType<board::BoardController>();
        return "ended " + std::to_string(controller->GameEnd()) + ", queued " +
               std::to_string(controller->QueuedPVPMessages()) + ", held " + (held ? held->status : "none") +
               ", timer running " + std::to_string(timer != nullptr && timer->IsRunning()) + ", board moving " +
               std::to_string(boardView != nullptr && boardView->Moving()) + ", statuses " +
               testing::PrintToString(m_statuses);
    }
    devbackend::TestBackend& Backend() { return m_backend; }
    std::unique_ptr<BattleFlowRig> rig;
    // When cleared, Play only watches, and the local player makes no move, so a test can decide by
    // itself how the turn or the match ends.
    bool m_autoSwap = true;
    // Stays set once Observe has seen the popup, so a test can ask after the battle has gone.
    bool continueSeen = false;
    // Times the resynchronisation notice came up.
    int resyncShown = 0;
    // Taken from the enemy in "Game Ready"; empty until then.
    std::string rivalId;

private:
    // Takes the client from login to a described match: it points the services at loopback,
    // replaces the HTTP client, signs in, listens on the channel, joins, then ticks the engine
    // until "Game Ready" has been stored for the battle to load from.
    void JoinAndWaitForGameReady(engine::Engine& engine) {
        const std::string base = m_backend.BaseUrl();
        const std::string pvp = "ws://127.0.0.1:" + std::to_string(m_backend.Port()) + "/pvp";
        // The three HTTP services share one base address; only the match channel has a WebSocket
        // address.
        ASSERT_TRUE(backend::Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base +
                                                       R"(","aeon":")" + base + R"(","pvp":")" + pvp + R"("})",
                                                   true));
        // The battle rig's scripted HTTP gives way to loopback.
        if (backend::WebRequestHelper* scripted = backend::WebRequestHelper::Instance()) {
            // The old helper is removed before a new one is created. The tick of zero seconds runs
            // the engine in between without moving game time.
            engine.Destroy(&scripted->GetGameObject());
            engine.Tick(0.f);
        }
        backend::WebRequestHelper& helper =
            backend::WebRequestHelper::Create(engine, std::make_unique<platform::BeastHttpClient>());
        // The command queue already exists, so it has to be pointed at the new helper for its
        // commands to reach the loopback backend.
        rig_commands()->ConnectTo(helper);
        backend::LoginData* login = backend::LoginHandler::LoginData();
        // Token and address must equal those of the seeded account.
        login->Token = k_token;
        login->Email = k_email;
        // The client gets its own copy, so changes made during the match leave m_profile as it was
        // read.
        data::PlayerProgressController::Instance().SetProfileData(std::make_shared<data::ProfileData>(m_profile));

        backend::WebSocketWrapper& channel =
            modes::MatchmakingManager::UseWebSocketClient(std::make_unique<platform::WebSocketBeastClient>());
        channel.AttachTo(engine);
        // Added before the join, so that no message can come before there is a listener. Text that
        // does not parse is left out of the record.
        channel.OnReceived.Add([this](const std::string& text) {
            battle::PVPMessage message;
            if (!json::Read(text, message)) return;
            // Records arrival, not handling: the battle may still have the message queued.
            // Repeated messages are kept, so Count gives the number received.
            m_statuses.push_back(message.status);
            if (message.status == "Game Ready") {
                // As the lobby does.
                battle::MatchSetupData::Instance().SetNextMatchPVP(std::nullopt, message);
                if (message.Enemy) rivalId = message.Enemy->ID;
                m_ready = true;
            }
            if (message.status == "matchended") m_ended.push_back(message);
        });
        // Comes before the instance is fetched and the callback added, so the join starts from a
        // fresh manager and not from what an earlier test in this process left.
        modes::MatchmakingManager::ResetForTests();
        modes::MatchmakingManager& manager = modes::MatchmakingManager::Instance();
        // The channel is opened only once a rival is found. `pvp` is captured by value because the
        // callback can outlive this function's locals. The flag ends the polling below.
        manager.OnRivalFound.Add([this, pvp](const modes::MatchmakingResponse&) {
            m_rivalFound = true;
            modes::MatchmakingManager::WebSocketWrapper().Init(
                backend::WebSocketWrapper::ChannelAddress(pvp, k_email), k_token);
        });
        manager.JoinMatchmaking();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int frame = 0;
        while (!m_ready && std::chrono::steady_clock::now() < deadline) {
            // The lobby polls once a second.
            if (++frame % 30 == 0 && !m_rivalFound) manager.CheckStatus(false);
            // Each tick is a fixed sixtieth of a second while the deadline counts real time, so
            // thirty frames between polls are half a second of engine time. The short sleep leaves
            // the processor to the network and the server.
            engine.Tick(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(m_ready) << "no \"Game Ready\"";
    }
    backend::CommandManager* rig_commands() { return backend::CommandManager::Instance(); }

    // Turns what is on screen into facts that last. Without a battle it returns early and leaves
    // them unchanged.
    void Observe() {
        battle::GameController* controller = Controller();
        if (controller == nullptr) return;
        if (controller->m_continuePopup && controller->m_continuePopup->GetGameObject().ActiveInHierarchy()) {
            continueSeen = true;
        }
        engine::GameObject* notice = rig->Harness()->Find("CNT_Resync");
        const bool shown = notice != nullptr && notice->ActiveInHierarchy();
        // Counts appearances, not frames: a notice up for three frames in a row adds one, and one
        // that hides and comes back adds another.
        if (shown && !m_resyncWasShown) ++resyncShown;
        m_resyncWasShown = shown;
    }

    void SwapWhenOurs() {
        battle::GameController* controller = Controller();
        board::InputManager* input = rig->Harness()->FindObjectOfType<board::InputManager>();
        board::BoardController* boardView = rig->Harness()->FindObjectOfType<board::BoardController>();
        if (controller == nullptr || input == nullptr || boardView == nullptr || controller->GameEnd() ||
            controller->GetGameResolver() == nullptr) {
            return;
        }
        // All three must hold: the board takes input, nothing is moving, and the turn is the local
        // side's. Otherwise this frame is skipped and Play tries again after the next one, as it
        // does when no swap makes a line.
        if (!input->IsEnabled() || boardView->Moving() || controller->ActingSide() != battle::GroupType::Ally) return;
        // The first swap that lines up three, found by scanning the board.
        if (const auto swap = LineMakingSwap(controller->GetGameResolver()->GetBoardResolver())) {
            controller->SwapOrbsAlly(swap->first, swap->second);
        }
    }

    // Tries each pair of neighbours on a copy of the rules' board and answers the first whose
    // exchange makes a line, or nothing when there is none. Only element types are compared, so
    // the effect of special orbs plays no part.
    static std::optional<std::pair<board::Vector2Integer, board::Vector2Integer>> LineMakingSwap(
        const board::BoardResolver& rules) {
        constexpr int k_columns = board::BoardModel::k_columnCount;
        constexpr int k_rows = board::BoardModel::k_rowCount;
        // Plain numbers indexed by column, then row. Trial swaps happen here and never touch the
        // real board.
        std::array<std::array<int, k_rows>, k_columns> colour{};
        for (int x = 0; x < k_columns; ++x) {
            for (int y = 0; y < k_rows; ++y) colour[x][y] = static_cast<int>(rules.Board()[x][y].ElementType());
        }
        // Counts equal neighbours on both sides of a cell, starting from 1 for the cell itself. In
        // a row 2 2 2 5, the cell at x = 1 finds one on each side and gives 3. The count restarts
        // for the column, so two across and two up do not add up to a line.
        auto lineThrough = [&](int x, int y) {
            const int c = colour[x][y];
            int run = 1;
            for (int i = x - 1; i >= 0 && colour[i][y] == c; --i) ++run;
            for (int i = x + 1; i < k_columns && colour[i][y] == c; ++i) ++run;
            if (run >= 3) return true;
            run = 1;
            for (int j = y - 1; j >= 0 && colour[x][j] == c; --j) ++run;
            for (int j = y + 1; j < k_rows && colour[x][j] == c; ++j) ++run;
            return run >= 3;
        };
        for (int x = 0; x < k_columns; ++x) {
            for (int y = 0; y < k_rows; ++y) {
                // Looking only one column or one row ahead covers each pair once: (0,0) with (1,0)
                // is not tried again from (1,0).
                for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // Skips partners beyond the edge, and equal colours, whose exchange would
                    // change nothing.
                    if (nx >= k_columns || ny >= k_rows || colour[x][y] == colour[nx][ny]) continue;
                    std::swap(colour[x][y], colour[nx][ny]);
                    // Either of the two orbs may complete a line in its new place, so both cells
                    // are checked.
                    const bool line = lineThrough(x, y) || lineThrough(nx, ny);
                    // Undone before the result is used, so the next pair is tried on the board as
                    // it really stands.
                    std::swap(colour[x][y], colour[nx][ny]);
                    if (line) return std::pair{board::Vector2Integer{x, y}, board::Vector2Integer{nx, ny}};
                }
            }
        }
        return std::nullopt;
    }

    devbackend::TestBackend m_backend;
    data::ProfileData m_profile;
    std::vector<std::string> m_statuses;
    std::vector<battle::PVPMessage> m_ended;
    bool m_ready = false;
    bool m_rivalFound = false;
    bool m_resyncWasShown = false;
};

// The match started: "matchready" handled, the bar shown.
bool Started(BotRivalRig& run) {
    // The status alone shows only that the message arrived; the running timer shows that the
    // battle has acted on it.
    return run.Play([&] { return run.Count("matchready") > 0 && run.Controller() != nullptr &&
                                 run.rig->Harness()->FindObjectOfType<battle::TimeController>(true)->IsRunning(); },
                    std::chrono::seconds(30));
}

// The result screen after "GetLastPVPResult", closed: back in the lobby.
void CloseResultToLobby(BotRivalRig& run) {
    // A fatal failure here leaves only this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(run.Play([&] { return run.ResultShown(); }, std::chrono::seconds(30))) << run.State();
    run.Result()->Close();
    EXPECT_TRUE(run.Play([&] { return run.InLobby(); }, std::chrono::seconds(30)));
}

TEST(BotRivalMatch, PlayedToItsEndShowsTheResultWithoutContinueOrAddLootsAndClosesToTheLobby) {
    BotRivalRig run;
    ASSERT_TRUE(Started(run));
    ASSERT_TRUE(run.Play([&] { return !run.Ended().empty(); })) << testing::PrintToString(run.Statuses());
    ASSERT_NO_FATAL_FAILURE(CloseResultToLobby(run));
    // Asked only after the return to the lobby, so the result screen's time is covered as well as
    // the battle's.
    EXPECT_FALSE(run.continueSeen);
    EXPECT_FALSE(run.SawAddLoots());
}

TEST(BotRivalMatch, AnAlteredSnapshotShowsTheNoticeOnceAndTheMatchStillEnds) {
    BotRivalRig run;
    ASSERT_TRUE(Started(run));
    // The change is certain to make a difference: a Fire cell becomes Water and any other becomes
    // Fire. A snapshot without boards is left alone.
    ASSERT_TRUE(run.Backend().Pvp().AlterNextSnapshot(k_email, [](battle::GameSnapshot& snapshot) {
        if (snapshot.boardSnapshots.empty()) return;
        board::BoardInfo& cell = snapshot.boardSnapshots.back().board[0][0];
        cell.ElementType =
            cell.ElementType == board::ElementType::Fire ? board::ElementType::Water : board::ElementType::Fire;
    }));
    ASSERT_TRUE(run.Play([&] { return !run.Ended().empty(); })) << run.State();
    // The client takes the altered board; the server, which kept its own, puts it
    // right with its next snapshot behind the notice again.
    EXPECT_GE(run.resyncShown, 1);
    EXPECT_LE(run.resyncShown, 2);
    ASSERT_NO_FATAL_FAILURE(CloseResultToLobby(run));
}

TEST(BotRivalMatch, AnExpiredTurnGivesTimeOutThenStartNewTurn) {
    BotRivalRig run;
    ASSERT_TRUE(Started(run));
    // Without a local swap, the turn is left for the server's clock to end.
    run.m_autoSwap = false;
    // Refused while the server waits for this client's "turnfinished".
    ASSERT_TRUE(run.Play([&] { return run.Backend().Pvp().ExpireTurn(k_email); }, std::chrono::seconds(30)));
    // The second search begins at the first "timeout", so a "startnewturn" received earlier does
    // not count.
    auto startAfterTimeOut = [&] {
        const std::vector<std::string> statuses = run.Statuses();
        const auto timeout = std::find(statuses.begin(), statuses.end(), "timeout");
        return timeout != statuses.end() && std::find(timeout, statuses.end(), "startnewturn") != statuses.end();
    };
    ASSERT_TRUE(run.Play(startAfterTimeOut, std::chrono::seconds(30))) << run.State();
    // A condition that never holds makes this a plain wait of one second, hence the ignored
    // result. It gives the battle time to act on a message that has so far only been seen to
    // arrive.
    run.Play([] { return false; }, std::chrono::seconds(1));
    EXPECT_FALSE(run.Controller()->PvpTimeout());
    EXPECT_FALSE(run.Controller()->ClientTimeout());
}

// One way for a match to end early: `act` brings it about, and `localWins` says whom the server
// must then name.
struct EndRow {
    const char* name;
    std::function<void(BotRivalRig&)> act;
    bool localWins;
};

class BotRivalMatchEnd : public testing::TestWithParam<EndRow> {};

TEST_P(BotRivalMatchEnd, NamesTheWinnerInMatchEnded) {
    BotRivalRig run;
    ASSERT_TRUE(Started(run));
    run.m_autoSwap = false;
    GetParam().act(run);
    ASSERT_TRUE(run.Play([&] { return !run.Ended().empty(); }, std::chrono::seconds(30)))
        << testing::PrintToString(run.Statuses());
    // The two sides are named differently: the local player by address, the rival by the ID it had
    // in "Game Ready".
    EXPECT_EQ(run.Ended().front().currentPlayer, GetParam().localWins ? std::string(k_email) : run.rivalId);
    ASSERT_TRUE(run.Play([&] { return run.ResultShown(); }, std::chrono::seconds(30)));
    // The win part of the screen must be active exactly when the local side won, so the losing row
    // checks that it stays hidden.
    EXPECT_EQ(run.Result()->m_win->ActiveSelf(), GetParam().localWins);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BotRivalMatchEnd,
    testing::Values(EndRow{"Surrender",
                           [](BotRivalRig& run) {
                               // Inactive objects are searched too, so the settings need not be
                               // open to surrender.
                               auto* settings = run.rig->Harness()->FindObjectOfType<battle::CombatSettings>(true);
                               ASSERT_NE(settings, nullptr);
                               settings->OnSurrend();
                           },
                           false},
                    EndRow{"BotSideLostItsConnection",
                           [](BotRivalRig& run) { ASSERT_TRUE(run.Backend().Pvp().CloseBotChannel(k_email)); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BotRivalMatch, ItsOwnChannelClosedShowsTheNoticeAndReturnsToTheLobby) {
    BotRivalRig run;
    ASSERT_TRUE(Started(run));
    run.m_autoSwap = false;
    // The backend closes the channel, so the client learns of the loss from its connection and not
    // from a message.
    ASSERT_TRUE(run.Backend().Pvp().CloseChannel(k_email));
    ASSERT_TRUE(run.Play([&] { return run.Controller()->ConnectionLost(); }, std::chrono::seconds(30)));
    engine::GameObject* notice = run.rig->Harness()->Find("ConnectionLostPopup");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->ActiveSelf());
    auto* popup = notice->GetComponentInChildren<shell::GenericNotificationPopup>(true);
    // Calls the popup's accept handler directly, in place of a press on its button.
    popup->AcceptListener();
    EXPECT_TRUE(run.Play([&] { return run.InLobby(); }, std::chrono::seconds(30)));
    // No "matchended" came, so the way back to the lobby was the notice and not the result screen.
    EXPECT_TRUE(run.Ended().empty());
}

}  // namespace
}  // namespace pvpbattle_test
