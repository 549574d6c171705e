/*
 * Keeps one random source for the whole process, created on first use and replaceable by a new
 * seed or by a ready-made source.
 */
#include "board/rules/BoardRandom.h"

namespace board {

namespace {

struct State {
    std::unique_ptr<RandomSource> source;
    BoardRandom::TickCountSource tickCount;
};

State& GetState() {
    static State state;
    return state;
}

} // namespace

RandomSource& BoardRandom::Instance() {
    State& state = GetState();
    if (!state.source) {
        // The tick count is read only when a source has to be created, so it must be set before
        // the first Instance call; otherwise the seed is 0 and the sequence repeats on every run.
        const std::int32_t seed = state.tickCount ? state.tickCount() : 0;
        state.source = std::make_unique<SubtractiveRandom>(seed);
    }
    return *state.source;
}

// Destroys the former source, so a reference kept from Instance is no longer valid and has to be
// fetched again.
void BoardRandom::Reseed(std::int32_t seed) { GetState().source = std::make_unique<SubtractiveRandom>(seed); }

void BoardRandom::SetTickCountSource(TickCountSource source) { GetState().tickCount = std::move(source); }

void BoardRandom::ResetForTests() { GetState().source.reset(); }

void BoardRandom::SetForTests(std::unique_ptr<RandomSource> source) { GetState().source = std::move(source); }

} // namespace board
