#include "board/BoardTestSupport.h"
#include "logging/Logger.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using namespace board::test;

// Every expectation here was worked by hand from the rules on boards built from the
// stripes (x + 2y) mod 5, which hold no line and no possible move. A column special at
// (0,4) that nothing hits stays a candidate, so the board at rest never reshuffles. Bags
// are chosen so that refills make exactly the cascades described.

using Moves_ = std::vector<std::pair<Vector2Integer, Vector2Integer>>;
using Counted = std::vector<std::pair<ElementType, int>>;

FellOrbsInfo Fell(Cells disabled, std::string_view bag, Moves_ moves) {
    CellMovements movements;
    for (const auto& [to, from] : moves) movements.insert(to, from);
    return FellOrbsInfo(std::move(disabled), Elements(bag), std::move(movements));
}

constexpr auto F = ElementType::Fire;
constexpr auto W = ElementType::Water;
constexpr auto P = ElementType::Plant;
constexpr auto L = ElementType::Light;
constexpr auto S = ElementType::Shadow;

// Fire swapped from (5,0) into (4,0) completes F F F on row 0, columns 2 to 4. Each of the
// three columns loses its bottom orb, everything above falls one row and one new orb per
// column comes in at row 4, drawn column by column: S, S, S. That makes S S S S on row 4,
// columns 1 to 4; the cascade looks at column 2 first ((2,0) to (2,4)), so the cross lands
// on (2,4), the first cell of that line it looks at. The swap's counters get only the
// swap's own pass; the cascade counts into the resolver's own record.
TEST(BoardResolverCascade, ThreeOnRowZeroThenACascadeCross) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L| S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L", "F W F F S F W"},
                       "SSSWFP")
                    .Ok());
    OrbesDestroyed given;
    ASSERT_TRUE(f.resolver.SwapOrbs({4, 0}, {5, 0}, 2, &given).Ok());

    ASSERT_EQ(f.history.GameSnapshots().size(), 2u);
    ASSERT_EQ(f.Steps().size(), 2u);
    const BoardSnapshot& swap = f.Steps()[0];
    EXPECT_EQ(*swap.disabledOrbsIterations, (std::vector<Cells>{{{4, 0}, {3, 0}, {2, 0}}}));
    EXPECT_TRUE(swap.specials.empty());
    EXPECT_EQ(swap.fellOrbsInfo,
              (std::vector<FellOrbsInfo>{
                  Fell({{2, 0}}, "S", {{{2, 4}, {2, 5}}, {{2, 0}, {2, 1}}, {{2, 1}, {2, 2}}, {{2, 2}, {2, 3}}, {{2, 3}, {2, 4}}}),
                  Fell({{3, 0}}, "S", {{{3, 4}, {3, 5}}, {{3, 0}, {3, 1}}, {{3, 1}, {3, 2}}, {{3, 2}, {3, 3}}, {{3, 3}, {3, 4}}}),
                  Fell({{4, 0}}, "S", {{{4, 4}, {4, 5}}, {{4, 0}, {4, 1}}, {{4, 1}, {4, 2}}, {{4, 2}, {4, 3}}, {{4, 3}, {4, 4}}}),
              }));
    EXPECT_EQ(Picture(swap.board),
              Picture({"L| S S S S L S", "W P F W P W P", "S F L S F S F", "P L W P L P L", "F W S F W S W"}));
    EXPECT_EQ(swap.m_orbsBag, Elements("WFPSSS"));

    const BoardSnapshot& cascade = f.Steps()[1];
    EXPECT_EQ(*cascade.disabledOrbsIterations, (std::vector<Cells>{{{2, 4}, {3, 4}, {4, 4}, {1, 4}}}));
    EXPECT_EQ(cascade.specials, (std::vector<SpecialInfo>{{OrbType::SpecialCross, S, {2, 4}}}));
    // Removal order after the sort: (1,4), (3,4), (4,4); the bag gives W, F, P.
    EXPECT_EQ(cascade.fellOrbsInfo, (std::vector<FellOrbsInfo>{Fell({{1, 4}}, "W", {{{1, 4}, {1, 5}}}),
                                                               Fell({{3, 4}}, "F", {{{3, 4}, {3, 5}}}),
                                                               Fell({{4, 4}}, "P", {{{4, 4}, {4, 5}}})}));
    EXPECT_EQ(Picture(cascade.board),
              Picture({"L| W S+ F P L S", "W P F W P W P", "S F L S F S F", "P L W P L P L", "F W S F W S W"}));

    EXPECT_EQ(f.deactivated, (std::vector<Counted>{{{F, 3}}, {{S, 3}}}));
    EXPECT_EQ(Counts(given.totalOrbesDestroyed), (Counted{{F, 3}}));
    EXPECT_TRUE(given.totalMatchesFour.empty());
    EXPECT_EQ(Counts(f.resolver.orbesDestroyed.totalOrbesDestroyed), (Counted{{S, 4}}));
    EXPECT_EQ(Counts(f.resolver.orbesDestroyed.totalMatchesFour), (Counted{{S, 1}}));
    // A cascade's special never counts as the swap's own.
    EXPECT_EQ(f.matchEnds, (std::vector<std::pair<bool, int>>{{false, 2}}));
}

