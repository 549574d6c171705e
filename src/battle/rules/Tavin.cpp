/*
 * Walks a fixed circle of 200 numbers and scales each one into the range asked for, so the same
 * position and arguments give the same result. The position is the only state a draw changes, so
 * restoring it resumes the sequence at that point.
 */
#include "battle/rules/Tavin.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace battle {

namespace {

// The entries run from 1 to 255. Their order and values decide every draw, so both sides of a
// match need the same table.
constexpr std::array<std::int32_t, Tavin::k_length> k_numbers = {
    223, 121, 186, 227, 129, 94,  118, 150, 237, 77,  111, 198, 206, 212, 29,  56,  187, 159, 86,  14,
    99,  102, 42,  156, 47,  218, 254, 71,  174, 16,  142, 216, 78,  255, 135, 130, 84,  238, 242, 36,
    95,  68,  231, 51,  125, 19,  197, 88,  140, 59,  176, 138, 73,  53,  232, 79,  40,  5,   103, 193,
    202, 28,  76,  6,   106, 75,  10,  100, 190, 112, 25,  143, 22,  244, 92,  89,  199, 62,  69,  219,
    251, 44,  82,  188, 214, 107, 30,  61,  85,  208, 234, 115, 179, 23,  228, 81,  229, 136, 240, 165,
    2,   46,  139, 247, 12,  250, 145, 205, 137, 122, 246, 15,  38,  166, 248, 41,  26,  33,  4,   222,
    194, 185, 18,  98,  109, 93,  209, 215, 217, 149, 182, 48,  132, 141, 134, 108, 181, 32,  151, 34,
    70,  167, 17,  52,  7,   204, 147, 158, 114, 80,  235, 8,   236, 239, 35,  157, 101, 154, 162, 225,
    241, 164, 183, 31,  148, 58,  161, 37,  87,  119, 252, 1,   63,  117, 27,  104, 201, 113, 116, 170,
    13,  213, 72,  21,  60,  153, 67,  221, 20,  160, 175, 127, 124, 91,  128, 249, 24,  123, 178, 233,
};

} // namespace

Tavin::Tavin() : m_numbers(k_numbers) {}

std::int32_t Tavin::Next(std::int32_t pMin, std::int32_t pMax) {
    // Checked before the array is read, because SetCnt stores whatever it is given.
    if (!IsValidPosition(m_cnt)) {
        throw std::out_of_range("Tavin position " + std::to_string(m_cnt) + " is outside 0.." +
                                std::to_string(k_length - 1));
    }
    const std::int32_t value = m_numbers[static_cast<std::size_t>(m_cnt)];
    // Position 199 is followed by 0.
    m_cnt = m_cnt < k_length - 1 ? m_cnt + 1 : 0;
    // The factor is 1/256, so the fraction stays below 1 and pMax itself is not reached. At
    // position 0, Next(5, 10) takes 223: 223 / 256 x 10 = 8.71, floored to 8, plus 5 gives 13.
    const double scaled = std::floor(static_cast<double>(value) * 0.00390625 * static_cast<double>(pMax));
    // Whole already; taken through 64 bits so that no range can overflow the conversion.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(scaled) + static_cast<std::int64_t>(pMin)));
}

} // namespace battle
