#include "data/PackedTextMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace data {
namespace {

using TextMap = json::OrderedMap<std::string, std::string>;

std::vector<std::pair<std::string, std::string>> Entries(const PackedTextMap& map) {
    std::vector<std::pair<std::string, std::string>> entries;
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
    const std::string document = R"({"Loot":)" + GetParam().json + "}";
    struct Packed {
        PackedTextMap Loot;
        static constexpr auto JsonMembers() { return std::tuple{json::Member("Loot", &Packed::Loot)}; }
    } packed;
    struct Plain {
        TextMap Loot;
        static constexpr auto JsonMembers() { return std::tuple{json::Member("Loot", &Plain::Loot)}; }
    } plain;
    const json::Result packedRead = json::Read(document, packed);
    const json::Result plainRead = json::Read(document, plain);
    ASSERT_EQ(static_cast<bool>(packedRead), static_cast<bool>(plainRead)) << packedRead.Message();
    EXPECT_EQ(packedRead.Message(), plainRead.Message());
    if (!plainRead) return;
    EXPECT_EQ(Entries(packed.Loot), Entries(plain.Loot));
    EXPECT_EQ(packed.Loot.size(), plain.Loot.size());
    EXPECT_EQ(json::Write(packed), json::Write(plain));
    for (const auto& [key, value] : plain.Loot) EXPECT_EQ(packed.Loot.Find(key), value) << key;
    EXPECT_EQ(packed.Loot.Find("Absent"), std::nullopt);

    // From an already parsed value too.
    json::Value tree;
    ASSERT_TRUE(json::Read(document, tree));
    Packed fromTree;
    ASSERT_TRUE(json::Read(tree, fromTree));
    EXPECT_EQ(fromTree.Loot, packed.Loot);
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
    map.insert_or_assign("b", longValue);
    map.insert_or_assign("d", "4");
    map.insert_or_assign("a", "");
    EXPECT_EQ(Entries(map), (std::vector<std::pair<std::string, std::string>>{
                                {"a", ""}, {"b", longValue}, {"c", "3"}, {"d", "4"}}));
    EXPECT_EQ(map, (PackedTextMap(TextMap{{"a", ""}, {"b", longValue}, {"c", "3"}, {"d", "4"}})));
    EXPECT_NE(map, (PackedTextMap{{"a", ""}}));
}

}  // namespace
}  // namespace data
