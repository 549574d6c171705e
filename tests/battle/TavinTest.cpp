/*
 * Checks the fixed number sequence behind battle draws: the scaling of a value into a range, the
 * step to the next position and the wrap at the end. Each case sets a position, draws once and
 * compares both the result and the new position.
 */
#include "battle/rules/Tavin.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace battle {
namespace {

struct DrawCase {
    const char* name;
    std::int32_t position;
    std::int32_t pMin;
    std::int32_t pMax;
    std::int32_t expected;
    std::int32_t nextPosition;
};

// value / 256 * pMax, floored, plus pMin; the position wraps after the last entry.
const DrawCase k_draws[] = {
    {"FreshFirst", 0, 0, 5, 4, 1},          // 223/256*5 = 4.36
    {"FreshSecond", 1, 0, 5, 2, 2},         // 121/256*5 = 2.36
    {"SmallestValue", 171, 0, 3, 0, 172},   // 1
    {"LargestValue", 33, 0, 3, 2, 34},      // 255
    {"LastEntryWraps", 199, 0, 256, 233, 0}, // 233/256*256
    {"WidthOneIsTheMinimum", 5, 10, 1, 10, 6},
    {"WidthZeroIsTheMinimum", 7, -3, 0, -3, 8},
};

TEST(Tavin, Draws) {
    for (const DrawCase& c : k_draws) {
        Tavin tavin;
        tavin.SetCnt(c.position);
        EXPECT_EQ(tavin.Next(c.pMin, c.pMax), c.expected) << c.name;
        EXPECT_EQ(tavin.Cnt(), c.nextPosition) << c.name;
    }
}

TEST(Tavin, TheTableSumsToItsKnownTotal) {
    Tavin tavin;
    int sum = 0;
    // A width of 256 cancels the division, so each draw returns the raw entry; ending at position
    // 0 shows that exactly one full pass was summed.
    for (int i = 0; i < Tavin::k_length; ++i) sum += tavin.Next(0, 256);
    EXPECT_EQ(sum, 25076);
    EXPECT_EQ(tavin.Cnt(), 0);
}

TEST(Tavin, ADrawOutsideTheSequenceFailsAndKeepsThePosition) {
    // 200 is the first position past the last entry, 199.
    for (const std::int32_t position : {200, -1, 100000}) {
        Tavin tavin;
        tavin.SetCnt(position);
        EXPECT_THROW(tavin.Next(0, 5), std::out_of_range);
        EXPECT_EQ(tavin.Cnt(), position);
    }
}

} // namespace
} // namespace battle
