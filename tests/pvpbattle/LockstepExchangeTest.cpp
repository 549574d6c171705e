// The battle's side of the lockstep exchange, against a scripted server: turn ends,
// resynchronisation, time-outs, the bar after the background, what is dropped, the
// lost channel and the end of the match.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/Bot.h"
#include "battle/view/CombatManager.h"
#include "battle/view/ContinuePopup.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/PVPCombatManager.h"
#include "battle/view/TurnManager.h"
#include "engine/Engine.h"
#include "logging/Logger.h"
#include "modes/EndPVP.h"
#include "pvpbattle/ScriptedChannelRig.h"
#include "shell/GenericNotificationPopup.h"
#include "shell/ManageScenes.h"

namespace pvpbattle_test {
namespace {

using battle::GroupType;
using battle::PVPClientMessage;

std::size_t SentCount(battle::GameController& controller, const std::string& action) {
    return static_cast<std::size_t>(std::count_if(
        controller.SentMessages().begin(), controller.SentMessages().end(),
        [&](const std::string& text) { return text.find("\"action\":\"" + action + "\"") != std::string::npos; }));
}

bool Logged(const logging::ScopedLogCapture& log, const std::string& part) {
    const std::vector<std::string> texts = log.Texts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

engine::GameObject* ResyncNotice(ScriptedChannelRig& pvp) { return pvp.rig->Object("Canvas/CNT_Resync"); }

TEST(LockstepExchange, AServerTimeOutSendsTurnFinishedAtOnceAndEveryThreeSecondsUntilStartNewTurn) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    EXPECT_EQ(pvp.rig->controller->ActingSide(), GroupType::Ally);

    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    EXPECT_FALSE(pvp.Controller().PvpTimeout());
    EXPECT_EQ(pvp.Rules().GetTurnResolver().CurrentGroupType(), GroupType::Enemy);
    EXPECT_EQ(pvp.LocalLast().turnSnapshot.currentPlayer, GroupType::Enemy);
    EXPECT_FALSE(pvp.rig->input->IsEnabled());
    EXPECT_EQ(SentCount(pvp.Controller(), "turnfinished"), 1u);
    pvp.rig->RunFor(2.9);
    EXPECT_EQ(SentCount(pvp.Controller(), "turnfinished"), 1u);
    pvp.rig->RunFor(0.2);
    EXPECT_EQ(SentCount(pvp.Controller(), "turnfinished"), 2u);
    pvp.rig->RunFor(3.0);
    EXPECT_EQ(SentCount(pvp.Controller(), "turnfinished"), 3u);
    EXPECT_TRUE(pvp.WaitNetwork([&] { return pvp.CountReceived("turnfinished") == 3; }));

    // The server agrees: the stored turn applies, with no notice.
    pvp.Send(ScriptedChannelRig::Message("startnewturn", "", pvp.LocalLast()));
    bool noticeShown = false;
    EXPECT_TRUE(pvp.WaitNetwork([&] {
        noticeShown = noticeShown || ResyncNotice(pvp)->ActiveSelf();
        return pvp.Controller().LastPVPMessage() == nullptr && pvp.rig->controller->ActingSide() == GroupType::Enemy;
    }));
    pvp.Frames(2);
    EXPECT_FALSE(noticeShown);
    pvp.rig->RunFor(6.0);
    EXPECT_EQ(SentCount(pvp.Controller(), "turnfinished"), 3u);
    EXPECT_FALSE(pvp.rig->input->IsEnabled());
    EXPECT_TRUE(pvp.Timer().IsRunning());
}

TEST(LockstepExchange, ADifferingSnapshotShowsTheNoticeForOneFrameThenTheServersStateStands) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    ASSERT_EQ(pvp.Rules().GetTurnResolver().CurrentGroupType(), GroupType::Enemy);

    // The server still gives the turn to the local player, on another board, with
    // a wounded rival and further on in the fixed sequence.
    battle::GameSnapshot server = pvp.LocalLast();
    ASSERT_FALSE(server.boardSnapshots.empty());
    board::BoardInfo& cell = server.boardSnapshots.back().board[3][2];
    cell.ElementType = cell.ElementType == board::ElementType::Shadow ? board::ElementType::Light
                                                                      : board::ElementType::Shadow;
    server.turnSnapshot.currentPlayer = GroupType::Ally;
    server.combatSnapshot.actualPlayerGroup = GroupType::Ally;
    server.combatSnapshot.player2Aliens->gameAliens[0].alienModel.CurrentEnergy -= 5;
    server.tavinCnt += 7;
    const board::ElementType serverCell = cell.ElementType;
    const std::int32_t serverLife = server.combatSnapshot.player2Aliens->gameAliens[0].alienModel.CurrentEnergy;

    const std::size_t before = pvp.m_delivered;
    pvp.Send(ScriptedChannelRig::Message("startnewturn", "", server));
    ASSERT_TRUE(pvp.WaitNetwork([&] { return pvp.m_delivered > before; }));
    EXPECT_TRUE(ResyncNotice(pvp)->ActiveSelf());
    pvp.Frames(1);
    EXPECT_FALSE(ResyncNotice(pvp)->ActiveSelf());

