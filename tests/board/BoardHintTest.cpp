#include "board/BoardTestSupport.h"
#include "logging/Logger.h"

#include <gtest/gtest.h>

#include <set>

namespace board {
namespace {

using namespace board::test;

struct ChoiceCase {
    const char* name;
    std::vector<Cells> candidates;
    std::set<std::size_t> withSpecial; // indices of candidates holding a special
    std::deque<int> coins;
    std::optional<std::size_t> chosen;
    int coinsDrawn;
};

const Cells k_a{{0, 0}, {0, 1}, {0, 2}};
const Cells k_b{{1, 0}, {1, 1}, {1, 2}};
const Cells k_four{{2, 0}, {2, 1}, {2, 2}, {2, 3}};
const Cells k_single{{6, 4}};

const ChoiceCase k_choices[] = {
    {"NoCandidate", {}, {}, {}, std::nullopt, 0},
    // The first candidate always draws a coin, and is taken whatever it shows.
    {"FirstTakenWhateverTheCoin", {k_a}, {}, {0}, 0, 1},
    {"PlainReplacesSpecialWithoutACoin", {k_a, k_b}, {0}, {1}, 1, 1},
    {"SpecialAfterPlainIsACoinHeads", {k_a, k_b}, {1}, {0, 1}, 1, 2},
    {"SpecialAfterPlainIsACoinTails", {k_a, k_b}, {1}, {0, 0}, 0, 2},
    {"EqualPlainTieHeads", {k_a, k_b}, {}, {1, 1}, 1, 2},
    {"EqualPlainTieTails", {k_a, k_b}, {}, {1, 0}, 0, 2},
    {"LongerAfterShorterIsNeverChosen", {k_a, k_four}, {}, {0, 1}, 0, 1},
    {"ShorterAfterLongerWinsWithoutACoin", {k_four, k_a}, {}, {0}, 1, 1},
    {"LoneSpecialIsTheFallback", {k_single}, {0}, {}, 0, 0},
    {"ALineBeatsTheFallback", {k_single, k_a}, {0}, {0}, 1, 1},
};

TEST(BoardResolverHint, ChoiceAmongCandidates) {
    for (const ChoiceCase& c : k_choices) {
        ScriptedRandom coin(c.coins);
        const auto hasSpecial = [&](const Cells& cells) {
            for (std::size_t i : c.withSpecial) {
                if (c.candidates[i] == cells) return true;
            }
            return false;
        };
        const auto chosen = BoardResolver::ChooseSuggestedMatch(c.candidates, hasSpecial, coin);
        if (c.chosen) {
            ASSERT_TRUE(chosen) << c.name;
            EXPECT_EQ(*chosen, c.candidates[*c.chosen]) << c.name;
        } else {
            EXPECT_FALSE(chosen) << c.name;
        }
        EXPECT_EQ(coin.draws, c.coinsDrawn) << c.name;
    }
}

// The stripes with Fire at (1,0) and (3,0). The only candidate is (2,0) for Fire: runs
// left (1,0) (0,0) and right (3,0), gathered up, down, left, right. The hint tries
// (1,0) up, left, right, then (0,0) up, right, which all fail, then (3,0) up (fails)
// and left: Fire into (2,0) lines up with (1,0) and (0,0).
TEST(BoardResolverHint, TheOnlyCandidateAndItsSwap) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L", "F F P F S F W"}, "WP")
                    .Ok());
    EXPECT_EQ(f.resolver.GetPossibleMatches(), (std::vector<Cells>{{{1, 0}, {0, 0}, {3, 0}}}));
    EXPECT_EQ(f.coin->draws, 1);
    const BoardSnapshot& initial = f.Steps().front();
    ASSERT_TRUE(initial.suggestedMatch);
    EXPECT_EQ(*initial.suggestedMatch, (SuggestedMatch{{3, 0}, {2, 0}}));
    EXPECT_EQ(Picture(initial.board), Picture(f.resolver.Board()));
    EXPECT_EQ(initial.m_orbsBag, Elements("WP"));
    EXPECT_EQ(f.resolver.SwapOrbs(initial.suggestedMatch->Item1, initial.suggestedMatch->Item2, 0).status,
              BoardStatus::Ok);
}

// Kept as the server plays it: a board at rest whose only candidate is an unfired special
// gets no hint and is never reshuffled.
TEST(BoardResolverHint, AnUnfiredSpecialAloneMeansNoHintAndNoReshuffle) {
    BoardFixture f;
    ASSERT_TRUE(f.Load({"L S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L", "F+ W P L S F W"}, "WP")
                    .Ok());
    ASSERT_EQ(f.Steps().size(), 1u);
    EXPECT_FALSE(f.Steps()[0].reshuffleBoard);
    EXPECT_FALSE(f.Steps()[0].suggestedMatch);
    EXPECT_EQ(f.tavin.Cnt(), 0);
    EXPECT_EQ(f.coin->draws, 0);
}

