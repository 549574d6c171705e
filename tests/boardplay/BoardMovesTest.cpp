/*
 * Plays swaps and double taps on a board controller over fixture boards and checks that view and
 * rules agree, also when a move is refused, failed, held or interrupted. Unless it is held, a move
 * goes to the rules at once, and the replay then runs over many frames. The tests therefore call
 * the controller, step frames until an event or for a fixed count, and only then compare the two
 * boards. That an event stays away is checked after extra frames.
 */
#include <gtest/gtest.h>

#include "PlayRig.h"
#include "analytics/Analytics.h"
#include "battle/rules/GameSnapshot.h"

namespace boardplay_test {
namespace {

using board::BoardController;
using board::OrbController;

// The analytics queue is reached through static calls and is not tied to one test, so it is
// emptied on both sides; the PendingCount checks below rely on starting from zero.
class AnalyticsQueue : public ::testing::Test {
protected:
    void SetUp() override { analytics::Analytics::ResetForTests(); }
    void TearDown() override { analytics::Analytics::ResetForTests(); }
};

using BoardMoves = AnalyticsQueue;

// Keyed by orb object and not by colour, so two equal-looking orbs trading places still counts as
// a change.
std::map<const OrbController*, Vector2Integer> Cells(PlayRig& rig) {
    std::map<const OrbController*, Vector2Integer> cells;
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 5; ++y) cells[rig.Orb({x, y})] = {x, y};
    }
    return cells;
}

TEST_F(BoardMoves, AMoveEndingInAReshuffleSkipsItAndTheReplayMovesTheSameOrbsToTheirNewCells) {
    PlayRig rig(LoadFixtureBoard("reshuffleEnd"));
    rig.Init();
    BoardController& c = rig.Controller();
    const auto orbs = rig.OrbSet();
    c.SwapOrbs({2, 0}, {2, 1}, -1);
    const auto& steps = rig.History().GetAllBoardSnapshots();
    // Step 0 deactivates orbs and step 1 is the reshuffle. Playback runs step 0 alone and raises
    // OnMatchEnd(false); the reshuffle waits for the ReshuffleBoard call below.
    ASSERT_EQ(steps.size(), 2u);
    ASSERT_TRUE(steps[1].reshuffleBoard);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Find("OnMatchEnd(false)") != nullptr; }));
    EXPECT_EQ(rig.deactivatedSteps, std::vector<int>{0});
    // The grid still holds the board before the reshuffle, which the checks would call a
    // difference: they wait for the replay.
    EXPECT_NE(rig.ViewPicture(), rig.RulesPicture());
    EXPECT_FALSE(rig.SyncProblemLogged());
    rig.Frames(30);

    // An orb that changes cell, and the offset it starts from under its new anchor.
    const board::CellMovements& moves = steps[1].fellOrbsInfo.front().movements;
    const auto moved =
        std::find_if(moves.begin(), moves.end(), [](const auto& entry) { return entry.first != entry.second; });
    ASSERT_NE(moved, moves.end());
    // Looked up before the reshuffle, since this cell holds another orb afterwards.
    const OrbController* orb = rig.Orb(moved->first);
    const engine::Vector3 world = orb->GetGameObject().Position();
    c.ReshuffleBoard();
    EXPECT_TRUE(rig.Logged("Board reshuffled!"));
    EXPECT_EQ(rig.Orb(moved->second), orb);
    EXPECT_EQ(orb->GetGameObject().Parent(), rig.View().GetTile(moved->second));
    // The orb changes parent but keeps its world position, which leaves a local offset from the
    // new anchor. Half of that offset is left after 30 frames and none after 60.
    EXPECT_EQ(orb->GetGameObject().Position(), world);
    const engine::Vector3 offset = orb->GetGameObject().LocalPosition();
    rig.Frames(30);
    const engine::Vector3 half = orb->GetGameObject().LocalPosition();
    EXPECT_NEAR(half.x, offset.x * 0.5f, 1e-3f);
    EXPECT_NEAR(half.y, offset.y * 0.5f, 1e-3f);
    rig.Frames(30);
    EXPECT_EQ(orb->GetGameObject().LocalPosition(), engine::Vector3{});
    EXPECT_EQ(rig.ViewPicture(), rig.RulesPicture());
    // The same orb objects are on the board as before the swap, so the deactivated ones were
    // reused, not replaced.
    EXPECT_EQ(rig.OrbSet(), orbs);
    EXPECT_TRUE(rig.OrbsUnderTheirAnchors());
    EXPECT_FALSE(rig.SyncProblemLogged());

    // The reshuffle step carries no hint.
    c.TrySuggestMatch();
    EXPECT_FALSE(c.IsInvoking(BoardController::k_suggestedMatchTimer));
}