// Plant swapped from (6,3) into (5,3) completes (5,1) (5,2) (5,3). The orb at row 4 falls
// to row 1; the new orbs fill rows 2 to 4, the first drawn (W) at row 2.
TEST(BoardResolverCascade, ThreeInColumnFive) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L| S F W P L S", "W P L S F W P", "S F W P L P F", "P L S F W P L", "F W P L S F W"},
                       "WSF")
                    .Ok());
    ASSERT_TRUE(f.resolver.SwapOrbs({5, 3}, {6, 3}, -1).Ok());
    ASSERT_EQ(f.Steps().size(), 1u);
    const BoardSnapshot& step = f.Steps()[0];
    EXPECT_EQ(*step.disabledOrbsIterations, (std::vector<Cells>{{{5, 3}, {5, 2}, {5, 1}}}));
    EXPECT_EQ(step.fellOrbsInfo,
              (std::vector<FellOrbsInfo>{Fell({{5, 1}, {5, 2}, {5, 3}}, "WSF",
                                              {{{5, 2}, {5, 5}}, {{5, 3}, {5, 6}}, {{5, 4}, {5, 7}}, {{5, 1}, {5, 4}}})}));
    EXPECT_EQ(Picture(step.board),
              Picture({"L| S F W P F S", "W P L S F S W", "S F W P L W F", "P L S F W L L", "F W P L S F W"}));
    EXPECT_EQ(f.deactivated, (std::vector<Counted>{{{P, 3}}}));
}

