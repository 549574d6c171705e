#pragma once

#include <array>
#include <cstdint>

namespace board {

// The draws the board takes from a random source: the colour bag and the hint's coin.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // minValue + a draw in [0, maxValue - minValue).
    virtual int Next(int minValue, int maxValue) = 0;
    // A draw in [0, maxValue).
    virtual int Next(int maxValue) = 0;
};

// Knuth's subtractive generator in the exact form the server uses, so a seeded PvP match
// draws the same colour bag on both sides. All table arithmetic wraps as signed 32-bit
// integers do on the server: it is computed in uint32_t and converted back.
class SubtractiveRandom final : public RandomSource {
public:
    explicit SubtractiveRandom(std::int32_t seed);

    int Next(int minValue, int maxValue) override;
    int Next(int maxValue) override;
    // In [0, 1).
    double Sample();
    // The raw draw in [0, 2^31 - 1).
    std::int32_t InternalSample();

private:
    std::array<std::int32_t, 56> m_seedArray{}; // entries 1..55 are used
    int m_first = 0;
    int m_second = 21;
};

} // namespace board
