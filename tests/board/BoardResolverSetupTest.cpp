/*
 * Drives a resolver through start-up, snapshot loading and moves that are refused or come to
 * nothing, then compares status, board, bag and history with what should be left. Start-up takes a
 * board or generates one, takes a bag or draws 100 entries, records its first step and looks for a
 * hint, which can cost a coin. A seed restarts the shared generator and -1 continues it, so tests
 * that predict draws depend on the order of their Init calls.
 */
#include "board/BoardTestSupport.h"
#include "board/rules/SubtractiveRandom.h"
#include "logging/Logger.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace board {
namespace {

using namespace board::test;

// The stripes with Fire at (1,0) and (3,0): the only possible move is Fire into (2,0).
const std::initializer_list<std::string_view> k_oneMove = {
    "L S F W P L S",
    "W P L S F W P",
    "S F W P L S F",
    "P L S F W P L",
    "F F P F S F W",
};

// Gives the elements that seed yields after skip earlier draws. A draw uses one sample whatever
// its range, so skipping needs only the number of draws already made, bag entries and coins alike.
// The values 0 to 4 are cast straight to elements: 1 is W, 3 is L and 4 is S.
std::vector<ElementType> Draws(std::int32_t seed, int skip, int count) {
    SubtractiveRandom random(seed);
    for (int i = 0; i < skip; ++i) random.Sample();
    std::vector<ElementType> draws;
    for (int i = 0; i < count; ++i) draws.push_back(static_cast<ElementType>(random.Next(0, 5)));
    return draws;
}

TEST(BoardResolverInit, AnEmptyBagDrawsOneHundredFromTheSeededGenerator) {
    BoardFixture f;
    ASSERT_TRUE(f.resolver.Init(ParseBoard(k_oneMove), f.tavin, Bag(""), 7).Ok());
    const auto& bag = f.Steps().front().m_orbsBag;
    ASSERT_EQ(bag.size(), 100u);
    // The first draws of seed 7 from the reference model: 1, 4, 3, 0, 1, 3.
    EXPECT_EQ(std::vector<ElementType>(bag.begin(), bag.begin() + 6), Elements("WSLFWL"));
    // The prefix above ties the bag to the reference model; this compares the whole bag with the
    // generator itself, one draw for each entry in order.
    EXPECT_EQ(bag, Draws(7, 0, 100));
}

TEST(BoardResolverInit, SeedSevenTwiceGivesTheSameBagAndMinusOneContinues) {
    std::vector<ElementType> first;
    {
        BoardFixture f(false);
        ASSERT_TRUE(f.resolver.Init(ParseBoard(k_oneMove), f.tavin, nullptr, 7).Ok());
        first = f.Steps().front().m_orbsBag;
    }
    // The fixtures here are built with false, and the skip of 101 below counts on the hint's coin
    // coming from the same generator as the bag.
    BoardFixture again(false);
    BoardFixture next(false);
    // This start must come before the next one: seed 7 restarts the generator, and the -1 start
    // then picks up where this match stopped.
    ASSERT_TRUE(again.resolver.Init(ParseBoard(k_oneMove), again.tavin, Bag(""), 7).Ok());
    ASSERT_TRUE(next.resolver.Init(ParseBoard(k_oneMove), next.tavin, nullptr, -1).Ok());
    EXPECT_EQ(again.Steps().front().m_orbsBag, first);
    // The first match drew 100 bag entries and one coin for the board's only possible
    // move; the PvE match goes on from there.
    EXPECT_EQ(next.Steps().front().m_orbsBag, Draws(7, 101, 100));
}

TEST(BoardResolverInit, TheBagIsACycleSharedWithTheCaller) {
    BoardFixture f;
    auto bag = Bag("FWP");
    ASSERT_TRUE(f.resolver.Init(ParseBoard(k_oneMove), f.tavin, bag, -1).Ok());
    // Four draws from three entries go once round and one further, so F is now at the back and W
    // leads. The board was given and came to rest without a refill, so start-up itself took
    // nothing from the bag.
    EXPECT_EQ(f.resolver.GenerateElementOrbs(4), Elements("FWPF"));
    // The list itself rotated: whoever handed it over sees the bag where the match left it.
    EXPECT_EQ(*bag, Elements("WPF"));
}

TEST(BoardResolverInit, AGeneratedBoardHasNoLineAndDrawsColumnByColumn) {
    BoardFixture f;
    ASSERT_TRUE(f.resolver.Init(std::nullopt, f.tavin, nullptr, 1234567890).Ok());
    // A line is found from any cell on it, so asking at all 35 cells leaves no place for one to
    // hide.
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 5; ++y) EXPECT_TRUE(f.resolver.CheckMatch(x, y).empty()) << x << "," << y;
    }
    // Rejected draws are consumed: with the cycle F F F W P, (0,0) and (0,1) take F,
    // (0,2) rejects the third F (two below) and takes W, (0,3) P, (0,4) F, (1,0) F (one F
    // to its left), (1,1) F (one left, one below), (1,2) W.
    BoardFixture g;
    ASSERT_TRUE(g.resolver.Init(std::nullopt, g.tavin, Bag("FFFWP"), -1).Ok());
    const auto& board = g.resolver.Board();
    // The cells are listed in the order they are filled, up column 0 and then up column 1. Eight
    // cells use nine bag entries, because the rejected F is not put back.
    const std::vector<ElementType> firstCells{board[0][0].ElementType(), board[0][1].ElementType(),
                                              board[0][2].ElementType(), board[0][3].ElementType(),
                                              board[0][4].ElementType(), board[1][0].ElementType(),
                                              board[1][1].ElementType(), board[1][2].ElementType()};
    EXPECT_EQ(firstCells, Elements("FFWPFFFW"));
}

