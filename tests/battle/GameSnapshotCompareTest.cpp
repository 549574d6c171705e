/*
 * Runs a table of snapshot pairs through GameSnapshot::Compare and checks both its verdict and the
 * exact log text. For each row two equal snapshots are built, a lambda edits one or both in place,
 * and server.Compare(local) must then return true with nothing logged or false with exactly one
 * line. In the expected lines the local value stands on the left and the server value on the
 * right. The rows cover the board, the squads, the turn and tavinCnt.
 */
#include "battle/rules/GameSnapshot.h"
#include "logging/Logger.h"

#include <gtest/gtest.h>

#include <functional>

namespace battle {
namespace {

AlienSnapshot Creature(const char* name, int energy, float magic, bool ultimate) {
    AlienSnapshot creature;
    creature.alienModel.Name = name;
    creature.alienModel.CurrentEnergy = energy;
    creature.alienModel.CurrentMagic = magic;
    creature.alienModel.UltimateAvailable = ultimate;
    return creature;
}

// The baseline for both sides. The expected lines quote its values, such as Moss at energy 60 and
// tavinCnt 12, so a change here has to be carried over to those strings.
GameSnapshot Agreed() {
    GameSnapshot snapshot;
    snapshot.boardSnapshots.emplace_back();
    // Both squads are set, which lets the lambdas below dereference them without a check.
    snapshot.combatSnapshot.player1Aliens = AlienGroupSnapshot{{Creature("Ember", 100, 2.5f, false)}};
    snapshot.combatSnapshot.player2Aliens =
        AlienGroupSnapshot{{Creature("Frost", 80, 0.0f, false), Creature("Moss", 60, 1.0f, true)}};
    snapshot.turnSnapshot = TurnSnapshot{GroupType::Ally, 3, 1, false};
    snapshot.tavinCnt = 12;
    return snapshot;
}

struct CompareCase {
    const char* name;
    std::function<void(GameSnapshot& local, GameSnapshot& server)> change;
    const char* line; // nullptr: they agree
};

const CompareCase k_cases[] = {
    {"Agree", [](GameSnapshot&, GameSnapshot&) {}, nullptr},
    {"BoardElementAndType",
     [](GameSnapshot& local, GameSnapshot&) {
         // The server's cell stays at its default, which is why the expected line shows Fire and
         // BoardOrb on the right.
         local.boardSnapshots.back().board[2][3] = {board::OrbType::SpecialCross, board::ElementType::Shadow};
     },
     "CompareGameSnapshots Board Missmatch: Shadow!=Fire || SpecialCross!=BoardOrb"},
    {"OnlyTheLastBoardStepCounts",
     [](GameSnapshot& local, GameSnapshot& server) {
         // Step 0 differs, Water against Fire, but both sides then get an equal new step, and that
         // last pair decides.
         local.boardSnapshots.front().board[0][0].ElementType = board::ElementType::Water;
         local.boardSnapshots.emplace_back();
         server.boardSnapshots.emplace_back();
     },
     nullptr},
    {"NoBoardStepOnOneSideSkipsTheBoard",
     [](GameSnapshot& local, GameSnapshot& server) {
         // The local board differs too, but with no server step to set against it the mismatch
         // goes unreported.
         local.boardSnapshots.back().board[0][0].ElementType = board::ElementType::Water;
         server.boardSnapshots.clear();
     },
     nullptr},
    {"FirstDifferenceOnly",
     [](GameSnapshot& local, GameSnapshot&) {
         // The board and tavinCnt (13 against 12) both differ, yet one line is expected. It prints
         // both cell fields, so the equal BoardOrb pair appears as well.
         local.boardSnapshots.back().board[1][0].ElementType = board::ElementType::Light;
         local.tavinCnt = 13;
     },
     "CompareGameSnapshots Board Missmatch: Light!=Fire || BoardOrb!=BoardOrb"},
    {"AllyCreature",
     [](GameSnapshot& local, GameSnapshot&) { local.combatSnapshot.player1Aliens->gameAliens[0].alienModel.CurrentMagic = 3.0f; },
     "CompareCombatSnapshots Combat Missmatch:  Name: Ember!=Ember || CurrentEnergy: 100!=100 || CurrentMagic: 3!=2.5 "
     "|| UltimateAvailable: False!=False"},
    {"EnemyCreature",
     [](GameSnapshot&, GameSnapshot& server) {
         // Moss is at index 1, so the comparison has to get past the matching Frost first. Both
         // edits show up in a single line.
         server.combatSnapshot.player2Aliens->gameAliens[1].alienModel.UltimateAvailable = false;
         server.combatSnapshot.player2Aliens->gameAliens[1].alienModel.CurrentEnergy = 55;
     },
     "CompareCombatSnapshots Combat Missmatch:  Name: Moss!=Moss || CurrentEnergy: 60!=55 || CurrentMagic: 1!=1 || "
     "UltimateAvailable: True!=False"},
    {"ServerSquadShorter",
     [](GameSnapshot&, GameSnapshot& server) { server.combatSnapshot.player2Aliens->gameAliens.pop_back(); },
     "CompareCombatSnapshots Combat Missmatch:  Squad size: 2!=1"},
    {"ServerSquadLonger",
     [](GameSnapshot&, GameSnapshot& server) {
         // Unequal sizes give the size line alone, with no line for the unmatched creature.
         server.combatSnapshot.player1Aliens->gameAliens.push_back(Creature("Extra", 1, 0.0f, false));
     },
     "CompareCombatSnapshots Combat Missmatch:  Squad size: 1!=2"},
    {"Turn",
     [](GameSnapshot&, GameSnapshot& server) {
         server.turnSnapshot.currentPlayer = GroupType::Enemy;
         server.turnSnapshot.turnChanged = true;
     },
     "CompareTurnSnapshots Turn Missmatch:  turn: 3!=3 || remainingSwaps: 1!=1 || currentPlayer: Ally!=Enemy || "
     "turnChanged: False!=True"},
    {"SequencePosition", [](GameSnapshot& local, GameSnapshot&) { local.tavinCnt = 14; },
     "Tavin doesn't match! 14 <> 12"},
};

TEST(GameSnapshotCompare, LogsTheFirstDifferenceLocalFirst) {
    for (const CompareCase& c : k_cases) {
        GameSnapshot local = Agreed();
        GameSnapshot server = Agreed();
        c.change(local, server);
        // Declared inside the loop, so lines logged for earlier rows do not count towards this
        // one.
        logging::ScopedLogCapture log;
        // The receiver is the server and the argument is local; swapping them would swap the
        // values in the expected lines.
        EXPECT_EQ(server.Compare(local), c.line == nullptr) << c.name;
        if (c.line != nullptr) {
            EXPECT_EQ(log.Texts(), std::vector<std::string>{c.line}) << c.name;
        } else {
            EXPECT_TRUE(log.Texts().empty()) << c.name;
        }
    }
}

} // namespace
} // namespace battle
