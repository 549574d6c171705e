#include "board/BoardTestSupport.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using namespace board::test;

// Boards are the stripes (x + 2y) mod 5 (no two neighbours alike) with the cells of each
// shape overwritten; loaded boards may hold lines, which a swap's pass never looks at.

struct ShapeCase {
    const char* name;
    std::initializer_list<std::string_view> board;
    Vector2Integer at;
    Cells expected; // pivot, up run, down run, right run, left run
};

const ShapeCase k_shapes[] = {
    // (3,2) with Shadow on all four sides and Plant at (5,2) to stop the row.
    {"PlusOfFive",
     {"L S F W P L S", "W P L S F W P", "S F S S S P F", "P L S S W P L", "F W P L S F W"},
     {3, 2},
     {{3, 2}, {3, 3}, {3, 1}, {4, 2}, {2, 2}}},
    // One Shadow above and one to the right: runs of one on each axis are no line.
    {"OneAboveOneRightIsNoMatch",
     {"L S F W P L S", "W P L S F W P", "S F W S S P F", "P L S F W P L", "F W P L S F W"},
     {3, 2},
     {}},
    // A bar of three on row 3 with a stem of two below its middle, seen from the junction.
    {"TFromTheJunction",
     {"L S F W P L S", "W P S S S W P", "S F W S L S F", "P L S S W P L", "F W P F S F W"},
     {3, 3},
     {{3, 3}, {3, 2}, {3, 1}, {4, 3}, {2, 3}}},
    // The same T seen from the bottom of the stem: only the stem's line.
    {"TFromTheStem",
     {"L S F W P L S", "W P S S S W P", "S F W S L S F", "P L S S W P L", "F W P F S F W"},
     {3, 1},
     {{3, 1}, {3, 2}, {3, 3}}},
};

TEST(BoardResolverMatch, ShapesThroughAPivot) {
    for (const ShapeCase& c : k_shapes) {
        BoardFixture f;
        ASSERT_TRUE(f.Load(c.board, "WPLFS").Ok()) << c.name;
        EXPECT_EQ(f.resolver.CheckMatch(c.at.x, c.at.y), c.expected) << c.name;
    }
    BoardFixture f;
    ASSERT_TRUE(f.Load(k_shapes[2].board, "WPLFS").Ok());
    // The longest match through any cell of the stem's line is the junction's.
    EXPECT_EQ(f.resolver.GetBestMatch({{3, 1}, {3, 2}, {3, 3}}), k_shapes[2].expected);
}

struct LandingCase {
    const char* name;
    std::initializer_list<std::string_view> board;
    Vector2Integer orb1;
    Vector2Integer orb2;
    Cells wave0;
    std::vector<SpecialInfo> specials;
};

// The swap's pass looks at orb1, then orb2. A special lands on the first cell of its kept
// match: the pivot of the best match.
const LandingCase k_landings[] = {
    // Shadow moves up into (4,2) at the end of S S S on row 2 (Water at (0,2) and Plant at
    // (5,2) stop the row): four cells from the swapped end, a cross there.
    {"FourEndingOnTheSwappedCell",
     {"L S F W P L S", "W P L S S W P", "W S S S L P F", "P L S F W P L", "F W P L S F W"},
     {4, 2},
     {4, 3},
     {{4, 2}, {3, 2}, {2, 2}, {1, 2}},
     {{OrbType::SpecialCross, ElementType::Shadow, {4, 2}}}},
    // Shadow moves down into the gap of S S _ S S: five with the swapped cell in the middle.
    {"FiveAroundTheSwappedCell",
     {"L S F W P L S", "W P L S F W P", "W S S P S S F", "P L S F W P L", "F W P L S F W"},
     {3, 2},
     {3, 3},
     {{3, 2}, {4, 2}, {5, 2}, {2, 2}, {1, 2}},
     {{OrbType::SpecialColorBomb, ElementType::Shadow, {3, 2}}}},
    // Shadow moves up into (3,1), the far end of the arm (1,1) (2,1) (3,1); the corner
    // (1,1) also carries the column (1,1) (1,2) (1,3), so its five cells win and the bomb
    // lands on the corner.
    {"LCornerTakesTheBomb",
     {"L L F W P L S", "W S L S F W P", "S S W P L S F", "P S S F W P L", "F W P S S F W"},
     {3, 1},
     {3, 0},
     {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1}},
     {{OrbType::SpecialColorBomb, ElementType::Shadow, {1, 1}}}},
    // Shadow moves up into the bottom of the stem under the bar (2,3) (3,3) (4,3): the
    // junction's five cells win.
    {"TJunctionTakesTheBomb",
     {"L S F W P L S", "W P S S S W P", "S F W S L S F", "P L S F W P L", "F W P S S F W"},
     {3, 1},
     {3, 0},
     {{3, 3}, {3, 2}, {3, 1}, {4, 3}, {2, 3}},
     {{OrbType::SpecialColorBomb, ElementType::Shadow, {3, 3}}}},
    // Shadow down into (3,2) completes S S S on row 2; Plant up into (3,3) completes P P P
    // on row 3. Two lines of three, no special.
    {"EachSwappedOrbMakesItsOwnLine",
     {"L S F W P L S", "W P L S P P F", "W S S P L S F", "P L S F W P L", "F W P L S F W"},
     {3, 2},
     {3, 3},
     {{3, 2}, {2, 2}, {1, 2}, {3, 3}, {4, 3}, {5, 3}},
     {}},
};

TEST(BoardResolverMatch, WhereTheSwapsSpecialLands) {
    for (const LandingCase& c : k_landings) {
        BoardFixture f;
        ASSERT_TRUE(f.Load(c.board, "WPLFS").Ok()) << c.name;
        ASSERT_FALSE(f.resolver.SwapOrbs(c.orb1, c.orb2, 0).Failed()) << c.name;
        ASSERT_FALSE(f.Steps().empty()) << c.name;
        const BoardSnapshot& step = f.Steps().front();
        ASSERT_TRUE(step.disabledOrbsIterations) << c.name;
        EXPECT_EQ(step.disabledOrbsIterations->front(), c.wave0) << c.name;
        EXPECT_EQ(step.specials, c.specials) << c.name;
        // The move reports whether the swap's own pass made a special.
        ASSERT_EQ(f.matchEnds.size(), 1u) << c.name;
        EXPECT_EQ(f.matchEnds[0].first, !c.specials.empty()) << c.name;
    }
}

} // namespace
} // namespace board