TEST(BoardResolverInit, ABagThatCannotFillTheBoardFailsInsteadOfLooping) {
    // (0,2) sees two Fire below it and rejects every entry of the cycle.
    for (const char* bag : {"F", "FFF"}) {
        BoardFixture f;
        logging::ScopedLogCapture log;
        // Fire is the bag's sole element, so drawing again could never help. The failure has to
        // come back as a status with a single log entry.
        const BoardResult result = f.resolver.Init(std::nullopt, f.tavin, Bag(bag), -1);
        EXPECT_EQ(result.status, BoardStatus::GenerationFailed) << bag;
        EXPECT_EQ(log.Entries().size(), 1u) << bag;
    }
}

TEST(BoardResolverInit, AnInvalidBoardOrBagIsRefusedBeforeAnythingChanges) {
    const std::initializer_list<std::string_view> highlight = {
        "L S F W P L S", "W P L S F W P", "S F W~ P L S F", "P L S F W P L", "F W P L S F W"};
    struct Case {
        const char* name;
        BoardGrid<OrbModel> board;
        std::shared_ptr<std::vector<ElementType>> bag;
    };
    // The bad value sits behind a valid one, so looking at the front of the bag alone would not
    // find it.
    auto badBag = Bag("FW");
    (*badBag)[1] = static_cast<ElementType>(9);
    // The two bad elements lie in opposite corners, (6,0) and (0,4), one above the accepted values
    // and one below, so the check has to cover the grid and both bounds.
    auto elementSix = ParseBoard(k_oneMove);
    elementSix[6][0].elementType = static_cast<ElementType>(6);
    auto elementMinusOne = ParseBoard(k_oneMove);
    elementMinusOne[0][4].elementType = static_cast<ElementType>(-1);
    // Count is refused as an orb type, although as an element it is accepted on a board.
    auto orbTypeCount = ParseBoard(k_oneMove);
    orbTypeCount[3][2].orbType = OrbType::Count;
    const Case cases[] = {
        {"highlight orb", ParseBoard(highlight), Bag("FWP")},
        {"element 6 on the board", elementSix, Bag("FWP")},
        {"element -1 on the board", elementMinusOne, Bag("FWP")},
        {"orb type Count on the board", orbTypeCount, Bag("FWP")},
        {"bag value 9", ParseBoard(k_oneMove), badBag},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the checks below meaningful: no step and no sequence
        // can be left from an earlier start.
        BoardFixture f;
        logging::ScopedLogCapture log;
        EXPECT_EQ(f.resolver.Init(c.board, f.tavin, c.bag, 7).status, BoardStatus::Refused) << c.name;
        EXPECT_TRUE(f.Steps().empty()) << c.name;
        // The sequence pointer is still null, so Init refused before it took hold of the caller's
        // sequence.
        EXPECT_EQ(f.resolver.tavin, nullptr) << c.name;
        EXPECT_EQ(log.Entries().size(), 1u) << c.name;
    }
}

TEST(BoardResolverInit, ACountInTheBagFallsAsAnOrbOfNoElement) {
    BoardFixture f;
    // One cell to the right is five places further in the cycle, which is two modulo three, so
    // neighbours differ along rows as well as columns and no draw is rejected.
    ASSERT_TRUE(f.resolver.Init(std::nullopt, f.tavin, Bag("CFW"), -1).Ok());
    // The cycle C F W never completes a line column by column, so every third cell of 35
    // is Count; a reshuffle, if any, keeps the counts.
    int counted = 0;
    // In fill order Count takes places 0, 3, 6 and so on up to 33 of the 35 cells, which makes 12.
    for (const auto& column : f.resolver.Board()) {
        for (const auto& orb : column) counted += orb.ElementType() == ElementType::Count ? 1 : 0;
    }
    EXPECT_EQ(counted, 12);
}

