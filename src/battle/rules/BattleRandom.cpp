/*
 * Keeps two generators and the tick-count callback in one static state shared by the whole
 * process. Each accessor creates its generator on first use, seeded from the tick count, unless a
 * reseed or a scripted source has filled the slot already. Replacing or resetting a generator
 * destroys the old one, so callers must not hold on to a returned reference.
 */
#include "battle/rules/BattleRandom.h"

namespace battle {

namespace {

struct State {
    std::unique_ptr<board::RandomSource> pve;
    std::unique_ptr<board::RandomSource> firstPlayer;
    BattleRandom::TickCountSource tickCount;
};

State& GetState() {
    static State state;
    return state;
}

board::RandomSource& Lazy(std::unique_ptr<board::RandomSource>& source) {
    if (!source) source = std::make_unique<board::SubtractiveRandom>(BattleRandom::TickCount());
    return *source;
}

} // namespace

board::RandomSource& BattleRandom::Pve() { return Lazy(GetState().pve); }

void BattleRandom::ReseedPve(std::int32_t seed) { GetState().pve = std::make_unique<board::SubtractiveRandom>(seed); }

board::RandomSource& BattleRandom::FirstPlayer() { return Lazy(GetState().firstPlayer); }

void BattleRandom::ReseedFirstPlayer(std::int32_t seed) {
    GetState().firstPlayer = std::make_unique<board::SubtractiveRandom>(seed);
}

std::int32_t BattleRandom::TickCount() {
    const State& state = GetState();
    return state.tickCount ? state.tickCount() : 0;
}

// Affects later seeding only: a generator that already exists keeps its sequence.
void BattleRandom::SetTickCountSource(TickCountSource source) { GetState().tickCount = std::move(source); }

// The tick-count callback stays installed.
void BattleRandom::ResetForTests() {
    GetState().pve.reset();
    GetState().firstPlayer.reset();
}

void BattleRandom::SetPveForTests(std::unique_ptr<board::RandomSource> source) { GetState().pve = std::move(source); }

void BattleRandom::SetFirstPlayerForTests(std::unique_ptr<board::RandomSource> source) {
    GetState().firstPlayer = std::move(source);
}

} // namespace battle
