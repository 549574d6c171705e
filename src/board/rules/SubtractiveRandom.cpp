/*
 * Produces a repeatable number sequence from a seed. The constructor fills and mixes a 55-entry
 * table, then each draw subtracts one entry from another and stores the result back. Sample scales
 * a draw to a fraction and both Next overloads scale that to a range, so every call uses up one
 * draw and the order of calls matters.
 */
#include "board/rules/SubtractiveRandom.h"

#include <limits>

namespace board {

namespace {

constexpr std::int32_t k_modulus = std::numeric_limits<std::int32_t>::max(); // 2^31 - 1
constexpr std::int32_t k_seedBase = 161803398;

// Unsigned arithmetic wraps where signed overflow would be undefined. A large seed can leave entry
// 55 negative, and subtracting that may pass 2^31 - 1.
std::int32_t Subtract(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

SubtractiveRandom::SubtractiveRandom(std::int32_t seed) {
    // The smallest int32 has no positive counterpart, so the largest stands in. A seed and its
    // negation give the same sequence.
    const std::int32_t magnitude =
        seed == std::numeric_limits<std::int32_t>::min() ? k_modulus : (seed < 0 ? -seed : seed);
    std::int32_t m = Subtract(k_seedBase, magnitude);
    m_seedArray[55] = m;
    std::int32_t k = 1;
    // j runs through (21 * i) mod 55.
    int j = 0;
    for (int i = 1; i < 55; ++i) {
        // Visits 21, 42, 8 and so on, reaching each of entries 1 to 54 once; entry 55 is already
        // set.
        j += 21;
        if (j >= 55) j -= 55;
        m_seedArray[j] = k;
        k = Subtract(m, k);
        if (k < 0) k = Add(k, k_modulus);
        m = m_seedArray[j];
    }
    // Entry i takes away entry 1 + (i + 30) mod 55: i + 31 up to i = 24, then i - 24.
    const auto mix = [this](int i, int other) {
        std::int32_t& entry = m_seedArray[static_cast<std::size_t>(i)];
        entry = Subtract(entry, m_seedArray[static_cast<std::size_t>(other)]);
        if (entry < 0) entry = Add(entry, k_modulus);
    };
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 1; i <= 24; ++i) mix(i, i + 31);
        // Must follow the loop above, as entries 25 to 55 subtract entries 1 to 31, the first 24
        // of them already mixed in this pass.
        for (int i = 25; i < 56; ++i) mix(i, i - 24);
    }
}

std::int32_t SubtractiveRandom::InternalSample() {
    if (++m_first >= 56) m_first = 1;
    if (++m_second >= 56) m_second = 1;
    std::int32_t value = Subtract(m_seedArray[m_first], m_seedArray[m_second]);
    // Keeps the draw below the modulus, so Sample never reaches 1.
    if (value == k_modulus) --value;
    if (value < 0) value = Add(value, k_modulus);
    m_seedArray[m_first] = value;
    return value;
}

double SubtractiveRandom::Sample() { return static_cast<double>(InternalSample()) / static_cast<double>(k_modulus); }

int SubtractiveRandom::Next(int minValue, int maxValue) {
    // The range is taken in 64 bits so that extreme bounds cannot overflow; the board
    // only asks for small ranges.
    const double range = static_cast<double>(static_cast<std::int64_t>(maxValue) - minValue);
    // Next(3, 8) with a sample of 0.5 gives 3 + 2 = 5. Equal bounds give minValue but still use a
    // draw.
    const auto offset = static_cast<std::int64_t>(Sample() * range);
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(minValue) + offset));
}

int SubtractiveRandom::Next(int maxValue) { return static_cast<int>(Sample() * static_cast<double>(maxValue)); }

} // namespace board