// Mended: a board the rules made from such a bag used to be refused when it came back, so
// a PvP resynchronisation of it failed. Its snapshot now loads, and its board starts a
// match, Count orbs, specials of no element and Count in the bag included.
TEST(BoardResolverLoadSnapshot, ABoardHoldingCountOrbsIsAcceptedBack) {
    BoardFixture made;
    ASSERT_TRUE(made.resolver.Init(std::nullopt, made.tavin, Bag("CFW"), -1).Ok());
    // The last step is the one to copy: if start-up reshuffles, the first step stays blank and the
    // board is in the second.
    BoardSnapshot snapshot = made.Steps().back();
    snapshot.board[0][0] = BoardInfo(OrbType::SpecialCross, ElementType::Count);
    // Guards the premise: the rotated bag still holds its one Count, so loading the snapshot also
    // tests a Count in the bag.
    ASSERT_EQ(std::count(snapshot.m_orbsBag.begin(), snapshot.m_orbsBag.end(), ElementType::Count), 1);

    BoardFixture resynchronised;
    // Starting from another board and bag shows that the load replaces both.
    ASSERT_TRUE(resynchronised.Load(k_oneMove, "WP").Ok());
    ASSERT_TRUE(resynchronised.resolver.LoadSnapshot(snapshot).Ok());
    EXPECT_EQ(Picture(resynchronised.resolver.Board()), Picture(snapshot.board));
    EXPECT_TRUE(resynchronised.resolver.Board()[0][0].IsSpecialCross());
    // Three draws go once round the three-entry bag, so they return it in its stored order,
    // starting from its front.
    EXPECT_EQ(resynchronised.resolver.GenerateElementOrbs(3), snapshot.m_orbsBag);

    // The same cells now go in through Init. OrbModel takes the element first and BoardInfo the
    // orb type first, so the arguments change places in the copy.
    BoardGrid<OrbModel> grid{};
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 5; ++y) grid[x][y] = OrbModel(snapshot.board[x][y].ElementType, snapshot.board[x][y].OrbType);
    }
    BoardFixture started;
    ASSERT_TRUE(started.resolver.Init(grid, started.tavin, Bag("CFW"), -1).Ok());
    EXPECT_EQ(Picture(started.resolver.Board()), Picture(snapshot.board));
}

// Lines are rejected while a board is generated, not when one is handed in: the F F F at the left
// of row 0 stays where it is. Boards for other tests can therefore be drawn with lines in them.
TEST(BoardResolverInit, ALoadedBoardKeepsItsLine) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L", "F F F L S F W"},
                       "WP")
                    .Ok());
    EXPECT_EQ(f.resolver.CheckMatch(0, 0).size(), 3u);
}

TEST(BoardResolverMoves, CellsOffTheBoardAreRefusedUnrecorded) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(k_oneMove, "WP").Ok());
    const std::string before = Picture(f.resolver.Board());
    logging::ScopedLogCapture log;
    // The three calls step just over different edges: column 7 as the first cell, row -1 as the
    // second, and row 5 for a double tap.
    EXPECT_EQ(f.resolver.SwapOrbs({7, 0}, {6, 0}, 1).status, BoardStatus::Refused);
    EXPECT_EQ(f.resolver.SwapOrbs({0, 0}, {0, -1}, 1).status, BoardStatus::Refused);
    EXPECT_EQ(f.resolver.CheckSpecialDoubleClick({0, 5}, 1).status, BoardStatus::Refused);
    EXPECT_EQ(log.Entries().size(), 3u);
    // A refusal is not an invalid swap: the invalid-swap counter stays at zero too, so listeners
    // hear nothing of it.
    EXPECT_EQ(f.invalidSwaps + f.validSwaps + f.validDoubleClicks, 0);
    // The one entry is the start of the match.
    EXPECT_EQ(f.history.GameSnapshots().size(), 1u);
    EXPECT_EQ(Picture(f.resolver.Board()), before);
    EXPECT_EQ(f.resolver.GetOrbTypeAt({9, 9}), ElementType::Count);
}