// Plant swapped down into (4,2) completes P P P on row 2 through the Plant cross at (3,2).
// Wave 0 is the match; the cross hits (3,3) (3,1) (2,2) (4,2), of which (3,3) and (3,1)
// are new: wave 1. The Shadow cross at (3,3) fires there; its reach minus waves 0 and 1 is
// wave 2. Counting walks the waves (P P P S F W L L); the event counts walk the removal
// order after the column sort (column 2, then 3 by row, then 4).
TEST(BoardResolverCascade, ACrossHitsACross) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(k_crossHitsCross, k_crossHitsCrossBag).Ok());
    ASSERT_TRUE(f.resolver.SwapOrbs({4, 2}, {4, 3}, 0).Ok());
    ASSERT_EQ(f.Steps().size(), 1u);
    const BoardSnapshot& step = f.Steps()[0];
    EXPECT_EQ(*step.disabledOrbsIterations,
              (std::vector<Cells>{{{4, 2}, {3, 2}, {2, 2}}, {{3, 3}, {3, 1}}, {{3, 4}, {2, 3}, {4, 3}}}));
    EXPECT_EQ((std::vector<std::pair<Vector2Integer, Cells>>(step.specialExplosionInfo.begin(),
                                                             step.specialExplosionInfo.end())),
              (std::vector<std::pair<Vector2Integer, Cells>>{{{3, 2}, {{3, 3}, {3, 1}, {2, 2}, {4, 2}}},
                                                             {{3, 3}, {{3, 4}, {3, 2}, {2, 3}, {4, 3}}}}));
    EXPECT_EQ(step.fellOrbsInfo,
              (std::vector<FellOrbsInfo>{
                  Fell({{2, 2}, {2, 3}}, "WP", {{{2, 3}, {2, 5}}, {{2, 4}, {2, 6}}, {{2, 2}, {2, 4}}}),
                  Fell({{3, 1}, {3, 2}, {3, 3}, {3, 4}}, "LWSF",
                       {{{3, 1}, {3, 5}}, {{3, 2}, {3, 6}}, {{3, 3}, {3, 7}}, {{3, 4}, {3, 8}}}),
                  Fell({{4, 2}, {4, 3}}, "FW", {{{4, 3}, {4, 5}}, {{4, 4}, {4, 6}}, {{4, 2}, {4, 4}}}),
              }));
    EXPECT_EQ(Picture(step.board),
              Picture({"L| S P F W L S", "W P W S F W P", "S F F W P S F", "P L S L W P L", "F W P L S F W"}));
    EXPECT_EQ(f.deactivated, (std::vector<Counted>{{{P, 3}, {L, 2}, {F, 1}, {S, 1}, {W, 1}}}));
    EXPECT_EQ(Counts(f.resolver.orbesDestroyed.totalOrbesDestroyed), (Counted{{P, 3}, {S, 1}, {F, 1}, {W, 1}, {L, 2}}));
}

// A double-tapped Plant bomb: wave 0 its cell, wave 1 the six other Plant cells in scan
// order; its explosion entry lists all seven, its own cell included. One orb per column
// goes; the bag P F alternates along row 4. A double tap counts nothing.
TEST(BoardResolverCascade, ADoubleTappedColourBomb) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L S F W P L S", "W P L S F W P", "S F W P* L S F", "P L S F W P L", "F W P L S F W"}, "PF")
                    .Ok());
    ASSERT_TRUE(f.resolver.CheckSpecialDoubleClick({3, 2}, 1).Ok());
    EXPECT_EQ(f.validDoubleClicks, 1);
    ASSERT_EQ(f.history.GameSnapshots().size(), 2u);
    ASSERT_EQ(f.Steps().size(), 1u);
    const BoardSnapshot& step = f.Steps()[0];
    const Cells plants{{0, 1}, {1, 3}, {2, 0}, {3, 2}, {4, 4}, {5, 1}, {6, 3}};
    EXPECT_EQ(*step.disabledOrbsIterations,
              (std::vector<Cells>{{{3, 2}}, {{0, 1}, {1, 3}, {2, 0}, {4, 4}, {5, 1}, {6, 3}}}));
    ASSERT_EQ(step.specialExplosionInfo.size(), 1u);
    EXPECT_EQ(step.specialExplosionInfo.find({3, 2})->second, plants);
    EXPECT_EQ(step.fellOrbsInfo.size(), 7u);
    EXPECT_EQ(step.fellOrbsInfo[0],
              Fell({{0, 1}}, "P", {{{0, 4}, {0, 5}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}, {{0, 3}, {0, 4}}}));
    EXPECT_EQ(Picture(step.board),
              Picture({"P F P F P F P", "L S F W F L S", "W F L S L W F", "S L W F W S L", "F W S L S F W"}));
    EXPECT_EQ(f.deactivated, (std::vector<Counted>{{{P, 7}}}));
    EXPECT_EQ(f.resolver.orbesDestroyed, OrbesDestroyed{});
    EXPECT_EQ(f.matchEnds, (std::vector<std::pair<bool, int>>{{false, 1}}));
}

