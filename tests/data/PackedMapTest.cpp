/*
 * Compares a packed map with json::OrderedMap by reading the same JSON text into both. The named
 * cases of a parameterised suite feed one shared template, once with int values and once with loot
 * records, and the ordered map's reading serves as the expected result, so no case spells out its
 * own. A last test builds maps in code and overwrites entries, which the JSON route does not do
 * directly.
 */
#include "data/PackedMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "ReadsAlike.h"
#include "data/LevelRecords.h"

namespace data {
namespace {

struct PackedCase {
    std::string name;
    std::string json;
};

// GoogleTest builds the test's name from this, so a case name must be unique within its suite and
// hold only letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<PackedCase>& info) { return info.param.name; }

// Reads `json` as the packed map and as the ordered map it stands in for (ReadAlike checks
// the outcome, the message and what both write back), then compares them entry by entry.
template <class V>
void ExpectReadsAsTheOrderedMap(const std::string& json) {
    const auto read = ReadAlike<PackedMap<V>, json::OrderedMap<std::string, V>>(json);
    // Without a pair of maps there is nothing left to compare, and the dereference below needs
    // one.
    if (!read) return;
    const auto& [packed, plain] = *read;
    // Copying both maps into vectors of one type lets a single comparison cover keys, values and
    // order together.
    const std::vector<std::pair<std::string, V>> packedEntries(packed.begin(), packed.end());
    const std::vector<std::pair<std::string, V>> plainEntries(plain.begin(), plain.end());
    EXPECT_EQ(packedEntries, plainEntries);
    EXPECT_EQ(packed.size(), plain.size());
    EXPECT_EQ(packed.empty(), plain.empty());
    // Lookup by key is checked apart from iteration. For {"red":1,"blue":2,"red":5} the walk over
    // the ordered map asks for red once and expects 5.
    for (const auto& [key, value] : plain) {
        EXPECT_EQ(packed.Find(key), value) << key;
        EXPECT_TRUE(packed.contains(key)) << key;
    }
    EXPECT_EQ(packed.Find("Absent"), std::nullopt);
}

class PackedCountsRead : public testing::TestWithParam<PackedCase> {};

TEST_P(PackedCountsRead, AsTheOrderedMapOfWholeNumbersDoes) { ExpectReadsAsTheOrderedMap<int>(GetParam().json); }

// The whole-number cases sit on the edges of a 32-bit int: -2147483648 and 2147483647 are read,
// while 2147483648, one more, is refused. The keys range from an empty one to one of 300
// characters.
INSTANTIATE_TEST_SUITE_P(
    PackedMap, PackedCountsRead,
    testing::Values(PackedCase{"FiveColours", R"({"red":1,"blue":2,"green":1,"yellow":0,"purple":3})"},
                    PackedCase{"Empty", "{}"}, PackedCase{"Null", "null"},
                    PackedCase{"RepeatedKeyTakesTheLaterValueInItsFirstPlace", R"({"red":1,"blue":2,"red":5})"},
                    PackedCase{"ExtremesAndNegatives", R"({"min":-2147483648,"max":2147483647,"minus":-1,"big":300})"},
                    PackedCase{"EscapedAndLongKeys",
                               R"({"r\u00e9d":1,")" + std::string(300, 'k') + R"(":2,"":3})"},
                    PackedCase{"OutOfRangeRefused", R"({"red":2147483648})"},
                    PackedCase{"FractionRefused", R"({"red":1.5})"}, PackedCase{"TextRefused", R"({"red":"1"})"},
                    PackedCase{"NullValueRefused", R"({"red":null})"}, PackedCase{"ArrayRefused", "[1,2]"},
                    PackedCase{"MalformedRefused", R"({"red":1,})"}),
    CaseName);

class PackedLootRead : public testing::TestWithParam<PackedCase> {};

// The comparison needs == on the loot record, so a difference deep inside Base or Bonus fails the
// entry that holds it.
TEST_P(PackedLootRead, AsTheOrderedMapOfLootsDoes) {
    ExpectReadsAsTheOrderedMap<StarredLootBaseBonus>(GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    PackedMap, PackedLootRead,
    testing::Values(
        PackedCase{"ThreeStars",
                   R"({"1":{"Base":{"Currencies":{"Food":"36+20","Xp":"5"},"Essences":{"Plant":"2"}},)"
                   R"("Bonus":{"Currencies":{"Gems":"5%"},"Essences":{}}},)"
                   R"("2":{"Base":{"Currencies":{"Food":"66+20"},"Essences":{}},"Bonus":{"Currencies":{},"Essences":{}}},)"
                   R"("3":{"Base":{"Currencies":{},"Essences":{"Water":"6"}},"Bonus":{"Currencies":{"Gems":"15%"},"Essences":{}}}})"},
        PackedCase{"MissingNullAndUnknownMembers",
                   R"({"1":{"Base":{"Currencies":{"Food":"1"}},"Extra":[1,{"a":2}]},"2":null,"3":{"Bonus":null},"4":{}})"},
        PackedCase{"LongTexts", R"({"1":{"Base":{"Currencies":{"Food":")" + std::string(200, '9') + R"("}}}})"},
        PackedCase{"RepeatedStarTakesTheLaterLoot",
                   R"({"1":{"Base":{"Currencies":{"Food":"1"}}},"2":{},"1":{"Bonus":{"Essences":{"Fire":"3"}}}})"},
        PackedCase{"NestedNumberRefused", R"({"1":{"Base":{"Currencies":{"Food":5}}}})"},
        PackedCase{"LootNotAnObjectRefused", R"({"1":[]})"}),
    CaseName);

TEST(PackedMap, AssignKeepsPlaces) {
    PackedMap<int> map{{"a", 1}, {"b", 2}, {"c", 3}};
    // The new value does not fit in 16 bits and goes into the middle of the map, so it must not
    // disturb the entry for c behind it.
    map.insert_or_assign("b", -70000);
    map.insert_or_assign("d", 4);
    map.insert_or_assign("a", 0);
    const std::vector<std::pair<std::string, int>> entries(map.begin(), map.end());
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", -70000}, {"c", 3}, {"d", 4}}));
    // Equality looks at the contents, not at how they came about: a map changed step by step
    // equals one built with the final values.
    EXPECT_EQ(map, (PackedMap<int>{{"a", 0}, {"b", -70000}, {"c", 3}, {"d", 4}}));
    EXPECT_NE(map, (PackedMap<int>{{"a", 0}}));
}

}  // namespace
}  // namespace data
