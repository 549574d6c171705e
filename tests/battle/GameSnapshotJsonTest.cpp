/*
 * Pins the JSON form of GameSnapshot in both directions. A default snapshot must write one exact
 * string, a long server text must read into the right members with enums given as numbers, and a
 * value of the wrong type must fail the read without touching the target. ServerBoard and
 * k_creature supply the repeated pieces that the reading test joins into one text.
 */
#include "battle/rules/GameSnapshot.h"
#include "json/Json.h"

#include <gtest/gtest.h>

namespace battle {
namespace {

TEST(GameSnapshotJson, ANewSnapshotWritesItsDefaultForm) {
    // The whole string is compared, so member order, null for unset squads and [] for empty lists
    // are all fixed. Note that currentRound starts at 1 while the other numbers start at 0.
    EXPECT_EQ(json::Write(GameSnapshot{}),
              R"({"boardSnapshots":[],"combatSnapshot":{"player1Aliens":null,"player2Aliens":null,)"
              R"("PVEnewRoundAliens":null,"alienAttackers":[],"alienUltimateAttackers":[],"actualPlayerGroup":0,)"
              R"("winner":0,"gameFinished":false,"currentRound":1,"finalRound":false,)"
              R"("AliensMagicAfterOrbsCollect":[],"AliensMagicAfterUltimateOrbsCollect":[]},)"
              R"("turnSnapshot":{"currentPlayer":0,"turn":0,"remainingSwaps":0,"turnChanged":false},"tavinCnt":0})");
}

// Builds 7 columns of 5 cells, matching the board[x][y] indexing. ElementType 2 in each cell reads
// as Plant.
std::string ServerBoard() {
    std::string column = "[";
    // The comma goes in front of each cell but the first, so the array gets no trailing comma,
    // which JSON does not allow.
    for (int y = 0; y < 5; ++y) column += std::string(y > 0 ? "," : "") + R"({"OrbType":0,"ElementType":2})";
    column += "]";
    std::string board = "[";
    for (int x = 0; x < 7; ++x) board += (x > 0 ? "," : "") + column;
    return board + "]";
}

// Used three times in the text below: as ally, as attacker and as defender. AlienType 3 reads as
// Light, UltimateType 1 as SingleAttack and GroupType 1 as Enemy.
const char* k_creature =
    R"({"squadPosition":1,"alienModel":{"Name":"Ember","SpecieName":"Emberling","Alive":true,"UltimateAvailable":true,)"
    R"("Level":3,"Attack":12,"TotalEnergy":100,"CurrentEnergy":90,"CurrentMagic":2.5,"Mana":10.0,"UltimatePower":40,)"
    R"("PVECooldown":2,"PVECurrentCooldown":1,"Cabronity":0.75,"AlienType":3,"UltimateType":1,"GroupType":1,)"
    R"("Offset":0.1,"Size":1.0,"Stars":2,"UltiFx":"fx_beam"},"ultimateDoneInThisTurn":false,"orbsToDrop":4,)"
    R"("dropsAnEgg":true})";

// The game snapshot of a server message: every record by member name, cells with their
// derived "sqrMagnitude", the cell-keyed maps all keyed "Vector2Integer".
TEST(GameSnapshotJson, AServerSnapshotIsReadByMemberName) {
    // The text has several oddities that must not fail the read: a repeated key inside movements,
    // null for disabledOrbsIterations, combat members such as winner left out, and an unknown
    // "extra" at the end.
    const std::string text =
        R"({"boardSnapshots":[{"validSwap":false,"reshuffleBoard":false,"board":)" + ServerBoard() +
        R"(,"m_orbsBag":[1,2,5],"specials":[],"fellOrbsInfo":[{"disabledOrbs":[],"orbsBag":[],"movements":)"
        R"({"Vector2Integer":{"x":0,"y":0,"sqrMagnitude":0},"Vector2Integer":{"x":1,"y":1,"sqrMagnitude":2}}}],)"
        R"("disabledOrbsIterations":null,"specialExplosionInfo":{"Vector2Integer":[{"x":1,"y":1,"sqrMagnitude":2}]},)"
        R"("suggestedMatch":{"Item1":{"x":3,"y":0},"Item2":{"x":2,"y":0}}}],)"
        R"("combatSnapshot":{"player1Aliens":{"gameAliens":[)" +
        std::string(k_creature) +
        R"(]},"player2Aliens":null,"alienAttackers":[{"Attacker":)" + k_creature +
        R"(,"AlienDefenderDamage":[{"Item1":)" + k_creature +
        R"(,"Item2":{"Damage":5,"numOrbs":3.0},"Item3":1.5}]}],"actualPlayerGroup":1,"currentRound":2},)"
        R"("turnSnapshot":{"currentPlayer":1,"turn":2,"remainingSwaps":2,"turnChanged":true},"tavinCnt":37,"extra":1})";
    GameSnapshot snapshot;
    const json::Result result = json::Read(text, snapshot);
    // Stops on a failed read and prints its message, since the checks below index into lists that
    // would then be empty.
    ASSERT_TRUE(result) << result.Message();
    ASSERT_EQ(snapshot.boardSnapshots.size(), 1u);
    const board::BoardSnapshot& step = snapshot.boardSnapshots[0];
    // The last cell of the last column, so a board filled only in part would be noticed.
    EXPECT_EQ(step.board[6][4].ElementType, board::ElementType::Plant);
    // The bag [1,2,5] keeps its order, and 5 is accepted as Count.
    EXPECT_EQ(step.m_orbsBag, (std::vector<board::ElementType>{board::ElementType::Water, board::ElementType::Plant,
                                                               board::ElementType::Count}));
    // These two cells come without "sqrMagnitude", so reading does not depend on it.
    EXPECT_EQ(step.suggestedMatch, (board::SuggestedMatch{{3, 0}, {2, 0}}));
    ASSERT_TRUE(snapshot.combatSnapshot.player1Aliens);
    const AlienSnapshot& ally = snapshot.combatSnapshot.player1Aliens->gameAliens.at(0);
    EXPECT_EQ(ally.squadPosition, 1);
    EXPECT_EQ(ally.alienModel.SpecieName, "Emberling");
    EXPECT_EQ(ally.alienModel.CurrentMagic, 2.5f);
    EXPECT_EQ(ally.alienModel.Cabronity, 0.75f);
    EXPECT_EQ(ally.alienModel.AlienType, board::ElementType::Light);
    EXPECT_EQ(ally.alienModel.UltimateType, UltimateType::SingleAttack);
    EXPECT_EQ(ally.alienModel.GroupType, GroupType::Enemy);
    EXPECT_EQ(ally.alienModel.UltiFx, "fx_beam");
    EXPECT_TRUE(ally.dropsAnEgg);
    // An explicit null reads as no squad, which is different from a squad with no creatures.
    EXPECT_FALSE(snapshot.combatSnapshot.player2Aliens);
    const DefenderDamage& hit = snapshot.combatSnapshot.alienAttackers.at(0).AlienDefenderDamage.at(0);
    EXPECT_EQ(hit.Item2.Damage, 5);
    EXPECT_EQ(hit.Item3, 1.5f);
    EXPECT_EQ(snapshot.combatSnapshot.actualPlayerGroup, GroupType::Enemy);
    EXPECT_EQ(snapshot.combatSnapshot.currentRound, 2);
    EXPECT_EQ(snapshot.turnSnapshot, (TurnSnapshot{GroupType::Enemy, 2, 2, true}));
    EXPECT_EQ(snapshot.tavinCnt, 37);
}

TEST(GameSnapshotJson, AMemberOfTheWrongShapeIsAnErrorAndLeavesTheSnapshotUnchanged) {
    GameSnapshot snapshot;
    snapshot.tavinCnt = 3;
    // tavinCnt is valid and comes first, yet it must stay 3 and not become 9: the failure in the
    // later turn member discards what was already read.
    const json::Result result = json::Read(R"({"tavinCnt":9,"turnSnapshot":{"turn":"many"}})", snapshot);
    EXPECT_FALSE(result);
    EXPECT_EQ(snapshot.tavinCnt, 3);
}

} // namespace
} // namespace battle