TEST_F(BoardMoves, ASwapTheRulesFailPlaysNothingAndReportsTheFailure) {
    PlayRig rig(LoadFixtureBoard("reshuffleEnd"));
    rig.Init();
    BoardController& c = rig.Controller();
    const auto cells = Cells(rig);
    // No reshuffle can be drawn from a sequence position outside the sequence.
    rig.fixtureRules.tavin.SetCnt(250);
    c.SwapOrbs({2, 0}, {2, 1}, -1);
    EXPECT_EQ(rig.failures, std::vector<board::BoardStatus>{board::BoardStatus::ReshuffleFailed});
    EXPECT_EQ(rig.EventNames(), std::vector<std::string>{"OnBoardFailed"});
    EXPECT_FALSE(c.Moving());
    EXPECT_TRUE(rig.Logged("BoardController: the rules failed the swap (ReshuffleFailed"));
    // Gives a replay time to show itself, had one been started, before the events and cells are
    // compared again.
    rig.Frames(60);
    EXPECT_EQ(rig.EventNames(), std::vector<std::string>{"OnBoardFailed"});
    EXPECT_EQ(Cells(rig), cells);
    EXPECT_EQ(analytics::Analytics::PendingCount(), 0u);
    EXPECT_EQ(rig.ViewPicture(), LoadFixtureBoard("reshuffleEnd").Picture());
}

TEST_F(BoardMoves, ADoubleTapOnALoadedCrossPlaysItsStepsWithoutSettingMoving) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    c.CheckSpecialDoubleClick({1, 4}, -1);
    EXPECT_EQ(rig.EventNames(), std::vector<std::string>{"OnValidDoubleClick"});
    EXPECT_EQ(analytics::Analytics::PendingCount(), 1u);
    // Moving() might be set for a few frames only, so the run condition samples it at each check
    // and keeps the first hit.
    bool movingSeen = false;
    ASSERT_TRUE(rig.RunUntil([&] {
        movingSeen = movingSeen || c.Moving();
        return rig.Find("OnMatchEnd(true)") != nullptr;
    }));
    rig.Frames(60);
    EXPECT_FALSE(movingSeen);
    // Counted after 60 further frames and by prefix, so a second end with either flag would raise
    // the count.
    EXPECT_EQ(std::count_if(rig.events.begin(), rig.events.end(),
                            [](const PlayRig::Entry& e) { return e.what.rfind("OnMatchEnd", 0) == 0; }),
              1);
    EXPECT_EQ(rig.ViewPicture(), rig.RulesPicture());
    EXPECT_FALSE(rig.SyncProblemLogged());
}

// The view marks a special the rules do not have, and the last game snapshot has no board
// step (as after an ultimate): the rules answer NoSpecial, so nothing is raised, tracked or
// played, and the armed hint stays.
TEST_F(BoardMoves, ADoubleTapTheRulesRefuseDoesNothing) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    c.TrySuggestMatch();
    rig.Orb({5, 0})->SetSpecial(OrbType::SpecialCross);
    rig.History().AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
    const auto cells = Cells(rig);
    // Positions are compared as well as cells, since an orb could shift on screen without changing
    // its grid cell.
    std::map<const OrbController*, engine::Vector3> positions;
    for (const auto& [orb, cell] : cells) positions[orb] = orb->GetGameObject().Position();

    c.CheckSpecialDoubleClick({5, 0}, -1);
    // Columns run from 0 to 6, so (7, 0) is turned away as off the board, while (5, 0) gets as far
    // as the rules.
    c.CheckSpecialDoubleClick({7, 0}, -1);
    EXPECT_TRUE(rig.Logged("BoardController: double tap refused, cell (7, 0) is off the board"));
    EXPECT_TRUE(c.IsInvoking(BoardController::k_suggestedMatchTimer));
    rig.Frames(60);
    EXPECT_TRUE(rig.events.empty());
    EXPECT_EQ(analytics::Analytics::PendingCount(), 0u);
    EXPECT_TRUE(rig.History().GetAllBoardSnapshots().empty());
    EXPECT_EQ(Cells(rig), cells);
    for (const auto& [orb, position] : positions) EXPECT_EQ(orb->GetGameObject().Position(), position);
}

