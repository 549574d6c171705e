// Board input, the player's moves and auto-play in a running battle.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/TurnManager.h"
#include "battleflow/BattleFlowRig.h"
#include "board/rules/BoardModel.h"
#include "board/rules/BoardSnapshot.h"
#include "data/PropsData.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace battleflow_test {
namespace {

using battle::GroupType;

// The function brings a running battle into one state that may block input; enabled is what input
// must be after it is asked for.
struct BlockRow {
    const char* name;
    std::function<void(BattleFlowRig&)> block;
    bool enabled;
};

class EnableInputBlocks : public testing::TestWithParam<BlockRow> {};

// Input is switched off first, so an enabled result can only come from the second call and not
// from the state the battle started in.
TEST_P(EnableInputBlocks, KeepInputOff) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    GetParam().block(rig);
    rig.controller->EnableInput(false);
    rig.controller->EnableInput(true);
    EXPECT_EQ(rig.input->IsEnabled(), GetParam().enabled);
}

// "Nothing" is the control row: it proves that the off and on pair does enable input when no
// condition holds. Each of the others sets up one condition, which must be enough to refuse.
INSTANTIATE_TEST_SUITE_P(
    Conditions, EnableInputBlocks,
    testing::Values(BlockRow{"Nothing", [](BattleFlowRig&) {}, true},
                    BlockRow{"AutoPlay", [](BattleFlowRig& rig) { rig.controller->OnToggleAuto(); }, false},
                    BlockRow{"SnapshotPanel",
                             [](BattleFlowRig& rig) {
                                 rig.Harness()->FindObjectOfType<battle::SnapshotLoader>(true)->Show();
                             },
                             false},
                    BlockRow{"MatchEnded",
                             [](BattleFlowRig& rig) {
                                 rig.controller->OnCheat();
                                 rig.RunFor(0.1);
                             },
                             false},
                    BlockRow{"ServerTimeOut", [](BattleFlowRig& rig) { rig.controller->SetPvpTimeout(true); }, false},
                    BlockRow{"ClientTimeOut",
                             [](BattleFlowRig& rig) { rig.controller->SetClientTimeout(true); }, false},
                    BlockRow{"RoundBanner", [](BattleFlowRig& rig) { rig.Pve()->m_showingRound = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

MatchSpec Pvp() {
    MatchSpec spec;
    spec.mode = battle::GameMode::PVP;
    spec.enemies = {"Glimmit", "Duskit"};
    return spec;
}

// The request is made through the controller, past the disabled input, so this checks the
// controller's own guard on whose turn it is.
TEST(Moves, ASwipeOnTheEnemysTurnOnlyCountsTheRequest) {
    BattleFlowRig rig(Pvp());
    ASSERT_TRUE(rig.Start());
    rig.ShowTurn(GroupType::Enemy);
    const auto [from, to] = rig.AnyValidSwap();
    rig.controller->SwapOrbsAlly(from, to);
    rig.controller->DoubleClickOrb(from);
    rig.RunFor(0.1);
    // A swap and a double tap were both asked for, yet the label adds up to one: on the enemy's
    // turn just one of them is counted. On the own turn a double tap does count, as the test of
    // the plain orb shows.
    EXPECT_EQ(rig.Object("Canvas/TXT_Moves")->GetComponent<engine::Label>()->Text(), "1:0:0");
    EXPECT_EQ(rig.controller->SentMessages().size(), 1u) << "only playerready";
    EXPECT_FALSE(rig.boardView->Moving());
    // The single snapshot is the one the match starts with; a move that reached the rules would
    // add to it.
    EXPECT_EQ(rig.Rules().GetSnapshotManager().GameSnapshots().size(), 1u);
}

TEST(Moves, APvpSwipeOnTheOwnTurnSendsTheMoveAndPlaysItWithInputOff) {
    BattleFlowRig rig(Pvp());
    ASSERT_TRUE(rig.Start());
    rig.ShowTurn(GroupType::Ally);
    const auto [from, to] = rig.AnyValidSwap();
    rig.controller->SwapOrbsAlly(from, to);
    // Entry 0 is the playerready message sent at the start, so the move is entry 1. The size is
    // asserted because that entry is read next.
    ASSERT_EQ(rig.controller->SentMessages().size(), 2u);
    const std::string& move = rig.controller->SentMessages()[1];
    EXPECT_NE(move.find(R"("action":"move")"), std::string::npos) << move;
    // Only the cell the swipe starts from is looked for, as neighbouring fields in this order: a
    // start at column 3, row 2 must appear as "x":3,"y":2.
    EXPECT_NE(move.find("\"x\":" + std::to_string(from.x) + ",\"y\":" + std::to_string(from.y)), std::string::npos)
        << move;
    // A short step, so that the move is caught while it is still playing.
    rig.RunFor(0.05);
    EXPECT_TRUE(rig.boardView->Moving());
    EXPECT_FALSE(rig.input->IsEnabled());
}

// The tap is counted though it sends nothing, so Bombs() tells how often a tap was asked for, not
// how many orbs went off.
TEST(Moves, APvpDoubleTapOnAPlainOrbSendsNothingButIsCounted) {
    BattleFlowRig rig(Pvp());
    ASSERT_TRUE(rig.Start());
    rig.ShowTurn(GroupType::Ally);
    rig.controller->DoubleClickOrb({3, 2});
    EXPECT_EQ(rig.controller->SentMessages().size(), 1u);
    EXPECT_EQ(rig.controller->Bombs(), 1);
}

TEST(Moves, AValidPveMoveEndsWithTheTurnAppliedAndInputBack) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    const auto [from, to] = rig.AnyValidSwap();
    rig.controller->SwapOrbsAlly(from, to);
    rig.RunFor(0.05);
    EXPECT_FALSE(rig.input->IsEnabled());
    // Input coming back is the sign that the whole turn has been shown; the run stops at that
    // moment, and 30 seconds is only the limit for a turn that hangs.
    ASSERT_TRUE(rig.Harness().RunUntil([&] { return rig.input->IsEnabled(); }, 30.0));
    // The side shown must be the one in the rules' last turn snapshot, so presentation and rules
    // agree again once the player can act.
    EXPECT_EQ(rig.controller->ActingSide(), rig.Rules().GetSnapshotManager().GetLastTurnSnapshot().currentPlayer);
    EXPECT_GT(rig.Rules().GetSnapshotManager().GameSnapshots().size(), 1u);
}

// The flag is set before the swap, so the turn runs into it. Input must still be off after 20
// seconds and return within 5 once the flag is cleared, which shows that the turn was held and not
// lost.
TEST(Moves, TheTutorialsWaitHoldsTheEnemyPhaseAndItsTurnInput) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    rig.controller->waitingTutorial = true;
    const auto [from, to] = rig.AnyValidSwap();
    rig.controller->SwapOrbsAlly(from, to);
    rig.RunFor(20.0);
    EXPECT_FALSE(rig.input->IsEnabled());
    rig.controller->waitingTutorial = false;
    ASSERT_TRUE(rig.Harness().RunUntil([&] { return rig.input->IsEnabled(); }, 5.0));
}

// The index in the tracked action counts standing allies only: the second creature sits at index 1
// of the group but is reported as special.0, because the fallen first one is skipped.
TEST(Moves, WithTheFirstAllyDownTheSecondsUltimateIsTrackedAsTheFirstStanding) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    battle::GameAlienResolver* first = rig.Rules().GetCombatResolver().GetPlayer(GroupType::Ally).Squad()[0];
    first->GetGameAlienModel().Alive = false;
    first->GetGameAlienModel().CurrentEnergy = 0;
    const battle::GameAlienGroup* allies = rig.Combat().AllyAliens();
    // The rules' model was changed directly, so the creature on screen has to be loaded from it
    // again; the assertion below makes sure that it now counts as fallen too.
    allies->AllAliens()[0]->LoadGameAlienController(first->GetGameAlienModel(), battle::GameMode::PVE);
    ASSERT_FALSE(allies->AllAliens()[0]->IsAlive());
    battle::GameAlienController* second = allies->AllAliens()[1].Get();
    ASSERT_TRUE(second->IsAlive());
    rig.controller->UseAlienUltimate(*second, -1);
    // The action is searched for in the whole list, since others may be tracked before or after
    // it.
    EXPECT_NE(std::find(rig.actions.begin(), rig.actions.end(), "section.match.user.special.0|user.interaction|user"),
              rig.actions.end())
        << testing::PrintToString(rig.actions);
}

// Scene time in seconds, which advances with the frames the harness runs, so differences between
// two readings do not depend on the speed of the machine.
double Now(BattleFlowRig& rig) { return rig.Engine().Clock().TimeAsDouble(); }

// The bot's swap, else (the bot would rather play a charged creature's ultimate) the
// swap the rules hint at on the board at rest.
std::pair<board::Vector2Integer, board::Vector2Integer> SomeSwap(BattleFlowRig& rig) {
    try {
        return rig.AnyValidSwap();
    } catch (const std::runtime_error&) {
        const std::vector<board::BoardSnapshot>& steps = rig.Rules().GetSnapshotManager().GetAllBoardSnapshots();
        // The empty check must come first, because back() on an empty vector is undefined. With no
        // step or no hint the bare throw passes on the first error, so the test fails with its
        // real cause.
        if (steps.empty() || !steps.back().suggestedMatch) throw;
        return {steps.back().suggestedMatch->Item1, steps.back().suggestedMatch->Item2};
    }
}

// Moves until one ends with an enemy attack: from the end of the allies' attacks the
// turn panel covers the board for the charge delay, then the enemy phase starts.
TEST(EndOfMove, TheBoardIsCoveredForTheChargeDelayBeforeAnEnemyAttack) {
    MatchSpec spec;
    spec.enemies = {"Glimmit", "Duskit", "Gloomlet"};
    spec.enemyEvery = 1;
    BattleFlowRig rig(spec);
    ASSERT_TRUE(rig.Start());
    // Read from the tables, so the expected gap follows the value the game itself uses.
    const double delay = data::PropsData::Instance().Tables()->Gameplay.GetFloat("k_delayBeforeEnemiesChargeAttack");
    const battle::TurnManager* turns = rig.Harness()->FindObjectOfType<battle::TurnManager>(true);
    // Empty means not seen yet in this move. Both times are cleared before each swap, so a gap is
    // never measured across two moves.
    std::optional<double> attackEnd;
    std::optional<double> enemyPhase;
    bool enemiesAttack = false;
    // Only the first end of an attack in a move counts. The early return also keeps enemiesAttack
    // as it was at that moment, whatever a later event in the same move would say.
    rig.Combat().OnAttackEnd.Add([&] {
        if (attackEnd) return;
        attackEnd = Now(rig);
        enemiesAttack = rig.Pve()->EnemiesAttack();
    });
    rig.Pve()->OnPVEAlienStartAttacking.Add([&] {
        if (!enemyPhase) enemyPhase = Now(rig);
    });
    // Not every move leads to an enemy attack, so up to 12 are played and the loop stops at the
    // first that does.
    for (int move = 0; move < 12 && !enemiesAttack; ++move) {
        // Input comes back with the enemy phase's end; the board may still be settling.
        ASSERT_TRUE(rig.Harness().RunUntil([&] { return !rig.boardView->Moving() && rig.boardView->CanMove(); }, 10.0));
        attackEnd.reset();
        enemyPhase.reset();
        const auto [from, to] = SomeSwap(rig);
        rig.controller->SwapOrbsAlly(from, to);
        int uncovered = 0;
        ASSERT_TRUE(rig.Harness().RunUntil(
            [&] {
                // Looked at on each check between the two events: one moment with the panel hidden
                // is enough to make the count non-zero.
                if (attackEnd && !enemyPhase && !turns->m_TurnPanel->ActiveSelf()) ++uncovered;
                // Input alone would not do as a sign of the end, since it may still be on just
                // after the swap; the allies' attacks must have ended first. The end of the match
                // also stops the wait, so it is reported at once and not after 30 seconds.
                return (attackEnd && rig.input->IsEnabled()) || rig.controller->GameEnd();
            },
            30.0))
            << "move " << move;
        ASSERT_FALSE(rig.controller->GameEnd()) << "the match ended before an enemy attacked";
        if (!enemiesAttack) continue;
        ASSERT_TRUE(attackEnd && enemyPhase);
        // Events are noticed at frame steps, so the gap can be off by about a frame; one and a
        // half frames allow for that and no more.
        EXPECT_NEAR(*enemyPhase - *attackEnd, delay, 1.5 * engine::TestHarness::k_frameTime);
        EXPECT_EQ(uncovered, 0);
    }
    EXPECT_TRUE(enemiesAttack) << "no move ended with an enemy attack";
}

// The wait is 0 or 1 second, so the two rows together show that the extra second comes from the
// reshuffle alone.
struct HintRow {
    const char* name;
    bool reshuffle;
    double wait;  // from the end of the enemy phase to the hint being scheduled
};

class HintAfterAMove : public testing::TestWithParam<HintRow> {};

// A reshuffle recorded by the rules is replayed after the enemy phase and holds the
// hint back a further second.
TEST_P(HintAfterAMove, WaitsASecondMoreAfterAReshuffle) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    std::optional<double> phaseEnd;
    std::optional<double> hint;
    // The record is added inside the event that ends the enemy phase, because the replay follows
    // that phase: it is late enough not to disturb the move and early enough to be found.
    rig.Pve()->OnPVEAlienStopAttacking.Add([&] {
        phaseEnd = Now(rig);
        if (!GetParam().reshuffle) return;
        // The rules' record of a reshuffle that leaves every orb where it stands.
        std::vector<board::BoardSnapshot>& steps = rig.Rules().GetSnapshotManager().GetAllBoardSnapshots();
        // A copy and not a reference: push_back may move the vector's storage, which would leave a
        // reference to the last step dangling.
        board::BoardSnapshot reshuffled = steps.back();
        reshuffled.reshuffleBoard = true;
        board::CellMovements stay;
        // Every cell is mapped to itself, such as {2, 1} to {2, 1}, so the replay takes its time
        // while the board stays in step with the rules.
        for (int x = 0; x < board::BoardModel::k_columnCount; ++x) {
            for (int y = 0; y < board::BoardModel::k_rowCount; ++y) stay.insert({x, y}, {x, y});
        }
        // One fall step with nothing but these movements replaces the falls copied from the last
        // step, which have been shown already.
        reshuffled.fellOrbsInfo = {board::FellOrbsInfo({}, {}, stay)};
        steps.push_back(reshuffled);
    });
    const auto [from, to] = rig.AnyValidSwap();
    rig.controller->SwapOrbsAlly(from, to);
    ASSERT_TRUE(rig.Harness().RunUntil(
        [&] {
            // The hint is found through its timer being scheduled, not through the hint itself. A
            // timer seen before the enemy phase ended does not count, and only the first one after
            // it is kept.
            if (phaseEnd && !hint && rig.boardView->IsInvoking(board::BoardController::k_suggestedMatchTimer)) {
                hint = Now(rig);
            }
            return hint.has_value() || rig.controller->GameEnd();
        },
        30.0));
    ASSERT_TRUE(phaseEnd && hint);
    EXPECT_NEAR(*hint - *phaseEnd, GetParam().wait, 1.5 * engine::TestHarness::k_frameTime);
}