// The Plant cross moves down into (2,2), making P P P P on row 2 with (2,2) as pivot. The
// cross fires in wave 0 (hitting (2,3) and (2,1) anew) and its cell then receives a new,
// unfired cross, which falls to (2,1) with the column. Column 2 lost rows 1 and 3: (2,3)
// from (2,5), (2,1) from (2,2), (2,4) from (2,6), (2,2) from (2,4).
TEST(BoardResolverCascade, AFourOverACrossLeavesANewCross) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L| S F W P L S", "W P P+ S F W P", "S P W P P S F", "P L S F W P L", "F W P L S F W"},
                       "WLSPF")
                    .Ok());
    ASSERT_TRUE(f.resolver.SwapOrbs({2, 2}, {2, 3}, 0).Ok());
    ASSERT_EQ(f.Steps().size(), 1u);
    const BoardSnapshot& step = f.Steps()[0];
    EXPECT_EQ(*step.disabledOrbsIterations,
              (std::vector<Cells>{{{2, 2}, {3, 2}, {4, 2}, {1, 2}}, {{2, 3}, {2, 1}}}));
    EXPECT_EQ(step.specialExplosionInfo.find({2, 2})->second, (Cells{{2, 3}, {2, 1}, {1, 2}, {3, 2}}));
    EXPECT_EQ(step.specials, (std::vector<SpecialInfo>{{OrbType::SpecialCross, P, {2, 2}}}));
    EXPECT_EQ(step.fellOrbsInfo,
              (std::vector<FellOrbsInfo>{
                  Fell({{1, 2}}, "W", {{{1, 4}, {1, 5}}, {{1, 2}, {1, 3}}, {{1, 3}, {1, 4}}}),
                  Fell({{2, 1}, {2, 3}}, "LS", {{{2, 3}, {2, 5}}, {{2, 1}, {2, 2}}, {{2, 4}, {2, 6}}, {{2, 2}, {2, 4}}}),
                  Fell({{3, 2}}, "P", {{{3, 4}, {3, 5}}, {{3, 2}, {3, 3}}, {{3, 3}, {3, 4}}}),
                  Fell({{4, 2}}, "F", {{{4, 4}, {4, 5}}, {{4, 2}, {4, 3}}, {{4, 3}, {4, 4}}}),
              }));
    EXPECT_EQ(Picture(step.board),
              Picture({"L| W S P F L S", "W S L W P W P", "S P F S F S F", "P L P+ F W P L", "F W P L S F W"}));
    EXPECT_EQ(f.deactivated, (std::vector<Counted>{{{P, 3}, {S, 1}, {W, 1}}}));
    EXPECT_EQ(Counts(f.resolver.orbesDestroyed.totalOrbesDestroyed), (Counted{{P, 4}, {W, 1}, {S, 1}}));
    EXPECT_EQ(Counts(f.resolver.orbesDestroyed.totalMatchesFour), (Counted{{P, 1}}));
    EXPECT_EQ(f.matchEnds, (std::vector<std::pair<bool, int>>{{true, 0}}));

    ASSERT_TRUE(f.resolver.CheckSpecialDoubleClick({2, 1}, 0).Ok());
}

