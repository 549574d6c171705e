/*
 * Checks the battle history: how entries are added, selected, loaded and cut, and how an ultimate
 * is opened in the newest one. Two positions matter, the selected entry and the loaded one; adding
 * an entry moves both to it, ChangeSelectedGameSnapshot moves the selection by an offset, and
 * ChangeLoadedGameSnapshot is called after it to load what is selected. RemoveNextSnapshots then
 * drops what follows.
 */
#include "battle/rules/SnapshotManager.h"

#include <gtest/gtest.h>

namespace battle {
namespace {

// Numbers the entries through tavinCnt, 0 for the oldest, so a test can tell which entry it got
// back.
SnapshotManager HistoryOf(int entries) {
    SnapshotManager history;
    for (int i = 0; i < entries; ++i) {
        auto snapshot = std::make_shared<GameSnapshot>();
        snapshot->tavinCnt = i;
        history.AddGameSnapshot(snapshot);
    }
    return history;
}

TEST(SnapshotManager, AddGameSnapshotEmptiesBoardAndCombatButKeepsTurnAndPosition) {
    SnapshotManager history;
    EXPECT_TRUE(history.allBoardSnapshotsManaged);
    EXPECT_EQ(history.CurrentSnapshotIndex(), -1);
    auto snapshot = std::make_shared<GameSnapshot>();
    snapshot->boardSnapshots.emplace_back();
    snapshot->combatSnapshot.gameFinished = true;
    snapshot->turnSnapshot.turn = 4;
    snapshot->tavinCnt = 17;
    history.AddGameSnapshot(snapshot);
    // The fight's result belongs to the finished step, so a new entry starts with gameFinished
    // false and round 1, while the turn and the draw position carry on.
    EXPECT_TRUE(history.GetLastGameSnapshot().boardSnapshots.empty());
    EXPECT_FALSE(history.GetLastCombatSnapshot().gameFinished);
    EXPECT_EQ(history.GetLastCombatSnapshot().currentRound, 1);
    EXPECT_EQ(history.GetLastTurnSnapshot().turn, 4);
    EXPECT_EQ(history.GetLastGameSnapshot().tavinCnt, 17);
    EXPECT_EQ(history.CurrentSnapshotIndex(), 0);
    EXPECT_EQ(history.SnapshotLoaded(), 0);

    history.AddBoardSnapshot(board::BoardSnapshot{});
    EXPECT_FALSE(history.allBoardSnapshotsManaged);
    EXPECT_EQ(history.GetAllBoardSnapshots().size(), 1u);
}

// Five entries start with index 4 selected; -4 reaches 0, and one more step back lands on 4 again.
// An empty history gives null.
TEST(SnapshotManager, TheSelectionWrapsToTheLastEntry) {
    SnapshotManager history = HistoryOf(5);
    EXPECT_EQ(history.ChangeSelectedGameSnapshot(1)->tavinCnt, 4); // past the end
    history.ChangeSelectedGameSnapshot(-4);
    EXPECT_EQ(history.CurrentSnapshotIndex(), 0);
    EXPECT_EQ(history.ChangeSelectedGameSnapshot(-1)->tavinCnt, 4); // before the start
    EXPECT_EQ(SnapshotManager{}.ChangeSelectedGameSnapshot(1), nullptr);
}

TEST(SnapshotManager, LoadingAnEntryAndClosingKeepsTheHistoryUpToIt) {
    SnapshotManager history = HistoryOf(10);
    history.ChangeSelectedGameSnapshot(-6); // index 3
    history.ChangeLoadedGameSnapshot();
    history.OverrideLastSnapshot(history.GameSnapshots()[3]);
    ASSERT_EQ(history.GameSnapshots().size(), 11u);
    // The loaded entry is the same object: writing the last entry writes entry 3.
    history.GetLastGameSnapshot().tavinCnt = 99;
    EXPECT_EQ(history.GameSnapshots()[3]->tavinCnt, 99);
    // Entries 0 to 3 stay, so 11 become 4.
    history.RemoveNextSnapshots();
    EXPECT_EQ(history.GameSnapshots().size(), 4u);

    SnapshotManager untouched = HistoryOf(3);
    untouched.RemoveNextSnapshots(); // both indices already point at the last entry
    EXPECT_EQ(untouched.GameSnapshots().size(), 3u);
}

TEST(SnapshotManager, UltimatesOpenInTheLastCombatSnapshot) {
    SnapshotManager history = HistoryOf(1);
    EXPECT_EQ(history.GetCurrentUltimateSnapshot(), nullptr);
    AlienSnapshot user;
    user.squadPosition = 2;
    history.AddNewUltimateSnapshot(user, true);
    // The open ultimate holds its user and the heal flag but no targets yet.
    ASSERT_NE(history.GetCurrentUltimateSnapshot(), nullptr);
    EXPECT_TRUE(history.GetCurrentUltimateSnapshot()->isHeal);
    EXPECT_EQ(history.GetCurrentUltimateSnapshot()->AlienUltimateAttack.Attacker.squadPosition, 2);
    EXPECT_TRUE(history.GetCurrentUltimateSnapshot()->AlienUltimateAttack.AlienDefenderDamage.empty());
}

} // namespace
} // namespace battle
