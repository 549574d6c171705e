#pragma once

#include "board/rules/SubtractiveRandom.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace battle {

// The battle's process-wide random sources, none of which the server reproduces:
// - the PvE source: the order in which enemies act and the targets of normal attacks in
//   battles against the computer; seeded once, on first use, from the tick count;
// - the turn rules' source: who starts a PvP match when the server names nobody, for a
//   turn resolver built without a generator of its own (a PvP GameResolver gives its turn
//   rules one seeded with the match seed; only the same generator as the server's would
//   reproduce its choice: the subtractive generator is our choice);
// - the seed of each new bot's own generator, from the tick count.
// Rules code reads no clock: the application injects a millisecond tick count, and until
// it does every seed is 0.
class BattleRandom {
public:
    using TickCountSource = std::function<std::int32_t()>;

    static board::RandomSource& Pve();
    static void ReseedPve(std::int32_t seed);

    static board::RandomSource& FirstPlayer();
    static void ReseedFirstPlayer(std::int32_t seed);

    static std::int32_t TickCount();
    static void SetTickCountSource(TickCountSource source);

    // Tests: forget both sources, so the next use seeds from the tick count again.
    static void ResetForTests();
    // Tests: replace a source by a scripted one until the next reseed or reset.
    static void SetPveForTests(std::unique_ptr<board::RandomSource> source);
    static void SetFirstPlayerForTests(std::unique_ptr<board::RandomSource> source);
};

} // namespace battle
