#include "data/PackedEnemyTable.h"

#include <gtest/gtest.h>

#include <string>

#include "ReadsAlike.h"

namespace data {
namespace {

struct EnemyCase {
    std::string name;
    std::string json;
};

// Twenty creatures in one round, the sixth repeated at the end: past the size at which
// repeated keys are found through an index instead of a scan.
std::string LargeRound() {
    std::string round = "{";
    for (int i = 0; i < 20; ++i) round += "\"c" + std::to_string(i) + "\":{\"Level\":" + std::to_string(i) + "},";
    return round + R"("c5":{"Name":"Later"}})";
}

class PackedEnemyTableReads : public testing::TestWithParam<EnemyCase> {};

// The packed table stands in for the maps of maps of creatures: every document reads to
// the same rounds and creatures in the same order, or fails with the same message, and
// writes back the same.
TEST_P(PackedEnemyTableReads, AsTheMapsOfCreaturesDo) {
    const auto read = ReadAlike<PackedEnemyTable, EnemyTable>(GetParam().json);
    if (!read) return;
    const auto& [packed, plain] = *read;
    EXPECT_EQ(packed.Unpacked(), plain);
    EXPECT_EQ(packed.size(), plain.size());
    EXPECT_EQ(packed.empty(), plain.empty());
    auto expected = plain.begin();
    for (const auto& [roundKey, round] : packed) {
        ASSERT_NE(expected, plain.end());
        EXPECT_EQ(roundKey, expected->first);
        EXPECT_EQ(round, expected->second) << roundKey;
        ++expected;
    }
    EXPECT_EQ(PackedEnemyTable(plain), packed);
}

INSTANTIATE_TEST_SUITE_P(
    PackedEnemyTable, PackedEnemyTableReads,
    testing::Values(
        EnemyCase{"TwoRounds",
                  R"({"1":{"1":{"Name":"Wafen","DropsAnEgg":true,"StartDamage":-3,"OrbsToDrop":2,"Level":7,
                      "DadudErivi":40000,"Every":3,"Cabronity":0.96,"Orbs":"","Eggs":"Egg1"},
                      "2":{"Name":"Nyqui"}},
                      "2":{"1":{"Name":"Shaqui","Stats":{"Energy":"500","Attack":"40"},"Cabronity":-0.0}}})"},
        EnemyCase{"NullMembersStayNull", R"({"1":{"1":{"Name":null,"Orbs":null,"Eggs":null,"Stats":null}}})"},
        EnemyCase{"EmptyAndNullRounds", R"({"1":{},"2":null})"}, EnemyCase{"Empty", "{}"},
        EnemyCase{"Null", "null"},
        EnemyCase{"RepeatedRoundTakesTheLaterValueInItsFirstPlace",
                  R"({"1":{"a":{"Level":1}},"2":{"b":{"Level":2}},"1":{"c":{"Level":3}}})"},
        EnemyCase{"RepeatedCreatureTakesTheLaterValueInItsFirstPlace",
                  R"({"1":{"a":{"Level":1},"b":{"Level":2},"a":{"Level":3}}})"},
        EnemyCase{"LargeRoundWithARepeatedCreature", R"({"1":)" + LargeRound() + "}"},
        EnemyCase{"LongAndEscapedTexts",
                  R"({"r\u00f6und":{"k":{"Name":")" + std::string(300, 'n') + R"(","Eggs":"a\"b"}}})"},
        EnemyCase{"ExtremeNumbers", R"({"1":{"1":{"StartDamage":-2147483648,"Every":2147483647}}})"},
        EnemyCase{"CreatureOfTheWrongTypeRefused", R"({"1":{"1":5}})"},
        EnemyCase{"RoundOfTheWrongTypeRefused", R"({"1":[]})"},
        EnemyCase{"MemberOfTheWrongTypeRefused", R"({"1":{"1":{"Level":"high"}}})"},
        EnemyCase{"NumberOutOfRangeRefused", R"({"1":{"1":{"Level":2147483648}}})"},
        EnemyCase{"ArrayRefused", "[]"}, EnemyCase{"MalformedRefused", R"({"1":{"1":{}},})"}),
    [](const testing::TestParamInfo<EnemyCase>& info) { return info.param.name; });

// Zero and minus zero are equal creatures, as the maps compare them, though their bits differ.
TEST(PackedEnemyTable, ComparesAsTheMapsDo) {
    EnemyTable zero;
    zero["1"]["1"].Cabronity = 0.0f;
    EnemyTable minusZero = zero;
    minusZero["1"]["1"].Cabronity = -0.0f;
    EnemyTable other = zero;
    other["1"]["1"].Cabronity = 0.5f;
    EXPECT_EQ(PackedEnemyTable(zero), PackedEnemyTable(minusZero));
    EXPECT_FALSE(PackedEnemyTable(zero) == PackedEnemyTable(other));
    EXPECT_EQ(PackedEnemyTable(zero), zero);
    EXPECT_EQ(minusZero, PackedEnemyTable(zero));
    EXPECT_FALSE(PackedEnemyTable(zero) == other);
}

} // namespace
} // namespace data