// Fire swapped into (3,2) between the Fire crosses at (3,3) and (3,1). In wave 0 the upper
// cross fires first and hits (3,2); the lower one's entry therefore leaves (3,2) out.
TEST(BoardResolverCascade, TwoSpecialsOfOneWaveHitTheSameCell) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L| S F W P L S", "W P L F+ F W P", "S F W P F S F", "P L S F+ W P L", "F W P L S F W"},
                       "SWFWLPSFL")
                    .Ok());
    ASSERT_TRUE(f.resolver.SwapOrbs({3, 2}, {4, 2}, 0).Ok());
    ASSERT_EQ(f.Steps().size(), 1u);
    const BoardSnapshot& step = f.Steps()[0];
    EXPECT_EQ(*step.disabledOrbsIterations,
              (std::vector<Cells>{{{3, 2}, {3, 3}, {3, 1}}, {{3, 4}, {2, 3}, {4, 3}, {3, 0}, {2, 1}, {4, 1}}}));
    EXPECT_EQ((std::vector<std::pair<Vector2Integer, Cells>>(step.specialExplosionInfo.begin(),
                                                             step.specialExplosionInfo.end())),
              (std::vector<std::pair<Vector2Integer, Cells>>{{{3, 3}, {{3, 4}, {3, 2}, {2, 3}, {4, 3}}},
                                                             {{3, 1}, {{3, 0}, {2, 1}, {4, 1}}}}));
    EXPECT_EQ(Picture(step.board),
              Picture({"L| S W S L L S", "W P S P F W P", "S F F L P S F", "P L W W P P L", "F W P F S F W"}));
    EXPECT_EQ(f.deactivated, (std::vector<Counted>{{{S, 1}, {L, 2}, {F, 4}, {W, 2}}}));
}

// A double-tapped row special at (3,0) clears row 0; every column falls one row and row 4
// is refilled F W W W W W F, whose five Water make a colour bomb in the cascade, on (1,4),
// the first of them the cascade looks at. The move still reports no special of its own.
TEST(BoardResolverCascade, ADoubleTapReportsNoSpecialEvenWhenItsCascadeMakesOne) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L", "F W P L- S F W"},
                       "FWWWWWFPLPL")
                    .Ok());
    ASSERT_TRUE(f.resolver.CheckSpecialDoubleClick({3, 0}, 3).Ok());
    ASSERT_EQ(f.Steps().size(), 2u);
    EXPECT_EQ(*f.Steps()[0].disabledOrbsIterations,
              (std::vector<Cells>{{{3, 0}}, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}}}));
    EXPECT_EQ(f.Steps()[1].specials, (std::vector<SpecialInfo>{{OrbType::SpecialColorBomb, W, {1, 4}}}));
    EXPECT_EQ(*f.Steps()[1].disabledOrbsIterations, (std::vector<Cells>{{{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}}));
    EXPECT_EQ(Picture(f.Steps()[1].board),
              Picture({"F W* P L P L F", "L S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L"}));
    EXPECT_EQ(f.deactivated, (std::vector<Counted>{{{F, 2}, {W, 2}, {P, 1}, {L, 1}, {S, 1}}, {{W, 4}}}));
    EXPECT_EQ(Counts(f.resolver.orbesDestroyed.totalOrbesDestroyed), (Counted{{W, 5}}));
    EXPECT_EQ(Counts(f.resolver.orbesDestroyed.totalMatchesFive), (Counted{{W, 1}}));
    EXPECT_EQ(f.matchEnds, (std::vector<std::pair<bool, int>>{{false, 3}}));
}

// Kept as the server plays it: a shorter match dropped for overlapping a kept one is never
// looked at again. The column special at (4,4) clears column 4, refilled P S F W W. The
// cascade looks at (4,4) first: its best match is the six cells through (2,4) (row 4 from
// (1,4) to (4,4) and the column (2,2) to (2,4)), kept with a bomb on (2,4). Then (4,3): its
// best match is the six cells through (2,3) (row 3 from (2,3) to (5,3) and the same
// column), equally long and overlapping, so it is dropped. (3,3) (4,3) (5,3) lie below
// the removed cells of their columns, so no later pass looks at them: a line of three
// stays on the board at rest.
TEST(BoardResolverCascade, ADroppedOverlappingMatchLeavesALineStanding) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L W W W P| L S", "W P W W F W P", "S F W P L S F", "P L S F W P L", "F W P L S F W"},
                       "PSFWWSLFPF")
                    .Ok());
    ASSERT_TRUE(f.resolver.CheckSpecialDoubleClick({4, 4}, 0).Ok());
    ASSERT_EQ(f.Steps().size(), 2u);
    EXPECT_EQ(*f.Steps()[1].disabledOrbsIterations,
              (std::vector<Cells>{{{2, 4}, {2, 3}, {2, 2}, {3, 4}, {4, 4}, {1, 4}}}));
    EXPECT_EQ(f.Steps()[1].specials, (std::vector<SpecialInfo>{{OrbType::SpecialColorBomb, W, {2, 4}}}));
    EXPECT_EQ(Picture(f.resolver.Board()),
              Picture({"L S F P F L S", "W P L W W W P", "S F W* P F S F", "P L S F S P L", "F W P L P F W"}));
    EXPECT_EQ(f.resolver.CheckMatch(3, 3), (Cells{{3, 3}, {4, 3}, {5, 3}}));
    EXPECT_EQ(f.matchEnds.size(), 1u);
}