INSTANTIATE_TEST_SUITE_P(Rows, HintAfterAMove,
                         testing::Values(HintRow{"NoReshuffle", false, 0.0}, HintRow{"Reshuffle", true, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The button shows what the next press would do: a pause icon while auto-play is on, a play icon
// while it is off. The first move falls between 0.45 and 0.55 seconds after the toggle.
TEST(AutoPlay, TogglingOnShowsThePauseLookKeepsTheScreenAwakeAndMovesHalfASecondLater) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    engine::GameObject* autoButton = rig.Object("Canvas/BTN_Auto");
    rig.controller->OnToggleAuto();
    EXPECT_TRUE(rig.controller->AutoPlayDesired());
    EXPECT_TRUE(rig.controller->AutoPlay());
    EXPECT_TRUE(rig.controller->KeepingScreenAwake());
    EXPECT_TRUE(autoButton->Child(0)->ActiveSelf());
    EXPECT_EQ(autoButton->Child(1)->GetComponent<engine::Image>()->GetSprite()->Name(), "ICN_Pause");
    EXPECT_FALSE(rig.input->IsEnabled());
    rig.RunFor(0.45);
    EXPECT_EQ(rig.controller->Moves() + rig.controller->Bombs() + rig.controller->Specials(), 0);
    rig.RunFor(0.1);
    // The bot may choose a swap or a bomb, so the two counters are added; specials are left out,
    // so an ultimate as the first move would fail here.
    EXPECT_EQ(rig.controller->Moves() + rig.controller->Bombs(), 1);

    // Off again: the play look at once, but the move under way ends first.
    rig.controller->OnToggleAuto();
    EXPECT_FALSE(autoButton->Child(0)->ActiveSelf());
    EXPECT_EQ(autoButton->Child(1)->GetComponent<engine::Image>()->GetSprite()->Name(), "ICN_Play");
    EXPECT_FALSE(rig.controller->KeepingScreenAwake());
    // AutoPlay() lags behind the toggle: it stays true until the running move has ended, and only
    // then does input return to the player.
    EXPECT_TRUE(rig.controller->AutoPlay());
    ASSERT_TRUE(rig.Harness().RunUntil([&] { return rig.input->IsEnabled(); }, 30.0));
    EXPECT_FALSE(rig.controller->AutoPlay());
    // Four times the delay before an automatic move, so a further one would have been counted by
    // now.
    rig.RunFor(2.0);
    EXPECT_EQ(rig.controller->Moves() + rig.controller->Bombs(), 1);
}

// Auto-play is off again at 0.2 seconds, before the move is due at about 0.5; by 0.6 it has been
// played all the same, so the toggle does not cancel what is already scheduled.
TEST(AutoPlay, AMoveScheduledBeforeTheToggleStillPlays) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    rig.controller->OnToggleAuto();
    rig.RunFor(0.2);
    rig.controller->OnToggleAuto();
    rig.RunFor(0.4);
    EXPECT_EQ(rig.controller->Moves() + rig.controller->Bombs(), 1);
}

// The loop goes on move after move; when the bot's move starts nothing (an
// ultimate the presentation refuses), auto-play stops and the player gets the
// board back instead of a board locked for good.
TEST(AutoPlay, PlaysMoveAfterMoveAndNeverLeavesTheBoardLocked) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    rig.controller->OnToggleAuto();
    // The result is left unused on purpose: auto-play still running after 60 seconds is as good an
    // outcome as a stop or the end of the match.
    rig.Harness().RunUntil([&] { return !rig.controller->AutoPlayDesired() || rig.controller->GameEnd(); }, 60.0);
    EXPECT_GE(rig.controller->Moves() + rig.controller->Bombs() + rig.controller->Specials(), 1);
    // These checks matter only when auto-play has stopped. The extra second lets the stop settle,
    // then the player must have input and the button must offer play again.
    if (!rig.controller->AutoPlayDesired()) {
        rig.RunFor(1.0);
        EXPECT_TRUE(rig.input->IsEnabled());
        EXPECT_FALSE(rig.controller->AutoPlay());
        EXPECT_EQ(rig.Object("Canvas/BTN_Auto")->Child(1)->GetComponent<engine::Image>()->GetSprite()->Name(),
                  "ICN_Play");
    }
}

}  // namespace
}  // namespace battleflow_test
