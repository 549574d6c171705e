// Seeded board sequences pinned by a hash of everything they record: every board step
// with its waves, specials, refills, bag and hint, every event in the order raised, the
// counters, and what each call answered. A drift in any board rule fails here loudly.

#include "BoardTestSupport.h"

#include "json/Json.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace board::test {
namespace {

std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash) {
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// One match's board driven by a move generator of its own.
struct SequenceBoard {
    battle::SnapshotManager history;
    battle::Tavin tavin;
    BoardResolver resolver{history};
    std::string events;

    SequenceBoard(float crossReach) {
        history.AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
        resolver.SetCrossBombCellsExplosion([crossReach] { return crossReach; });
        resolver.OnDeactivateOrbs.Add([this](const ElementCounts& counts) {
            events += "D";
            for (const auto& [element, count] : counts) {
                events += std::to_string(static_cast<int>(element)) + ":" + std::to_string(count) + ",";
            }
        });
        resolver.OnMatchEnd.Add([this](bool special, int focused) {
            events += "E" + std::to_string(special) + std::to_string(focused);
        });
        resolver.OnValidSwap.Add([this] { events += "V"; });
        resolver.OnInvalidSwap.Add([this] { events += "I"; });
        resolver.OnValidDoubleClick.Add([this] { events += "T"; });
        resolver.OnBoardFailed.Add([this](const BoardResult& failed) { events += "F" + failed.message; });
    }

    // A double tap on a special now and then, the recorded hint often, and otherwise a
    // swap of two neighbours picked at random, most of which make no match.
    void Move(SubtractiveRandom& moves, int focused) {
        const int kind = moves.Next(0, 10);
        if (kind == 0) {
            const int start = moves.Next(0, 35);
            for (int i = 0; i < 35; ++i) {
                const int cell = (start + i) % 35;
                const Vector2Integer at{cell / 5, cell % 5};
                if (resolver.Board()[at.x][at.y].HasSpecial()) {
                    Answer(resolver.CheckSpecialDoubleClick(at, focused));
                    return;
                }
            }
        }
        const auto& steps = history.GetAllBoardSnapshots();
        if (kind <= 3 && !steps.empty() && steps.back().suggestedMatch) {
            const SuggestedMatch hint = *steps.back().suggestedMatch;
            Answer(resolver.SwapOrbs(hint.Item1, hint.Item2, focused));
            return;
        }
        const Vector2Integer from{moves.Next(0, 7), moves.Next(0, 5)};
        const bool right = moves.Next(0, 2) == 0;
        Vector2Integer to = from + (right ? Vector2Integer::right() : Vector2Integer::up());
        if (!BoardModel::Contains(to)) to = from - (right ? Vector2Integer::right() : Vector2Integer::up());
        Answer(resolver.SwapOrbs(from, to, focused));
    }

    void Answer(const BoardResult& result) { events += "R" + std::to_string(static_cast<int>(result.status)); }

    std::uint64_t Hash(std::uint64_t hash) const {
        for (const auto& step : history.GameSnapshots()) hash = Fnv1a(json::Write(*step), hash);
        hash = Fnv1a(json::Write(resolver.orbesDestroyed), hash);
        hash = Fnv1a(events, hash);
        return Fnv1a(std::to_string(tavin.Cnt()), hash);
    }
};

struct SequenceTotals {
    std::uint64_t hash = 14695981039346656037ull;
    std::size_t moves = 0;
    std::size_t steps = 0;
    std::size_t reshuffles = 0;
    std::size_t specials = 0;
    std::size_t deepest = 0;
};

void Count(const battle::SnapshotManager& history, SequenceTotals& totals) {
    for (const auto& step : history.GameSnapshots()) {
        totals.steps += step->boardSnapshots.size();
        totals.deepest = std::max(totals.deepest, step->boardSnapshots.size());
        for (const BoardSnapshot& board : step->boardSnapshots) {
            totals.reshuffles += board.reshuffleBoard ? 1 : 0;
            totals.specials += board.specials.size();
        }
    }
}

// Seeded matches on generated bags, each alone; then pairs of matches handed one shared
// bag and moved in turn, so each draws where the other left the list.
SequenceTotals PlaySequences() {
    SequenceTotals totals;
    constexpr int k_moves = 150;
    for (std::int32_t seed = 1; seed <= 8; ++seed) {
        SequenceBoard board(seed % 2 == 0 ? 2.0f : 1.0f);
        SubtractiveRandom moves(seed * 7919);
        EXPECT_TRUE(board.resolver.Init(std::nullopt, board.tavin, nullptr, seed).Ok());
        for (int move = 0; move < k_moves; ++move) board.Move(moves, move % 3 - 1);
        totals.hash = board.Hash(totals.hash);
        totals.moves += k_moves;
        Count(board.history, totals);
    }
    for (std::int32_t seed = 11; seed <= 14; ++seed) {
        BoardRandom::Reseed(seed);
        SubtractiveRandom moves(seed * 7919);
        auto bag = std::make_shared<std::vector<ElementType>>();
        for (int i = 0; i < 37; ++i) bag->push_back(static_cast<ElementType>(moves.Next(0, seed % 2 == 0 ? 4 : 5)));
        SequenceBoard first(1.0f);
        SequenceBoard second(1.0f);
        EXPECT_TRUE(first.resolver.Init(std::nullopt, first.tavin, bag, -1).Ok());
        EXPECT_TRUE(second.resolver.Init(std::nullopt, second.tavin, bag, -1).Ok());
        for (int move = 0; move < k_moves; ++move) (move % 2 == 0 ? first : second).Move(moves, -1);
        totals.hash = second.Hash(first.Hash(totals.hash));
        for (const ElementType element : *bag) {
            totals.hash = Fnv1a(std::to_string(static_cast<int>(element)), totals.hash);
        }
        totals.moves += k_moves;
        Count(first.history, totals);
        Count(second.history, totals);
    }
    // Loaded boards: one with no possible move, which reshuffles at once, and one holding
    // row, column and cross specials, which a generated board never has.
    const std::initializer_list<std::string_view>* loaded[] = {&k_stripes, &k_crossHitsCross};
    for (std::int32_t seed = 21; seed <= 24; ++seed) {
        BoardRandom::Reseed(seed);
        SubtractiveRandom moves(seed * 7919);
        SequenceBoard board(seed % 2 == 0 ? 2.0f : 1.0f);
        EXPECT_TRUE(board.resolver.Init(ParseBoard(*loaded[seed % 2]), board.tavin, Bag("FWPLSWFPSLLPWFS"), -1).Ok());
        for (int move = 0; move < k_moves; ++move) board.Move(moves, 0);
        totals.hash = board.Hash(totals.hash);
        totals.moves += k_moves;
        Count(board.history, totals);
    }
    BoardRandom::ResetForTests();
    return totals;
}

TEST(BoardSequence, SeededSequencesKeepTheirGoldenHash) {
    const SequenceTotals totals = PlaySequences();
    // What the sequences reach, so that the hash covers cascades, specials and reshuffles.
    EXPECT_EQ(totals.moves, 2400u);
    EXPECT_EQ(totals.steps, 1792u);
    EXPECT_EQ(totals.reshuffles, 3u);
    EXPECT_EQ(totals.specials, 182u);
    EXPECT_EQ(totals.deepest, 12u);
    EXPECT_EQ(totals.hash, 8902597201122593287ull);
}

} // namespace
} // namespace board::test