// Plant swapped from (6,4) into (5,4) completes P P P on row 4, columns 3 to 5. Each
// refill lands on the same three cells: P P P lines up again, then L L L, then S W F
// comes to rest. Three removal steps, each with one new orb per column drawn in column
// order; (2,4) Fire and the Water moved to (6,4) keep every line at three.
TEST(BoardResolverCascade, RefillsThatLineUpTwiceMakeThreeSteps) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L| S F P P W P", "W P L S F W P", "S F W P L S F", "P L S F W P L", "F W P L S F W"},
                       "PPPLLLSWFF")
                    .Ok());
    ASSERT_TRUE(f.resolver.SwapOrbs({5, 4}, {6, 4}, 1).Ok());

    ASSERT_EQ(f.history.GameSnapshots().size(), 2u);
    ASSERT_EQ(f.Steps().size(), 3u);
    const char* const below[] = {"W P L S F W P", "S F W P L S F", "P L S F W P L", "F W P L S F W"};
    struct Step {
        Cells wave;
        std::string_view drawn;
        std::string_view row4;
        std::string_view bag;
    };
    const Step steps[] = {
        {{{5, 4}, {4, 4}, {3, 4}}, "PPP", "L| S F P P P W", "LLLSWFFPPP"},
        {{{3, 4}, {4, 4}, {5, 4}}, "LLL", "L| S F L L L W", "SWFFPPPLLL"},
        {{{3, 4}, {4, 4}, {5, 4}}, "SWF", "L| S F S W F W", "FPPPLLLSWF"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const BoardSnapshot& step = f.Steps()[i];
        EXPECT_EQ(*step.disabledOrbsIterations, (std::vector<Cells>{steps[i].wave})) << i;
        EXPECT_TRUE(step.specials.empty()) << i;
        std::vector<FellOrbsInfo> fell;
        for (int x = 3; x <= 5; ++x) {
            fell.push_back(Fell({{x, 4}}, steps[i].drawn.substr(static_cast<std::size_t>(x - 3), 1), {{{x, 4}, {x, 5}}}));
        }
        EXPECT_EQ(step.fellOrbsInfo, fell) << i;
        EXPECT_EQ(Picture(step.board), Picture({steps[i].row4, below[0], below[1], below[2], below[3]})) << i;
        EXPECT_EQ(step.m_orbsBag, Elements(steps[i].bag)) << i;
    }
    EXPECT_EQ(f.deactivated, (std::vector<Counted>{{{P, 3}}, {{P, 3}}, {{L, 3}}}));
    EXPECT_EQ(Counts(f.resolver.orbesDestroyed.totalOrbesDestroyed), (Counted{{P, 6}, {L, 3}}));
    EXPECT_EQ(f.matchEnds, (std::vector<std::pair<bool, int>>{{false, 1}}));
}

