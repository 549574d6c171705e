/*
 * Tests the enemy's choice of move at two levels. The first test feeds hand-made matches to the
 * chooser, which needs no board. The second takes the matches found by a playing board view,
 * replays each swap on a separate rules board and counts the cells removed, then lets the AI make
 * its own move on the view. Both boards are loaded from the same rows, so a cell found on one
 * names the same orb on the other.
 */
#include "battle/view/EnemyAI.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "board/BoardTestSupport.h"
#include "boardplay/PlayRig.h"

namespace battle {
namespace {

using board::ElementType;
using board::Vector2Integer;
using Match = EnemyAI::Match;

// Length decides first. Among the longest, the last one whose element is in the squad wins, and if
// none qualifies the first of them is kept.
TEST(EnemyAI, ChoosesTheLongestMatchAndOfEqualOnesTheLastOfASquadElement) {
    // Each candidate's first cell carries its element; the cells are only counted.
    const std::map<int, ElementType> firstOrb = {{0, ElementType::Fire}, {1, ElementType::Water},
                                                 {2, ElementType::Plant}, {3, ElementType::Fire}};
    // Only x is looked up, and `at` throws for an id missing from the table.
    const EnemyAI::ElementAt elementAt = [&](Vector2Integer cell) { return firstOrb.at(cell.x); };
    // Cells run from (id, 0) to (id, length - 1), so x selects the element and two candidates with
    // different ids never compare equal.
    const auto candidate = [](int id, int length) {
        Match cells;
        for (int i = 0; i < length; ++i) cells.push_back({id, i});
        return cells;
    };
    const Match fire3 = candidate(0, 3), water3 = candidate(1, 3), water4 = candidate(1, 4), plant4 = candidate(2, 4),
                fire3b = candidate(3, 3);
    struct Case {
        const char* name;
        std::vector<Match> matches;
        std::vector<ElementType> squad;
        Match chosen;
    };
    // With fire3, water4 and plant4, the tie at four goes to water4 unless Plant is in the squad.
    // A squad element never rescues a shorter match: fire3 loses to water4 even with Fire in the
    // squad.
    const std::vector<Case> cases = {
        {"longer wins", {fire3, water4, plant4}, {}, water4},
        {"equal of a squad element", {fire3, water4, plant4}, {ElementType::Plant}, plant4},
        {"shorter of a squad element", {water4, fire3}, {ElementType::Fire}, water4},
        {"equal of another element", {fire3, water3}, {ElementType::Fire}, fire3},
        {"equal, both squad elements", {fire3, water3}, {ElementType::Fire, ElementType::Water}, water3},
        {"the later of one element", {fire3, fire3b}, {ElementType::Fire}, fire3b},
        {"no squad: the first", {fire3, water3}, {}, fire3},
    };
    for (const Case& c : cases) {
        const std::optional<Match> chosen = EnemyAI::ChooseMatch(c.matches, c.squad, elementAt);
        ASSERT_TRUE(chosen) << c.name;
        EXPECT_EQ(*chosen, c.chosen) << c.name;
    }
    // With no matches there is no choice, even when the squad has an element.
    EXPECT_FALSE(EnemyAI::ChooseMatch({}, {ElementType::Fire}, elementAt));
}

const std::vector<std::string> k_rows = {"L S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L",
                                         "F F W F S F W"};
const char* const k_bag = "WWLFPSLWFPS";

// How many of the match's cells the first removal of the move's first step took.
int MatchCellsRemoved(const battle::SnapshotManager& history, const Match& match) {
    const auto& steps = history.GetLastGameSnapshot().boardSnapshots;
    // A history with no steps or no removals counts as 0, so a swap that made no line fails the
    // expectation instead of reading a missing entry.
    if (steps.empty() || !steps.front().disabledOrbsIterations || steps.front().disabledOrbsIterations->empty()) return 0;
    const auto& removed = steps.front().disabledOrbsIterations->front();
    int count = 0;
    for (const Vector2Integer cell : match) {
        for (const Vector2Integer taken : removed) count += taken == cell ? 1 : 0;
    }
    return count;
}

// Counts the ultimate attacks the AI asks for and performs none, so the test can show that a move
// was a plain swap.
struct NoUltimates : EnemyAI::Combat {
    int calls = 0;
    void MakeUltimateAttack(GameAlienController&, std::int32_t) override { ++calls; }
};

// Every possible match the board view finds, swapped on the rules by the picker's rule,
// makes a line that takes at least two of its cells.
TEST(EnemyAI, TheSwapOfEveryPossibleMatchMakesIt) {
    boardplay_test::PlayRig rig(boardplay_test::FixtureBoard{k_rows, k_bag});
    rig.Init();
    rig.Frames(3);
    const EnemyAI::ElementAt elementAt = [&](Vector2Integer cell) { return rig.Controller().GetOrbTypeAt(cell); };
    const std::vector<Match> matches = rig.Controller().GetPossibleMatches();
    // Without this check an empty list would let the loop below pass without testing a swap.
    ASSERT_FALSE(matches.empty());
    for (const Match& match : matches) {
        const std::optional<EnemyAI::Swap> swap = EnemyAI::SwapFor(match, elementAt);
        ASSERT_TRUE(swap) << ::testing::PrintToString(match);
        // A new board for every match, because a swap changes the board and the later matches were
        // found on the starting layout.
        board::test::BoardFixture rules;
        ASSERT_TRUE(rules.Load({k_rows[0], k_rows[1], k_rows[2], k_rows[3], k_rows[4]}, k_bag).Ok());
        ASSERT_TRUE(rules.resolver.SwapOrbs(swap->first, swap->second, -1).Ok());
        EXPECT_GE(MatchCellsRemoved(rules.history, match), 2) << ::testing::PrintToString(match);
    }

    // Move: the chosen match is swapped on the board view, with no focused enemy.
    engine::GameObject& squadObject = rig.Engine().CreateObject("Squad");
    // No aliens are added, so the squad offers no elements, which is why the expected choice below
    // is computed with an empty list.
    const GameAlienGroup& squad = squadObject.AddComponent<GameAlienGroup>();
    NoUltimates combat;
    EnemyAI ai(rig.Controller(), combat);
    // Measured before the move, so the check is that exactly one snapshot was added, whatever the
    // history held already.
    const std::size_t steps = rig.History().GameSnapshots().size();
    ai.Move(squad);
    EXPECT_EQ(combat.calls, 0);
    ASSERT_EQ(rig.History().GameSnapshots().size(), steps + 1);
    EXPECT_TRUE(rig.Controller().Moving());
    // Uses the matches gathered before the move; asking the controller again now would describe a
    // board already changed by the swap.
    const std::optional<Match> chosen = EnemyAI::ChooseMatch(matches, {}, elementAt);
    ASSERT_TRUE(chosen);
    EXPECT_GE(MatchCellsRemoved(rig.History(), *chosen), 2);
}

} // namespace
} // namespace battle
