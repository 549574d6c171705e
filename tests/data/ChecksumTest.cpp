#include "data/ProfileChecksum.h"

#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "data/TablesFixture.h"
#include "json/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace data {
namespace {

// A text of exactly `sum` in byte values: "~" (126) repeated, then one byte for the rest.
std::string TextSummingTo(std::uint64_t sum) {
    std::string text(sum / 126, '~');
    if (sum % 126 != 0) text.push_back(static_cast<char>(sum % 126));
    return text;
}

// The answers of tests/fixtures/profiles/checksum_reference.py over the golden profile.
TEST(ProfileChecksum, FixtureProfileMatchesTheReferenceScript) {
    ProfileData profile;
    ASSERT_TRUE(json::Read(testing::ReadFixture("profiles/profile.json"), profile));
    EXPECT_EQ(ProfileChecksum::AsciiByteSum(json::Write(profile)), 391689u);
    EXPECT_EQ(ProfileChecksum::Generate(profile), "9");
    EXPECT_EQ(ProfileResolver::GenerateMD5(profile), "9");
}

TEST(ProfileChecksum, SumModulo512AsDecimal) {
    struct Case {
        std::uint64_t sum;
        std::string_view checksum;
    };
    for (const Case& c : {Case{294, "294"}, Case{1025, "1"}, Case{512, "0"}, Case{511, "511"}, Case{0, "0"}}) {
        const std::string text = TextSummingTo(c.sum);
        ASSERT_EQ(ProfileChecksum::AsciiByteSum(text), c.sum);
        EXPECT_EQ(ProfileChecksum::OfText(text), c.checksum) << c.sum;
    }
}

// The server encodes characters: one "?" per character, whatever its UTF-8 length.
TEST(ProfileChecksum, NonAsciiCountsOneQuestionMarkPerCharacter) {
    struct Case {
        std::string_view text;
        std::uint64_t sum;
    };
    const Case cases[] = {
        {"\"Zo\xC3\xAB\"", 34 + 'Z' + 'o' + 63 + 34}, // two-byte e with diaeresis
        {"\xE2\x82\xAC", 63},                        // three-byte euro sign
        {"\xF0\x9F\x98\x80", 63},                    // four-byte emoji, one character
        {"\xFF" "a", 63 + 'a'},                      // a byte that starts nothing
        {"\xC3", 63},                                // a sequence cut short
        {"\xE2\x82" "a", 63 + 63 + 'a'},             // ... and one broken by an ASCII byte
    };
    for (const Case& c : cases) EXPECT_EQ(ProfileChecksum::AsciiByteSum(c.text), c.sum) << c.text;
}

} // namespace
} // namespace data
