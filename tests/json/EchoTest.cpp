#include "json/Echo.h"

#include <gtest/gtest.h>

#include <string>

namespace json {
namespace {

// The limit counts characters, not bytes, and a character is never longer than 4 bytes,
// so what a message repeats stays bounded in bytes whatever the text holds.
TEST(Echo, ShortTextsAreQuotedAndLongOnesNamedByTheirCharacterCount) {
    std::string twoByteLetters;
    for (int i = 0; i < 32; ++i) twoByteLetters += "\xC3\xA9";  // U+00E9, 64 bytes
    struct Row {
        const char* name;
        std::string text;
        std::string echoed;
    };
    const Row rows[] = {
        {"Empty", "", "\"\""},
        {"ThirtyTwoAscii", std::string(32, 'a'), "\"" + std::string(32, 'a') + "\""},
        {"ThirtyThreeAscii", std::string(33, 'a'), "a key of 33 characters"},
        {"ThirtyTwoTwoByteLetters", twoByteLetters, "\"" + twoByteLetters + "\""},
        {"ThirtyThreeTwoByteLetters", twoByteLetters + "\xC3\xA9", "a key of 33 characters"},
        {"StrayContinuationBytes", std::string(200, '\x80'), "a key of 200 characters"},
        {"TruncatedSequencesEachCount", std::string(40, '\xE2'), "a key of 40 characters"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Echo(row.text, "a key"), row.echoed);
    }
    EXPECT_EQ(EchoBare(std::string(32, 'a'), "a key"), std::string(32, 'a'));
    EXPECT_EQ(EchoBare(std::string(40, 'a'), "a key"), "(a key of 40 characters)");
}

}  // namespace
}  // namespace json
