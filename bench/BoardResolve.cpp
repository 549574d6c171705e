// Resolving one player move on the board: the swap (or double tap), every cascade step,
// the snapshots of each step and the hint or reshuffle at rest. A long match is played
// from many seeds, always making the recorded hint's swap, so boards and moves vary the
// way they do in play. Allocations per move are counted with a replaced operator new.

#include "battle/rules/SnapshotManager.h"
#include "battle/rules/Tavin.h"
#include "board/rules/BoardResolver.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocations{0};

} // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// One match: a fresh history, sequence and resolver on a generated board.
struct Match {
    battle::SnapshotManager history;
    battle::Tavin tavin;
    board::BoardResolver resolver{history};

    explicit Match(std::int32_t seed) {
        history.AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
        resolver.OnDeactivateOrbs.Add([](const board::ElementCounts& counts) { benchmark::DoNotOptimize(&counts); });
        resolver.OnMatchEnd.Add([](bool special, int focused) { benchmark::DoNotOptimize(special || focused > 0); });
        ok = resolver.Init(std::nullopt, tavin, nullptr, seed).Ok();
    }

    // Plays the recorded hint, or fires a special when the board has no hint.
    bool Move() {
        const auto& steps = history.GetAllBoardSnapshots();
        const auto& hint = steps.empty() ? std::nullopt : steps.back().suggestedMatch;
        if (hint) return resolver.SwapOrbs(hint->Item1, hint->Item2, 0).Ok();
        for (int x = 0; x < 7; ++x) {
            for (int y = 0; y < 5; ++y) {
                if (resolver.Board()[x][y].HasSpecial()) return resolver.CheckSpecialDoubleClick({x, y}, 0).Ok();
            }
        }
        return false;
    }

    bool ok = false;
};

constexpr int k_movesPerMatch = 40;

void BM_ResolveMove(benchmark::State& state) {
    std::int32_t seed = 1;
    auto match = std::make_unique<Match>(seed);
    int moves = 0;
    long long allocations = 0;
    for (auto _ : state) {
        if (!match->ok || moves == k_movesPerMatch) {
            state.PauseTiming();
            match = std::make_unique<Match>(++seed);
            moves = 0;
            state.ResumeTiming();
        }
        const long long before = g_allocations.load(std::memory_order_relaxed);
        g_counting.store(true, std::memory_order_relaxed);
        const bool moved = match->Move();
        g_counting.store(false, std::memory_order_relaxed);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        match->ok = moved;
        ++moves;
    }
    state.counters["allocs_per_move"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ResolveMove)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