// A rival's swap relayed during the bounce-back of a refused one: it waits for the
// bounce-back's end and only then goes to the rules, so both replays stay apart.
TEST_F(BoardMoves, ASwapArrivingDuringABounceBackWaitsForItsEnd) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    const std::size_t gameSnapshots = rig.History().GameSnapshots().size();
    std::size_t snapshotsAtInvalidSwap = 0;
    // Records the snapshot count at the moment the bounce-back ends. The accepted swap adds one
    // game snapshot, so an unchanged count here shows that the held swap had not yet gone to the
    // rules.
    c.OnInvalidSwap.Add([&] { snapshotsAtInvalidSwap = rig.History().GameSnapshots().size(); });

    c.SwapOrbs({5, 0}, {6, 0}, -1);
    // Each leg of the bounce lasts 9 frames and is followed by one more, so frame 12 falls in the
    // return leg, with the controller still busy.
    rig.Frames(12);
    rig.log.Clear();
    c.SwapOrbs({2, 3}, {2, 4}, -1);
    EXPECT_TRUE(rig.Logged(BoardController::k_moveGuardLine));
    EXPECT_EQ(c.HeldMoveCount(), 1u);
    EXPECT_EQ(rig.History().GameSnapshots().size(), gameSnapshots);

    ASSERT_TRUE(rig.RunUntil([&] { return rig.Find("OnValidSwap") != nullptr; }));
    EXPECT_EQ(snapshotsAtInvalidSwap, gameSnapshots);
    EXPECT_EQ(rig.History().GameSnapshots().size(), gameSnapshots + 1);
    // The held swap starts in the very frame the bounce-back ends, with no idle frame between
    // them.
    EXPECT_EQ(rig.Find("OnValidSwap")->frame, rig.Find("OnInvalidSwap")->frame);
    EXPECT_TRUE(c.Moving());
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Find("OnMatchEnd(true)") != nullptr; }));
    rig.Frames(30);
    EXPECT_EQ(rig.EventNames(), (std::vector<std::string>{"OnInvalidSwapLock(false)", "OnInvalidSwapUnlock(true)",
                                                          "OnInvalidSwap", "OnValidSwap", "OnDeactivateOrbs(0)",
                                                          "OnDeactivateOrbs(1)", "OnMatchEnd(true)"}));
    EXPECT_EQ(rig.ViewPicture(), rig.RulesPicture());
    EXPECT_FALSE(rig.SyncProblemLogged());
    EXPECT_EQ(c.HeldMoveCount(), 0u);
}

TEST_F(BoardMoves, HeldMovesAndTheMovePlayingAreDroppedByASnapshotLoad) {
    PlayRig rig(LoadFixtureBoard("crossCascade"));
    rig.Init();
    BoardController& c = rig.Controller();
    c.SwapOrbs({5, 0}, {6, 0}, -1);
    // The refused swap keeps the controller busy with its bounce-back, so this move and the double
    // tap after it are held, not played.
    c.SwapOrbs({2, 3}, {2, 4}, -1);
    c.CheckSpecialDoubleClick({1, 4}, -1);
    EXPECT_EQ(c.HeldMoveCount(), 2u);
    c.LoadSnapshot(rig.History().GetLastBoardSnapshot());
    EXPECT_EQ(c.HeldMoveCount(), 0u);
    EXPECT_TRUE(rig.Logged("BoardController: 2 held moves dropped, the loaded snapshot holds them"));
    // A bounce-back takes about 20 frames, so a held move that survived the load would have raised
    // its event well within this run.
    rig.Frames(120);
    EXPECT_EQ(rig.Find("OnValidSwap"), nullptr);
    EXPECT_EQ(rig.Find("OnValidDoubleClick"), nullptr);
    // The interrupted move ended with the load: the next move plays at once.
    EXPECT_FALSE(c.Moving());
    EXPECT_TRUE(rig.Logged("BoardController: the move still playing is dropped, the loaded snapshot replaces it"));
    rig.log.Clear();
    // The same swap was held before the load; with nothing playing it now goes through without the
    // guard line.
    c.SwapOrbs({2, 3}, {2, 4}, -1);
    EXPECT_FALSE(rig.Logged(BoardController::k_moveGuardLine));
    EXPECT_EQ(c.HeldMoveCount(), 0u);
}

// Reports the focused enemy the battle's combat view would give.
class FakeCombatView : public engine::Component, public board::FocusedAlienSource {
public:
    // Differs from the -1 and 1 that the table passes in, so an expected 2 points to this view as
    // the source.
    int GetFocusedAlienPosition() const override { return 2; }
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<FakeCombatView>(*this); }
};

TEST_F(BoardMoves, TheFocusedEnemyComesFromTheCombatViewOrIsNoneWithout) {
    struct Row {
        bool combatView;
        int pFocused;
        int expected;
    };
    // A swap that names an enemy keeps it: 1 stays 1 even with the view present. With -1 the
    // view's 2 is used, and without a view -1 itself reaches the recorded match end.
    for (const Row& row : {Row{false, -1, -1}, Row{true, -1, 2}, Row{true, 1, 1}}) {
        SCOPED_TRACE(std::to_string(row.combatView) + " " + std::to_string(row.pFocused));
        PlayRig rig(LoadFixtureBoard("crossCascade"));
        rig.Init();
        if (row.combatView) {
            rig.Controller().m_combatManager = &rig.Engine().CreateObject("Combat").AddComponent<FakeCombatView>();
        }
        rig.Controller().SwapOrbs({2, 3}, {2, 4}, row.pFocused);
        ASSERT_EQ(rig.fixtureRules.matchEnds.size(), 1u);
        EXPECT_EQ(rig.fixtureRules.matchEnds[0].second, row.expected);
    }
}

}  // namespace
}  // namespace boardplay_test