// Mended: with this bag the refills keep lining up and the cascade came round to the same
// board for ever, adding a step to the history on every pass. It now stops at the first
// repeated state, long before the pass bound, logs it, and undoes the whole move: board,
// bag, counters and history are as before the swap, and no OnMatchEnd is raised.
TEST(BoardResolverCascade, ACascadeThatNeverComesToRestFailsAndUndoesTheMove) {
    BoardFixture f(false);
    f.resolver.SetCrossBombCellsExplosion([] { return 2.0f; });
    ASSERT_TRUE(f.resolver.Init(std::nullopt, f.tavin, Bag("FWWWPPP"), 1).Ok());
    const std::string before = Picture(f.resolver.Board());
    const std::vector<BoardSnapshot> stepsBefore = f.Steps();
    const OrbesDestroyed countsBefore = f.resolver.orbesDestroyed;
    std::vector<BoardResult> failures;
    f.resolver.OnBoardFailed.Add([&](const BoardResult& failure) { failures.push_back(failure); });
    std::size_t mostSteps = 0;
    f.resolver.OnDeactivateOrbs.Add([&](const ElementCounts&) { mostSteps = std::max(mostSteps, f.Steps().size()); });

    logging::ScopedLogCapture log;
    const BoardResult result = f.resolver.SwapOrbs({1, 0}, {1, 1}, 0);

    EXPECT_EQ(result.status, BoardStatus::CascadeFailed);
    EXPECT_TRUE(result.Failed());
    EXPECT_NE(result.message.find("never comes to rest"), std::string::npos) << result.message;
    // Bounded: a cycle is found within a few times its length, far below the pass bound.
    EXPECT_GT(f.deactivated.size(), 2u);
    EXPECT_LT(f.deactivated.size(), 50u);
    EXPECT_LT(mostSteps, 50u);
    EXPECT_EQ(Picture(f.resolver.Board()), before);
    EXPECT_EQ(f.history.GameSnapshots().size(), 1u);
    EXPECT_EQ(f.Steps(), stepsBefore);
    EXPECT_EQ(f.resolver.orbesDestroyed, countsBefore);
    // The bag turned back to where the board's set-up left it: one full period gives it.
    EXPECT_EQ(f.resolver.GenerateElementOrbs(7), stepsBefore.back().m_orbsBag);
    EXPECT_TRUE(f.matchEnds.empty());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].status, BoardStatus::CascadeFailed);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, logging::LogLevel::Error);
    EXPECT_NE(log.Entries()[0].text.find("cascade"), std::string::npos);
}

// The undo of a failed move keeps what was counted before it: entries already there get
// their old values back in their old order, and entries the move added go again, both in
// the resolver's counters and in counters the caller handed in.
TEST(BoardResolverCascade, AFailedMoveGivesBackEarlierCountsInTheirOrder) {
    BoardFixture f(false);
    f.resolver.SetCrossBombCellsExplosion([] { return 2.0f; });
    ASSERT_TRUE(f.resolver.Init(std::nullopt, f.tavin, Bag("FWWWPPP"), 1).Ok());
    f.resolver.orbesDestroyed.totalOrbesDestroyed[ElementType::Light] = 4;
    f.resolver.orbesDestroyed.totalOrbesDestroyed[ElementType::Water] = 2;
    f.resolver.orbesDestroyed.totalMatchesFour[ElementType::Shadow] = 1;
    OrbesDestroyed given;
    given.totalOrbesDestroyed[ElementType::Plant] = 7;
    given.totalMatchesFive[ElementType::Fire] = 3;
    const OrbesDestroyed ownBefore = f.resolver.orbesDestroyed;
    const OrbesDestroyed givenBefore = given;

    logging::ScopedLogCapture log;
    ASSERT_EQ(f.resolver.SwapOrbs({1, 0}, {1, 1}, 0, &given).status, BoardStatus::CascadeFailed);

    EXPECT_EQ(f.resolver.orbesDestroyed, ownBefore);
    EXPECT_EQ(given, givenBefore);
}

} // namespace
} // namespace board
