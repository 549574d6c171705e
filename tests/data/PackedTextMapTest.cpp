/*
 * Checks a packed map of texts against an ordered map of strings, first by reading the same JSON
 * into both and then by overwriting entries in code. The Entries overloads turn either map into
 * the same vector type, so that order, keys and values are compared in one step.
 */
#include "data/PackedTextMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ReadsAlike.h"

namespace data {
namespace {

using TextMap = json::OrderedMap<std::string, std::string>;

std::vector<std::pair<std::string, std::string>> Entries(const PackedTextMap& map) {
    std::vector<std::pair<std::string, std::string>> entries;
    // Keys and values are turned into strings explicitly, so the result owns its text and does not
    // depend on the map staying alive.
    for (const auto& [key, value] : map) entries.emplace_back(std::string(key), std::string(value));
    return entries;
}

std::vector<std::pair<std::string, std::string>> Entries(const TextMap& map) {
    return {map.begin(), map.end()};
}

struct PackedCase {
    std::string name;
    std::string json;
};

class PackedTextMapReads : public testing::TestWithParam<PackedCase> {};

// The packed map stands in for an ordered map of texts: every document reads to the same
// entries in the same order, or fails with the same message, and writes back the same.
TEST_P(PackedTextMapReads, AsTheOrderedMapOfTextsDoes) {
    const auto read = ReadAlike<PackedTextMap, TextMap>(GetParam().json);
    if (!read) return;
    const auto& [packed, plain] = *read;
    EXPECT_EQ(Entries(packed), Entries(plain));
    EXPECT_EQ(packed.size(), plain.size());
    // Find is checked for the keys the ordered map kept, so a repeated key such as Gems must give
    // the later 15%, not 5%.
    for (const auto& [key, value] : plain) EXPECT_EQ(packed.Find(key), value) << key;
    EXPECT_EQ(packed.Find("Absent"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    PackedTextMap, PackedTextMapReads,
    testing::Values(PackedCase{"TwoEntries", R"({"Food":"36+20","Xp":"5"})"}, PackedCase{"Empty", "{}"},
                    PackedCase{"Null", "null"},
                    PackedCase{"RepeatedKeyTakesTheLaterValueInItsFirstPlace",
                               R"({"Gems":"5%","Food":"1","Gems":"15%"})"},
                    PackedCase{"EscapedAndLongTexts", R"({"F\u00f6od":"a\"b","K":")" + std::string(200, 'x') + R"("})"},
                    PackedCase{"EmptyKeyAndValue", R"({"":""})"},
                    PackedCase{"NumberValueRefused", R"({"Food":5})"}, PackedCase{"ArrayRefused", R"(["Food"])"},
                    PackedCase{"MalformedRefused", R"({"Food":"1",})"}),
    [](const testing::TestParamInfo<PackedCase>& info) { return info.param.name; });

TEST(PackedTextMap, AssignKeepsPlacesAndLongLengths) {
    const std::string longValue(300, 'v');  // a length of two varint bytes
    PackedTextMap map{{"a", "1"}, {"b", "2"}, {"c", "3"}};
    // A varint byte carries seven bits, so a length of 128 or more needs a second one. Replacing
    // "2" by 300 characters therefore grows both the text and its stored length, with the entry
    // for c still to be found after it.
    map.insert_or_assign("b", longValue);
    map.insert_or_assign("d", "4");
    // The opposite case: the first entry shrinks to no text at all, yet keeps its key and its
    // place.
    map.insert_or_assign("a", "");
    EXPECT_EQ(Entries(map), (std::vector<std::pair<std::string, std::string>>{
                                {"a", ""}, {"b", longValue}, {"c", "3"}, {"d", "4"}}));
    // The expected map is packed from an ordered map in one go, so equality must not depend on the
    // order of the edits.
    EXPECT_EQ(map, (PackedTextMap(TextMap{{"a", ""}, {"b", longValue}, {"c", "3"}, {"d", "4"}})));
    EXPECT_NE(map, (PackedTextMap{{"a", ""}}));
}

}  // namespace
}  // namespace data