    EXPECT_EQ(pvp.Rules().GetBoardResolver().Board()[3][2].ElementType(), serverCell);
    EXPECT_EQ(pvp.rig->boardView->Board()[3][2]->GetElementType(), serverCell);
    EXPECT_EQ(pvp.LocalLast().combatSnapshot.player2Aliens->gameAliens[0].alienModel.CurrentEnergy, serverLife);
    EXPECT_EQ(pvp.Rules().GetTurnResolver().CurrentGroupType(), GroupType::Ally);
    EXPECT_EQ(pvp.rig->controller->ActingSide(), GroupType::Ally);
    EXPECT_EQ(pvp.Rules().GetTavin().Cnt(), server.tavinCnt);
    pvp.Frames(2);
    EXPECT_TRUE(pvp.rig->input->IsEnabled());

    // The next move charges the side the server gave the turn to.
    const std::size_t history = pvp.Rules().GetSnapshotManager().GameSnapshots().size();
    const auto [from, to] = pvp.rig->AnyValidSwap();
    pvp.Controller().SwapOrbsAlly(from, to);
    ASSERT_TRUE(pvp.WaitNetwork([&] { return pvp.CountReceived("move") == 1; }));
    pvp.rig->RunFor(3.0);
    const auto& entries = pvp.Rules().GetSnapshotManager().GameSnapshots();
    ASSERT_GT(entries.size(), history);
    std::size_t charged = 0;
    for (std::size_t i = history; i < entries.size(); ++i) {
        for (const battle::CollectOrbsStep& step : entries[i]->combatSnapshot.AliensMagicAfterOrbsCollect) {
            for (const battle::AlienSnapshot& alien : step.aliens) {
                EXPECT_EQ(alien.alienModel.GroupType, GroupType::Ally) << alien.alienModel.Name;
                ++charged;
            }
        }
    }
    EXPECT_GT(charged, 0u);
}

TEST(LockstepExchange, ALocalTimeOutCoversTheBoardUntilTheServersTimeOutEndsTheTurn) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    battle::TurnManager& turns = *pvp.rig->Harness()->FindObjectOfType<battle::TurnManager>(true);
    pvp.Timer().TimeLeft = 0.05f;
    pvp.rig->RunFor(0.2);
    EXPECT_TRUE(pvp.Controller().ClientTimeout());
    EXPECT_FALSE(pvp.rig->input->IsEnabled());
    EXPECT_TRUE(turns.m_TurnPanel->ActiveSelf());
    // The turn is the server's to end: nothing is sent and the rules keep the turn.
    pvp.rig->RunFor(2.0);
    EXPECT_EQ(SentCount(pvp.Controller(), "turnfinished"), 0u);
    EXPECT_EQ(pvp.Rules().GetTurnResolver().CurrentGroupType(), GroupType::Ally);
    EXPECT_TRUE(turns.m_TurnPanel->ActiveSelf());

    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    EXPECT_EQ(pvp.Rules().GetTurnResolver().CurrentGroupType(), GroupType::Enemy);
    EXPECT_EQ(SentCount(pvp.Controller(), "turnfinished"), 1u);
    EXPECT_TRUE(pvp.Controller().ClientTimeout());
    pvp.Deliver(ScriptedChannelRig::Message("startnewturn", "", pvp.LocalLast()));
    EXPECT_FALSE(pvp.Controller().ClientTimeout());
    // Full at the reset, one frame ago.
    EXPECT_NEAR(pvp.Timer().TimeLeft, pvp.Timer().MaxTimer(), 0.05f);
}

TEST(LockstepExchange, AMatchReadyBeforeInitHasEndedIsHandledOnceItHas) {
    ScriptedChannelRig pvp;
    ASSERT_FALSE(pvp.rig->loader->Started());
    pvp.Controller().PVPSyncMessage(json::Write(ScriptedChannelRig::Message("matchready")));
    EXPECT_FALSE(pvp.Timer().IsRunning());
    ASSERT_TRUE(pvp.rig->Start());
    EXPECT_TRUE(pvp.WaitNetwork([&] { return pvp.Timer().IsRunning(); }));
    EXPECT_TRUE(pvp.rig->Object("Canvas/TimerBar")->ActiveSelf());
}

struct FirstMoverRow {
    const char* name;
    bool rivalFirst;
};

class LockstepFirstMover : public testing::TestWithParam<FirstMoverRow> {};

// A move made before the server has started the match would be refused there and
// played here, and the two boards would part.
TEST_P(LockstepFirstMover, InputStaysOffUntilMatchReadyAndThenOpensOnlyForTheLocalFirstMover) {
    MatchSpec spec = ScriptedChannelRig::Spec();
    spec.rivalFirst = GetParam().rivalFirst;
    ScriptedChannelRig pvp(spec);
    ASSERT_TRUE(pvp.rig->Start());
    pvp.Frames(5);
    EXPECT_FALSE(pvp.rig->input->IsEnabled());
    pvp.Deliver(ScriptedChannelRig::Message("matchready"));
    pvp.Frames(2);
    EXPECT_EQ(pvp.rig->controller->ActingSide(), GetParam().rivalFirst ? GroupType::Enemy : GroupType::Ally);
    EXPECT_EQ(pvp.rig->input->IsEnabled(), !GetParam().rivalFirst);
}