TEST(BoardResolverMoves, AnInvalidSwapIsUndoneAndRecordsNothing) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(k_oneMove, "WP").Ok());
    const std::string before = Picture(f.resolver.Board());
    // F at (0,0) and P at (0,1) change places, giving P F P F on row 0, F L S on row 1 and P F S W
    // L up column 0. No line results, so the swap is taken back. Unlike a refused cell, this does
    // raise the invalid-swap event.
    EXPECT_EQ(f.resolver.SwapOrbs({0, 0}, {0, 1}, 1).status, BoardStatus::InvalidSwap);
    EXPECT_EQ(f.invalidSwaps, 1);
    EXPECT_EQ(Picture(f.resolver.Board()), before);
    EXPECT_EQ(f.history.GameSnapshots().size(), 1u);
    EXPECT_TRUE(f.matchEnds.empty());
}

TEST(BoardResolverMoves, ADoubleTapWithoutAnUnfiredSpecialRecordsNothing) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(k_oneMove, "WP").Ok());
    // The cell (3,2) holds a plain P, so there is nothing to fire, and the tap ends with a status
    // of its own and no event.
    EXPECT_EQ(f.resolver.CheckSpecialDoubleClick({3, 2}, 1).status, BoardStatus::NoSpecial);
    EXPECT_EQ(f.history.GameSnapshots().size(), 1u);
    EXPECT_EQ(f.validDoubleClicks, 0);
}

// Builds a snapshot from the same row pictures the loaded boards use, top row first. Board and bag
// are filled in; the other fields keep their defaults.
BoardSnapshot SnapshotOf(std::initializer_list<std::string_view> rows, std::string_view bag) {
    BoardSnapshot snapshot;
    const BoardGrid<OrbModel> grid = ParseBoard(rows);
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 5; ++y) snapshot.board[x][y] = BoardInfo(grid[x][y].orbType, grid[x][y].elementType);
    }
    snapshot.m_orbsBag = Elements(bag);
    return snapshot;
}

TEST(BoardResolverLoadSnapshot, SpecialsComeBackUnfiredAndFireAgain) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(k_oneMove, "WP").Ok());
    // The bag differs from the WP of the start, so the refill shows which of the two is in use.
    const auto snapshot =
        SnapshotOf({"L S F W P L S", "W P L S F W P", "S F W P+ L S F", "P L S F W P L", "F F P F S F W"}, "SLPWF");
    ASSERT_TRUE(f.resolver.LoadSnapshot(snapshot).Ok());
    EXPECT_EQ(f.history.GameSnapshots().size(), 1u); // loading records nothing
    ASSERT_TRUE(f.resolver.CheckSpecialDoubleClick({3, 2}, 0).Ok());
    // The tap is a move of its own, so the steps now begin with it and not with the start-up step.
    // The special goes alone in the first wave and its four neighbours in the second.
    const BoardSnapshot& tap = f.Steps().front();
    EXPECT_EQ(*tap.disabledOrbsIterations, (std::vector<Cells>{{{3, 2}}, {{3, 3}, {3, 1}, {2, 2}, {4, 2}}}));
    // The refill drew from the loaded bag: column 2 first.
    EXPECT_EQ(tap.fellOrbsInfo[0].orbsBag, Elements("S"));
}

// One fixture serves all the cases, which works only because each refusal leaves it as it was.
TEST(BoardResolverLoadSnapshot, AnInvalidSnapshotIsRefusedAndChangesNothing) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(k_oneMove, "WP").Ok());
    const std::string before = Picture(f.resolver.Board());
    auto highlight = SnapshotOf(k_stripes, "FW");
    highlight.board[6][0].OrbType = OrbType::HighlightOrb;
    auto badElement = SnapshotOf(k_stripes, "FW");
    badElement.board[0][0].ElementType = static_cast<ElementType>(-1);
    auto elementSix = SnapshotOf(k_stripes, "FW");
    elementSix.board[2][3].ElementType = static_cast<ElementType>(6);
    // The bad entry comes last, behind F and W, so the bag has to be checked to its end before any
    // of it is used.
    auto badBag = SnapshotOf(k_stripes, "FW");
    badBag.m_orbsBag.push_back(static_cast<ElementType>(6));
    const BoardSnapshot cases[] = {highlight, badElement, elementSix, badBag, SnapshotOf(k_stripes, "")};
    for (const BoardSnapshot& snapshot : cases) {
        // A capture for each case keeps the count at one entry per refusal instead of adding them
        // up.
        logging::ScopedLogCapture log;
        EXPECT_EQ(f.resolver.LoadSnapshot(snapshot).status, BoardStatus::Refused);
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(Picture(f.resolver.Board()), before);
        // Drawing both entries of WP brings the bag back to its starting point, so this check does
        // not disturb the next case. A bag taken from a refused snapshot would begin with F.
        EXPECT_EQ(f.resolver.GenerateElementOrbs(2), Elements("WP"));
    }
}

} // namespace
} // namespace board