// The stripes have no possible move, so start-up reshuffles. Elements in order of first
// appearance: F P S W L, each with its cells in scan order. Worked by hand for the first
// column and a half (sequence values 223 121 186 227 129 94 118 150 237 77, each scaled
// into the five choices): (0,0) takes L from (0,4), (0,1) S from (0,2), (0,2) W from
// (0,3), (0,3) L from (1,1), (0,4) S from (1,4), (1,0) P from (0,1), (1,1) S from (2,1),
// (1,2) S from (3,3) (one Shadow to its left, one below: no line), (1,3) L from (2,3),
// (1,4) P from (1,3).
TEST(BoardResolverHint, AReshuffleKeepsTheOrbsLeavesNoLineAndRecordsEveryMove) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(k_stripes, "WP").Ok());
    ASSERT_EQ(f.Steps().size(), 2u);
    const BoardSnapshot& initial = f.Steps()[0];
    EXPECT_EQ(initial, BoardSnapshot{});

    const BoardSnapshot& reshuffle = f.Steps()[1];
    EXPECT_TRUE(reshuffle.reshuffleBoard);
    EXPECT_FALSE(reshuffle.suggestedMatch);
    EXPECT_EQ(reshuffle.m_orbsBag, Elements("WP"));
    ASSERT_EQ(reshuffle.fellOrbsInfo.size(), 1u);
    const FellOrbsInfo& moves = reshuffle.fellOrbsInfo[0];
    EXPECT_TRUE(moves.disabledOrbs.empty());
    EXPECT_TRUE(moves.orbsBag.empty());
    ASSERT_EQ(moves.movements.size(), 35u);
    const auto all = Moves(moves.movements);
    EXPECT_EQ((std::vector<std::pair<Vector2Integer, Vector2Integer>>(all.begin(), all.begin() + 10)),
              (std::vector<std::pair<Vector2Integer, Vector2Integer>>{{{0, 4}, {0, 0}},
                                                                      {{0, 2}, {0, 1}},
                                                                      {{0, 3}, {0, 2}},
                                                                      {{1, 1}, {0, 3}},
                                                                      {{1, 4}, {0, 4}},
                                                                      {{0, 1}, {1, 0}},
                                                                      {{2, 1}, {1, 1}},
                                                                      {{3, 3}, {1, 2}},
                                                                      {{2, 3}, {1, 3}},
                                                                      {{1, 3}, {1, 4}}}));

    const BoardGrid<OrbModel> before = ParseBoard(k_stripes);
    std::set<std::pair<int, int>> destinations;
    for (const auto& [from, to] : all) {
        destinations.insert({to.x, to.y});
        EXPECT_EQ(reshuffle.board[to.x][to.y].ElementType, before[from.x][from.y].elementType);
    }
    EXPECT_EQ(destinations.size(), 35u);
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 5; ++y) {
            EXPECT_TRUE(f.resolver.CheckMatch(x, y).empty());
            EXPECT_EQ(reshuffle.board[x][y].OrbType, OrbType::BoardOrb);
        }
    }
    EXPECT_FALSE(f.resolver.GetPossibleMatches().empty());
    EXPECT_GE(f.tavin.Cnt(), 35);
}

// One element everywhere admits no layout: every attempt fails on (0,2), three draws each,
// until the attempts come back to a sequence position already tried. The board is kept,
// nothing is recorded, and the error reaches the caller instead of a hang.
TEST(BoardResolverHint, AReshuffleWithNoLayoutFailsAndKeepsTheBoard) {
    const std::initializer_list<std::string_view> fire = {
        "F F F F F F F", "F F F F F F F", "F F F F F F F", "F F F F F F F", "F F F F F F F"};
    BoardFixture f;
    logging::ScopedLogCapture log;
    EXPECT_EQ(f.Load(fire, "WP").status, BoardStatus::ReshuffleFailed);
    EXPECT_EQ(f.Steps().size(), 1u);
    EXPECT_EQ(Picture(f.resolver.Board()), Picture(fire));
    EXPECT_EQ(f.tavin.Cnt(), 0); // 200 attempts of three draws went all the way round
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(BoardResolverHint, AReshuffleFromAPositionOutsideTheSequenceFails) {
    BoardFixture f;
    logging::ScopedLogCapture log;
    f.tavin.SetCnt(250);
    EXPECT_EQ(f.Load(k_stripes, "WP").status, BoardStatus::ReshuffleFailed);
    EXPECT_EQ(Picture(f.resolver.Board()), Picture(k_stripes));
    EXPECT_EQ(f.tavin.Cnt(), 250);
}

// A double-tapped row special clears row 0 of the stripes and the bag refills row 4 with
// F W P L S F W, which continues the stripes: the board at rest has no possible move. With
// the sequence position out of range no reshuffle can be drawn: the move reports the
// failure (the match is then aborted) and raises no OnMatchEnd. Mended: the half-done move
// used to stay on the board and in the history without its end; it is now undone whole.
TEST(BoardResolverHint, AMoveEndingInAFailedReshuffleIsUndoneAndRaisesNoMatchEnd) {
    BoardFixture f;
    const std::initializer_list<std::string_view> rowSpecial = {"L S F W P L S", "W P L S F W P", "S F W P L S F",
                                                                "P L S F W P L", "F W P L- S F W"};
    ASSERT_TRUE(f.Load(rowSpecial, "FWPLSFW").Ok());
    f.tavin.SetCnt(250);
    std::vector<BoardStatus> failures;
    f.resolver.OnBoardFailed.Add([&](const BoardResult& failure) { failures.push_back(failure.status); });
    logging::ScopedLogCapture log;
    EXPECT_EQ(f.resolver.CheckSpecialDoubleClick({3, 0}, 2).status, BoardStatus::ReshuffleFailed);
    EXPECT_EQ(f.history.GameSnapshots().size(), 1u);
    EXPECT_EQ(f.Steps().size(), 1u);
    EXPECT_EQ(Picture(f.resolver.Board()), Picture(rowSpecial));
    EXPECT_EQ(f.resolver.GenerateElementOrbs(7), Elements("FWPLSFW"));
    EXPECT_EQ(f.tavin.Cnt(), 250);
    EXPECT_TRUE(f.matchEnds.empty());
    EXPECT_EQ(failures, std::vector<BoardStatus>{BoardStatus::ReshuffleFailed});
    EXPECT_EQ(log.Entries().size(), 1u);
}

} // namespace
} // namespace board
