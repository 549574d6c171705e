// Resolving one player move on the board: the swap (or double tap), every cascade step,
// the snapshots of each step and the hint or reshuffle at rest. A long match is played
// from many seeds, always making the recorded hint's swap, so boards and moves vary the
// way they do in play.
//
// Allocations are counted by a replaced operator new, but only in a separate untimed
// replay of the same seeds: the timed loops never touch the counter.

#include "battle/rules/SnapshotManager.h"
#include "battle/rules/Tavin.h"
#include "board/rules/BoardResolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_counting{false};
long long g_allocations = 0;  // written only while g_counting, on this one thread

} // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) ++g_allocations;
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

constexpr int k_matches = 100;

// Board steps the last move recorded (each move starts a fresh list): one for a
// move that cascades no further.
std::size_t Steps(Match& match) { return match.history.GetAllBoardSnapshots().size(); }

// Allocations per move over the fixed set of matches, after one warm-up move per
// match (the resolver's first move sizes its storage): over all moves, and over the
// moves that recorded a single board step. What remains is the recorded history itself:
// the game snapshot and each list of the board steps the move keeps.
struct Allocations {
    double perMove = 0.0;
    double perSingleStepMove = 0.0;
};

Allocations AllocationsPerMove() {
    long long moves = 0;
    long long allocations = 0;
    long long singleStepMoves = 0;
    long long singleStepAllocations = 0;
    for (std::int32_t seed = 1; seed <= k_matches; ++seed) {
        Match match(seed);
        for (int move = 0; match.ok && move < k_movesPerMatch; ++move) {
            const long long before = g_allocations;
            g_counting.store(move > 0, std::memory_order_relaxed);
            match.ok = match.Move();
            g_counting.store(false, std::memory_order_relaxed);
            if (move > 0) {
                allocations += g_allocations - before;
                ++moves;
                if (Steps(match) == 1) {
                    singleStepAllocations += g_allocations - before;
                    ++singleStepMoves;
                }
            }
        }
    }
    const auto ratio = [](long long count, long long of) {
        return of == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(of);
    };
    return {ratio(allocations, moves), ratio(singleStepAllocations, singleStepMoves)};
}

// Mean time per move over a long run of matches.
void BM_ResolveMove(benchmark::State& state) {
    const Allocations allocations = AllocationsPerMove();
    std::int32_t seed = 1;
    auto match = std::make_unique<Match>(seed);
    int moves = 0;
    for (auto _ : state) {
        if (!match->ok || moves == k_movesPerMatch) {
            state.PauseTiming();
            match = std::make_unique<Match>(++seed);
            moves = 0;
            state.ResumeTiming();
        }
        match->ok = match->Move();
        ++moves;
    }
    state.counters["allocs_per_move"] = allocations.perMove;
    state.counters["allocs_per_single_step_move"] = allocations.perSingleStepMove;
}

BENCHMARK(BM_ResolveMove)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
    return values[at];
}

// Every move of the fixed set of matches timed alone: the median and the 99th
// percentile per move, and the median by the number of board steps the move
// recorded (1 to 5, and 6 for six or more). One iteration is the whole set.
void BM_MovesTimedAlone(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> all;
    std::array<std::vector<double>, 7> byDepth;
    for (auto _ : state) {
        all.clear();
        for (auto& depth : byDepth) depth.clear();
        for (std::int32_t seed = 1; seed <= k_matches; ++seed) {
            state.PauseTiming();
            Match match(seed);
            state.ResumeTiming();
            for (int move = 0; match.ok && move < k_movesPerMatch; ++move) {
                const Clock::time_point start = Clock::now();
                match.ok = match.Move();
                const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
                const std::size_t depth = std::min<std::size_t>(6, Steps(match));
                all.push_back(micros);
                if (depth >= 1) byDepth[depth].push_back(micros);
            }
        }
    }
    state.counters["median_us"] = Percentile(all, 0.5);
    state.counters["p99_us"] = Percentile(all, 0.99);
    for (std::size_t depth = 1; depth < byDepth.size(); ++depth) {
        const std::string name = "depth" + std::to_string(depth);
        state.counters[name + "_median_us"] = Percentile(byDepth[depth], 0.5);
        state.counters[name + "_moves"] = static_cast<double>(byDepth[depth].size());
    }
}

BENCHMARK(BM_MovesTimedAlone)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
