#pragma once

#include "board/rules/SubtractiveRandom.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace board {

// The board's random source for the whole process (colour bags and the hint's coin) in
// PvE, which continues it across matches; a PvP match draws from a generator of its own
// (BoardResolver::UseOwnRandom). On first use it is seeded from a millisecond tick count,
// which the application injects: rules code reads no clock.
class BoardRandom {
public:
    using TickCountSource = std::function<std::int32_t()>;

    static RandomSource& Instance();
    static void Reseed(std::int32_t seed);

    // The application sets the device's millisecond tick count here at start-up; until
    // then a first use seeds with 0.
    static void SetTickCountSource(TickCountSource source);

    // Tests: forget the current source, so the next use seeds from the tick source again.
    static void ResetForTests();
    // Tests: replace the source by a scripted one until the next reseed or reset.
    static void SetForTests(std::unique_ptr<RandomSource> source);
};

} // namespace board
