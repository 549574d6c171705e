#include "modes/Helper.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace modes {
namespace {

TEST(Helper, IsLowerVersionComparesTheFirstDifferingCommonPosition) {
    struct Case {
        const char* mail;
        const char* app;
        bool lower;
    };
    const Case cases[] = {
        {"1.5", "2.0", false},
        {"1.10", "1.9", true}, // whole numbers, not text
        {"1.2.3", "1.2", false}, // positions only the longer text has are not compared
        {"2", "1.9", true},
        {"1.3.0", "1.2.9", true},
        {"1.3.0", "1.3.0", false},
        {"1.3.0", "1.3.1", false},
        {"1.3.0", "2.0.5", false}, // the first part decides; the lower second part does not count
        {"1.3.0", "0.9.9", true},
        {"01.3", "1.3", false}, // leading zeros read as the same number
        {"", "1.0", false},
        {"1.x", "1.0", false}, // not a number: no decision, not lower
        {"1..5", "1.0.1", false},
        {"-1", "0", false},
        {"99999999999999999999999", "1", false}, // out of range: not a number
        {"1.4", "1.3.beta", true}, // decided before the unreadable part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Helper::IsLowerVersion(c.mail, c.app), c.lower) << "mail " << c.mail << ", app " << c.app;
    }
}

TEST(Helper, AddSpaceForThousandsGroupsDigitsInThrees) {
    struct Case {
        std::int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {999, "999"},
        {1000, "1 000"},
        {0, "0"},
        {1234567, "1 234 567"},
        {100000, "100 000"},
        {-1234, "-1 234"},
        {-999, "-999"},
        {INT32_MAX, "2 147 483 647"},
        {INT32_MIN, "-2 147 483 648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Helper::AddSpaceForThousands(c.value), c.text) << c.value;
    }
}

} // namespace
} // namespace modes