INSTANTIATE_TEST_SUITE_P(FirstMovers, LockstepFirstMover,
                         testing::Values(FirstMoverRow{"LocalFirst", false}, FirstMoverRow{"RivalFirst", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Peer input that is dropped --------------------------------------------------------------------

struct DropRow {
    const char* name;
    std::function<std::string(ScriptedChannelRig&)> text;
};

battle::PVPMessage RivalMove(board::Vector2Integer a, board::Vector2Integer b, int focused) {
    return ScriptedChannelRig::Message("move", k_rivalId, std::nullopt, PVPClientMessage::Move(a, b, focused));
}

class LockstepDrops : public testing::TestWithParam<DropRow> {};

TEST_P(LockstepDrops, AreLoggedAndLeaveTheMatchAsItWas) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    const std::string before = json::Write(pvp.LocalLast());
    const GroupType acting = pvp.rig->controller->ActingSide();
    logging::ScopedLogCapture log;
    pvp.DeliverText(GetParam().text(pvp));
    pvp.Frames(3);
    EXPECT_TRUE(Logged(log, "PvP message dropped")) << testing::PrintToString(log.Texts());
    EXPECT_EQ(pvp.Controller().LastPVPMessage(), nullptr);
    EXPECT_EQ(pvp.Controller().QueuedPVPMessages(), 0u);
    EXPECT_FALSE(pvp.rig->boardView->Moving());
    EXPECT_EQ(json::Write(pvp.LocalLast()), before);
    EXPECT_EQ(pvp.rig->controller->ActingSide(), acting);
    EXPECT_TRUE(pvp.Timer().IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, LockstepDrops,
    testing::Values(
        DropRow{"Unreadable", [](ScriptedChannelRig&) { return std::string(R"({"status":"move","action":)"); }},
        DropRow{"CellsApart", [](ScriptedChannelRig&) { return json::Write(RivalMove({0, 0}, {2, 0}, -1)); }},
        DropRow{"OffTheBoard", [](ScriptedChannelRig&) { return json::Write(RivalMove({7, 0}, {6, 0}, -1)); }},
        DropRow{"TargetOutsideTheRow",
                [](ScriptedChannelRig& pvp) {
                    const auto [a, b] = pvp.rig->AnyValidSwap();
                    return json::Write(RivalMove(a, b, 3));
                }},
        DropRow{"NegativeTarget",
                [](ScriptedChannelRig& pvp) {
                    const auto [a, b] = pvp.rig->AnyValidSwap();
                    return json::Write(RivalMove(a, b, -2));
                }},
        DropRow{"UltimateOutsideTheRow",
                [](ScriptedChannelRig&) {
                    return json::Write(ScriptedChannelRig::Message("ultimate", k_rivalId, std::nullopt,
                                                                   PVPClientMessage::Ultimate(2, -1)));
                }}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadSnapshotRow {
    const char* name;
    std::function<void(battle::GameSnapshot&)> change;
    const char* logged;
};

class LockstepBadSnapshot : public testing::TestWithParam<BadSnapshotRow> {};

// The turn still starts, on the local state; the next "startnewturn" resynchronises.
TEST_P(LockstepBadSnapshot, AtStartNewTurnGoesOnWithTheLocalState) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    const std::string local = json::Write(pvp.LocalLast());
    battle::GameSnapshot server = pvp.LocalLast();
    server.turnSnapshot.currentPlayer = GroupType::Ally;
    GetParam().change(server);
    logging::ScopedLogCapture log;
    pvp.Deliver(ScriptedChannelRig::Message("startnewturn", "", server));
    pvp.Frames(3);
    EXPECT_TRUE(Logged(log, GetParam().logged)) << testing::PrintToString(log.Texts());
    EXPECT_EQ(json::Write(pvp.LocalLast()), local);
    EXPECT_EQ(pvp.rig->controller->ActingSide(), GroupType::Enemy);
    EXPECT_FALSE(ResyncNotice(pvp)->ActiveSelf());
    EXPECT_EQ(pvp.Controller().LastPVPMessage(), nullptr);
    pvp.rig->RunFor(3.5);
    EXPECT_EQ(SentCount(pvp.Controller(), "turnfinished"), 1u) << "stopped by the startnewturn";
}

INSTANTIATE_TEST_SUITE_P(
    Snapshots, LockstepBadSnapshot,
    testing::Values(BadSnapshotRow{"RefusedByTheRules", [](battle::GameSnapshot& s) { s.tavinCnt = 100000; },
                                   "the snapshot was refused"},
                    BadSnapshotRow{"SquadLargerThanTheRow",
                                   [](battle::GameSnapshot& s) {
                                       s.combatSnapshot.player2Aliens->gameAliens.push_back(
                                           s.combatSnapshot.player2Aliens->gameAliens.front());
                                   },
                                   "does not fit the rows"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The bar after the background -----------------------------------------------------------------------

struct BackgroundRow {
    const char* name;
    float leftBefore;  // of a turn
    float leftAfter;
    bool stillOwed;
};

class LockstepBackground : public testing::TestWithParam<BackgroundRow> {};

TEST_P(LockstepBackground, TakesOffOnlyThePartOfATurnSpentAway) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    engine::TestHarness& harness = pvp.rig->Harness();
    const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(BattleFlowRig::k_nowSeconds));
    harness.SetWallClock(start);
    battle::TimeController& timer = pvp.Timer();
    timer.PauseTimer(true);  // the bar stands still while the frames deliver the notices
    const float perTurn = timer.MaxTimer();
    timer.TimeLeft = GetParam().leftBefore * perTurn;
    harness.GetEngine().NotifyApplicationPause(true);
    harness.Step(0.f);
    harness.SetWallClock(start + std::chrono::milliseconds(static_cast<long>(2500.f * perTurn)));
    harness.GetEngine().NotifyApplicationFocus(true);
    harness.Step(0.f);
    EXPECT_NEAR(timer.TimeLeft / perTurn, GetParam().leftAfter, 1e-4f);
    EXPECT_EQ(pvp.Controller().HasToReSyncTimeBar(), GetParam().stillOwed);
}

INSTANTIATE_TEST_SUITE_P(Bars, LockstepBackground,
                         testing::Values(BackgroundRow{"EightyPercentLeft", 0.8f, 0.3f, false},
                                         BackgroundRow{"FortyPercentLeft", 0.4f, 0.4f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The lost channel and the end -------------------------------------------------------------------------

struct CloseRow {
    const char* name;
    bool matchEndedFirst;
    bool replacedByInit;
    bool lost;
};

class LockstepChannelClosed : public testing::TestWithParam<CloseRow> {};

TEST_P(LockstepChannelClosed, BeforeTheEndStopsTheBattleBehindTheNotice) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    // A replay runs, so the end waits in the queue.
    if (GetParam().matchEndedFirst) {
        pvp.Timer().PauseTimer(false);
        pvp.Deliver(ScriptedChannelRig::Message("matchended", k_rivalId));
        ASSERT_EQ(pvp.Controller().QueuedPVPMessages(), 1u);
    }
    backend::WebSocketWrapper& channel = modes::MatchmakingManager::WebSocketWrapper();
    bool closed = false;
    channel.OnClosed.Add([&](int, const std::string&) { closed = true; });
    if (GetParam().replacedByInit) {
        channel.Init(pvp.ChannelAddress(), "token");
    } else {
        channel.Close();
    }
    ASSERT_TRUE(pvp.WaitNetwork([&] { return closed; }));
    pvp.Frames(2);
    engine::GameObject* notice = pvp.rig->Object("ConnectionLostPopup");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->ActiveSelf(), GetParam().lost);
    EXPECT_EQ(pvp.Controller().ConnectionLost(), GetParam().lost);
    if (!GetParam().lost) return;
    const std::size_t sent = SentCount(pvp.Controller(), "turnfinished");
    pvp.rig->RunFor(6.5);
    EXPECT_EQ(SentCount(pvp.Controller(), "turnfinished"), sent);
    EXPECT_FALSE(pvp.Timer().IsRunning());
    EXPECT_FALSE(pvp.rig->input->IsEnabled());
    auto* popup = notice->GetComponentInChildren<shell::GenericNotificationPopup>(true);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->m_bodyTxt->Text().find("lost"), std::string::npos) << popup->m_bodyTxt->Text();
    popup->AcceptListener();
    EXPECT_TRUE(pvp.rig->Harness().RunUntil([] { return shell::ManageScenes::IsSceneActived("Battle"); }, 10.0));
}

INSTANTIATE_TEST_SUITE_P(Closes, LockstepChannelClosed,
                         testing::Values(CloseRow{"Lost", false, false, true},
                                         CloseRow{"AfterMatchEndedArrived", true, false, false},
                                         CloseRow{"ReplacedByInit", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rival's move comes in the same frame as a repairing "startnewturn", while the
// timer runs: it belongs to the new turn and is replayed on the server's board, not
// started on the old one and cut off by the repair.
TEST(LockstepExchange, ARivalMoveArrivingWithARepairIsReplayedOnTheServersBoard) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    ASSERT_EQ(pvp.Rules().GetTurnResolver().CurrentGroupType(), GroupType::Enemy);
    ASSERT_TRUE(pvp.WaitNetwork([&] { return pvp.Timer().IsRunning(); }));

    const auto [from, to] = pvp.rig->AnyValidSwap();
    // One cell changed far from the swap, so the swap stays valid on the server's board.
    battle::GameSnapshot server = pvp.LocalLast();
    ASSERT_FALSE(server.boardSnapshots.empty());
    const int farX = from.x < board::BoardModel::k_columnCount / 2 ? board::BoardModel::k_columnCount - 1 : 0;
    const int farY = from.y < board::BoardModel::k_rowCount / 2 ? board::BoardModel::k_rowCount - 1 : 0;
    board::BoardInfo& cell = server.boardSnapshots.back().board[farX][farY];
    cell.ElementType = cell.ElementType == board::ElementType::Shadow ? board::ElementType::Light
                                                                      : board::ElementType::Shadow;
    const auto serverBoard = server.boardSnapshots.back().board;

    logging::ScopedLogCapture log;
    const std::size_t before = pvp.m_delivered;
    pvp.Send(ScriptedChannelRig::Message("startnewturn", "", server));
    ASSERT_TRUE(pvp.WaitNetwork([&] { return pvp.m_delivered > before; }));
    ASSERT_TRUE(ResyncNotice(pvp)->ActiveSelf());
    PVPClientMessage move;
    move.action = "move";
    move.orb1 = from;
    move.orb2 = to;
    move.focused = 0;
    pvp.Controller().PVPSyncMessage(json::Write(ScriptedChannelRig::Message("move", k_rivalId, std::nullopt, move)));
    pvp.rig->RunFor(1.0);
    EXPECT_TRUE(pvp.rig->Harness().RunUntil([&] { return !pvp.rig->boardView->Moving(); }, 20.0));

    EXPECT_FALSE(Logged(log, "the move still playing is dropped"));
    EXPECT_EQ(pvp.Controller().QueuedPVPMessages(), 0u);
    EXPECT_FALSE(pvp.rig->boardView->Moving());
    // The server's board with the rival's swap resolved on it.
    const auto& rules = pvp.Rules().GetBoardResolver().Board();
    bool swapped = false;
    for (int x = 0; x < board::BoardModel::k_columnCount; ++x) {
        for (int y = 0; y < board::BoardModel::k_rowCount; ++y) {
            swapped = swapped || rules[x][y].ElementType() != serverBoard[x][y].ElementType;
            EXPECT_EQ(pvp.rig->boardView->Board()[x][y]->GetElementType(), rules[x][y].ElementType()) << x << "," << y;
        }
    }
    EXPECT_TRUE(swapped);
}

// The local turn ended by the server's clock and the rival's turn started, as agreed.
// Every rival creature dies on screen while the rules keep them alive.
void KillTheRivalsOnScreenOnly(ScriptedChannelRig& pvp) {
    battle::GameAlienGroup* rivals = pvp.rig->Combat().EnemyAliens();
    ASSERT_NE(rivals, nullptr);
    for (const auto& entry : rivals->AllAliens()) {
        battle::GameAlienController* creature = entry.Get();
        ASSERT_NE(creature, nullptr);
        creature->ReceiveDamage(creature->GetAlienModel().TotalEnergy, board::ElementType::Fire, creature->AlienType(),
                                false, false);
    }
    ASSERT_TRUE(rivals->IsAllGroupDead());
}

// The server gives the turn back to the local player, its rival alive, and the client
// repairs itself from that state.
void RepairWithTheTurnBackToTheLocalPlayer(ScriptedChannelRig& pvp) {
    battle::GameSnapshot server = pvp.LocalLast();
    server.turnSnapshot.currentPlayer = GroupType::Ally;
    server.combatSnapshot.actualPlayerGroup = GroupType::Ally;
    pvp.Send(ScriptedChannelRig::Message("startnewturn", "", server));
    ASSERT_TRUE(pvp.WaitNetwork([&] {
        return pvp.Rules().GetTurnResolver().CurrentGroupType() == GroupType::Ally && !ResyncNotice(pvp)->ActiveSelf();
    }));
}

void HandTheTurnToTheRival(ScriptedChannelRig& pvp) {
    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    ASSERT_EQ(pvp.Rules().GetTurnResolver().CurrentGroupType(), GroupType::Enemy);
    pvp.Send(ScriptedChannelRig::Message("startnewturn", k_rivalId, pvp.LocalLast()));
    ASSERT_TRUE(pvp.WaitNetwork([&] {
        return pvp.Controller().LastPVPMessage() == nullptr && pvp.Controller().ActingSide() == GroupType::Enemy;
    }));
}

// The rival's best swap on the rules' board as it stands.
PVPClientMessage RivalSwap(ScriptedChannelRig& pvp) {
    battle::CombatResolver& combat = pvp.Rules().GetCombatResolver();
    battle::Bot bot(pvp.Rules().GetBoardResolver(), combat.GetPlayer(GroupType::Enemy),
                    combat.GetPlayer(GroupType::Ally), battle::BotBehaviour::Behaviour2);
    const std::optional<battle::Bot::Action> action = bot.getAction();
    EXPECT_TRUE(action && action->first == battle::BotAction::Movement && action->second.size() >= 2);
    if (!action || action->second.size() < 2) return {};
    return PVPClientMessage::Move(action->second[0], action->second[1], -1);
}

// While the board still plays a rival move, the rival's next one waits in the queue with
// the clock stopped, rather than being taken at once and held by the board.
void ExpectTheNextRivalMoveToWaitInTheQueue(ScriptedChannelRig& pvp) {
    pvp.Deliver(ScriptedChannelRig::Message("move", k_rivalId, std::nullopt, RivalSwap(pvp)));
    ASSERT_TRUE(pvp.rig->boardView->Playing());
    EXPECT_EQ(pvp.Controller().QueuedPVPMessages(), 1u);
    EXPECT_EQ(pvp.rig->boardView->HeldMoveCount(), 0u);
    EXPECT_FALSE(pvp.Timer().IsRunning());
}

// Runs until every queued move has been taken and the board is at rest, then a little
// longer for the attacks after it.
void PlayOutTheQueue(ScriptedChannelRig& pvp) {
    ASSERT_TRUE(pvp.rig->Harness().RunUntil(
        [&] { return pvp.Controller().QueuedPVPMessages() == 0 && !pvp.rig->boardView->Playing(); }, 120.0));
    pvp.rig->RunFor(10.0);
}

// Each creature's energy on screen is the rules' energy; answers how many creatures the
// rules have hurt, so that a caller can tell the check was not empty.
int ExpectRowsShowTheRules(ScriptedChannelRig& pvp) {
    int hurt = 0;
    for (const GroupType side : {GroupType::Ally, GroupType::Enemy}) {
        const battle::GameAlienGroup* row =
            side == GroupType::Ally ? pvp.rig->Combat().AllyAliens() : pvp.rig->Combat().EnemyAliens();
        if (row == nullptr) {
            ADD_FAILURE() << "no row on screen";
            continue;
        }
        for (const battle::GameAlienResolver* alien : pvp.Rules().GetCombatResolver().GetPlayer(side).Squad()) {
            const battle::GameAlienModel& rules = alien->GetGameAlienModel();
            const battle::GameAlienController* shown = row->GetAlienAtPosition(alien->squadPosition);
            if (shown == nullptr) {
                ADD_FAILURE() << "no " << rules.Name << " on screen";
                continue;
            }
            EXPECT_EQ(shown->GetAlienModel().CurrentEnergy, rules.CurrentEnergy) << rules.Name;
            EXPECT_EQ(shown->IsAlive(), rules.Alive) << rules.Name;
            hurt += rules.CurrentEnergy < rules.TotalEnergy ? 1 : 0;
        }
    }
    return hurt;
}

// The rival's second swap comes while its first is still on the board: it is replayed
// as soon as the board is at rest, while the first swap's attack is still to be shown.
// Each attack is shown once, the first swap's from the first swap's record; shown from
// the latest record, a lone creature of the row would die on screen and not in the rules.
TEST(LockstepExchange, RivalSwapsReplayedBackToBackHurtTheRowsOnScreenAsInTheRules) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    ASSERT_NO_FATAL_FAILURE(HandTheTurnToTheRival(pvp));

    pvp.Deliver(ScriptedChannelRig::Message("move", k_rivalId, std::nullopt, RivalSwap(pvp)));
    ASSERT_TRUE(pvp.rig->boardView->Moving());
    pvp.Deliver(ScriptedChannelRig::Message("move", k_rivalId, std::nullopt, RivalSwap(pvp)));
    EXPECT_EQ(pvp.Controller().QueuedPVPMessages(), 1u);
    ASSERT_NO_FATAL_FAILURE(PlayOutTheQueue(pvp));
    EXPECT_GT(ExpectRowsShowTheRules(pvp), 0);
}

// The server's clock ends the turn while a local move's confirmation is still to be
// taken (its board still plays). The turn's end is told to the server only once the local
// rules have timed out too: told before, the server's new turn could come first and find
// the local turn still going.
TEST(LockstepExchange, AServerTimeOutDuringALocalMoveIsToldOnceTheLocalRulesHaveTimedOut) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    const auto [from, to] = pvp.rig->AnyValidSwap();
    pvp.Controller().SwapOrbsAlly(from, to);
    ASSERT_TRUE(pvp.WaitNetwork([&] { return pvp.CountReceived("move") == 1; }));
    logging::ScopedLogCapture log;
    pvp.Deliver(ScriptedChannelRig::Message("move", k_localId, pvp.LocalLast(), PVPClientMessage::Move(from, to, -1)));
    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    ASSERT_TRUE(pvp.rig->boardView->Moving());

    std::optional<GroupType> sideWhenTold;
    ASSERT_TRUE(pvp.rig->Harness().RunUntil(
        [&] {
            if (SentCount(pvp.Controller(), "turnfinished") == 0) return false;
            sideWhenTold = pvp.Rules().GetTurnResolver().CurrentGroupType();
            return true;
        },
        60.0));
    ASSERT_TRUE(sideWhenTold);
    EXPECT_EQ(*sideWhenTold, GroupType::Enemy) << "the local rules had not timed out yet";
    EXPECT_FALSE(Logged(log, "differs from the local one")) << testing::PrintToString(log.Texts());
}

// A repair at a new turn rebuilds the creature rows from the server's snapshot and starts
// the turn's clock: a death the screen had counted that the rules never had does not keep
// the board closed, and a clock held by a local move whose confirmation never came runs.
TEST(LockstepExchange, ARepairingNewTurnOpensTheBoardAndRunsTheClockWhateverTheScreenHeld) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    ASSERT_EQ(pvp.Rules().GetTurnResolver().CurrentGroupType(), GroupType::Enemy);
    ASSERT_NO_FATAL_FAILURE(KillTheRivalsOnScreenOnly(pvp));
    pvp.Timer().PauseTimer(false);
    pvp.rig->RunFor(5.0);

    ASSERT_NO_FATAL_FAILURE(RepairWithTheTurnBackToTheLocalPlayer(pvp));
    pvp.Frames(2);
    EXPECT_EQ(pvp.Controller().ActingSide(), GroupType::Ally);
    EXPECT_FALSE(pvp.rig->Combat().EnemyAliens()->IsAllGroupDead());
    EXPECT_TRUE(pvp.rig->input->IsEnabled());
    EXPECT_TRUE(pvp.Timer().IsRunning());
}

// The screen's own verdict, drawn from its health bars and not from the rules: a
// celebration starts, then the match counts as decided on screen.
struct FalseDeathRow {
    const char* name;
    // How far into the celebration the repair comes, in celebrations.
    float celebrationsBeforeRepair;
};

class LockstepFalseDeath : public testing::TestWithParam<FalseDeathRow> {};

// A repair rebuilds the rows from the server's snapshot, so whatever the screen had
// concluded from its own rows goes with them: the server's end of the match waits for
// the replay of the local move as at any other time, not handled as if the rules had
// decided the match.
TEST_P(LockstepFalseDeath, ARepairForgetsTheEndTheScreenDrewFromItsOwnRows) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    ASSERT_EQ(pvp.Rules().GetTurnResolver().CurrentGroupType(), GroupType::Enemy);
    ASSERT_NO_FATAL_FAILURE(KillTheRivalsOnScreenOnly(pvp));
    ASSERT_FALSE(pvp.Rules().GameFinished());
    pvp.Timer().PauseTimer(false);
    pvp.rig->RunFor(battle::PVPCombatManager::k_celebrationSeconds * GetParam().celebrationsBeforeRepair);

    ASSERT_NO_FATAL_FAILURE(RepairWithTheTurnBackToTheLocalPlayer(pvp));
    // Past the end of any celebration begun before the repair.
    pvp.rig->RunFor(battle::PVPCombatManager::k_celebrationSeconds * 2.f);
    ASSERT_TRUE(pvp.rig->input->IsEnabled());

    const auto [from, to] = pvp.rig->AnyValidSwap();
    pvp.Controller().SwapOrbsAlly(from, to);
    ASSERT_TRUE(pvp.rig->boardView->Moving());
    pvp.Deliver(ScriptedChannelRig::Message("matchended", k_rivalId));
    EXPECT_EQ(pvp.Controller().QueuedPVPMessages(), 1u);
    EXPECT_FALSE(pvp.Controller().GameEnd());
    EXPECT_TRUE(pvp.rig->boardView->Moving());
}

INSTANTIATE_TEST_SUITE_P(Repairs, LockstepFalseDeath,
                         testing::Values(FalseDeathRow{"AfterTheCelebration", 2.5f},
                                         FalseDeathRow{"DuringTheCelebration", 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A double tap plays without the board ever counting as moving. The rival's double tap
// holds the turn clock and the rival's next move as a swap does, until the board is at
// rest: consumed at once, its confirmation would run the clock while it plays and start
// the next move behind it.
TEST(LockstepExchange, TheRivalsDoubleTapHoldsTheClockAndItsNextMoveUntilTheBoardIsAtRest) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    pvp.Deliver(ScriptedChannelRig::Message("timeout", k_localId));
    ASSERT_EQ(pvp.Rules().GetTurnResolver().CurrentGroupType(), GroupType::Enemy);

    // The server's board holds a special: the rival's turn starts from it.
    const board::Vector2Integer special{3, 3};
    battle::GameSnapshot server = pvp.LocalLast();
    ASSERT_FALSE(server.boardSnapshots.empty());
    server.boardSnapshots.back().board[special.x][special.y].OrbType = board::OrbType::SpecialCross;
    pvp.Send(ScriptedChannelRig::Message("startnewturn", k_rivalId, server));
    ASSERT_TRUE(pvp.WaitNetwork([&] {
        return pvp.Controller().LastPVPMessage() == nullptr && pvp.Controller().ActingSide() == GroupType::Enemy &&
               !ResyncNotice(pvp)->ActiveSelf();
    }));
    pvp.Frames(2);
    ASSERT_NE(pvp.rig->boardView->Board()[special.x][special.y]->Special(), nullptr);
    ASSERT_TRUE(pvp.Timer().IsRunning());

    pvp.Deliver(ScriptedChannelRig::Message("move", k_rivalId, std::nullopt, PVPClientMessage::DoubleTap(special, 0)));
    ASSERT_TRUE(pvp.rig->boardView->Playing());
    ASSERT_FALSE(pvp.rig->boardView->Moving());
    EXPECT_FALSE(pvp.Timer().IsRunning());
    ASSERT_NO_FATAL_FAILURE(ExpectTheNextRivalMoveToWaitInTheQueue(pvp));

    ASSERT_NO_FATAL_FAILURE(PlayOutTheQueue(pvp));
    EXPECT_GT(ExpectRowsShowTheRules(pvp), 0);
}

// The board stays still while the rival's ultimate plays: the ultimate holds the turn
// clock and the rival's swap behind it all the same. That swap, replayed as the ultimate
// ends, holds them in turn until the board is at rest, as any replayed swap does: with the
// clock run as the ultimate's end is taken, the next move would be consumed at once and
// held by the board behind the swap.
TEST(LockstepExchange, TheRivalsSwapQueuedBehindItsUltimateHoldsTheClockAndItsNextMove) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    ASSERT_NO_FATAL_FAILURE(HandTheTurnToTheRival(pvp));
    ASSERT_TRUE(pvp.Timer().IsRunning());

    // Taken before the charge: a charged bot would rather play the ultimate.
    const PVPClientMessage swap = RivalSwap(pvp);
    battle::GameAlienController* caster = pvp.rig->Combat().EnemyAliens()->AllAliens()[0].Get();
    ASSERT_NE(caster, nullptr);
    caster->FillUltimate();
    pvp.Rules().GetCombatResolver().GetPlayer(GroupType::Enemy).FocusedAlien(0)->FillUltimate();

    pvp.Deliver(ScriptedChannelRig::Message("ultimate", k_rivalId, std::nullopt, PVPClientMessage::Ultimate(0, -1)));
    ASSERT_TRUE(pvp.rig->Combat().IsUsingUltimate());
    EXPECT_FALSE(pvp.Timer().IsRunning());
    pvp.Deliver(ScriptedChannelRig::Message("move", k_rivalId, std::nullopt, swap));
    EXPECT_EQ(pvp.Controller().QueuedPVPMessages(), 1u);

    ASSERT_TRUE(pvp.rig->Harness().RunUntil(
        [&] { return !pvp.rig->Combat().IsUsingUltimate() && pvp.rig->boardView->Moving(); }, 60.0));
    EXPECT_EQ(pvp.Controller().QueuedPVPMessages(), 0u);
    pvp.Frames(1);
    ASSERT_TRUE(pvp.rig->boardView->Playing());
    EXPECT_FALSE(pvp.Timer().IsRunning());
    ASSERT_NO_FATAL_FAILURE(ExpectTheNextRivalMoveToWaitInTheQueue(pvp));

    ASSERT_NO_FATAL_FAILURE(PlayOutTheQueue(pvp));
    EXPECT_GT(ExpectRowsShowTheRules(pvp), 0);
    EXPECT_TRUE(pvp.Timer().IsRunning());
}

TEST(LockstepExchange, MatchEndedWaitsForTheReplayThenOpensTheResultScreenWithoutContinueOrAddLoots) {
    ScriptedChannelRig pvp;
    ASSERT_NO_FATAL_FAILURE(pvp.StartMatch());
    pvp.Timer().PauseTimer(false);  // as during a replay
    pvp.Deliver(ScriptedChannelRig::Message("matchended", k_localId));
    pvp.rig->RunFor(1.0);
    EXPECT_FALSE(pvp.Controller().GameEnd());
    EXPECT_EQ(pvp.Controller().QueuedPVPMessages(), 1u);
    pvp.Timer().RunTimer();
    pvp.Controller().ConsumeNextMessage();
    pvp.Frames(1);
    EXPECT_TRUE(pvp.Controller().GameEnd());
    EXPECT_TRUE(pvp.rig->Object("Canvas/IMG_WellDone")->ActiveSelf());
    pvp.rig->RunFor(3.0);
    const std::vector<std::string> bodies = pvp.rig->Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(bodies[0].find("GetLastPVPResult"), std::string::npos) << bodies[0];
    EXPECT_FALSE(pvp.Controller().m_continuePopup->GetGameObject().ActiveInHierarchy());
    pvp.rig->Answer(platform::ScriptedHttpClient::Reply::Ok(BattleFlowRig::ProfileReply(*data::PlayerProgressController::Instance().ProfileData(),
                                                     R"({"Trophies":25})")));
    auto* result = pvp.rig->Harness()->FindObjectOfType<modes::EndPVP>(true);
    ASSERT_NE(result, nullptr);
    pvp.rig->RunFor(0.5);
    result->Close();
    EXPECT_TRUE(pvp.rig->Harness().RunUntil([] { return shell::ManageScenes::IsSceneActived("Battle"); }, 10.0));
}

}  // namespace
}  // namespace pvpbattle_test
