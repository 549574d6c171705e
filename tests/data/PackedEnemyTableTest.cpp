#include "data/PackedEnemyTable.h"

#include <gtest/gtest.h>

#include <string>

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
    const std::string document = R"({"level":)" + GetParam().json + "}";
    struct Packed {
        PackedEnemyTable level;
        static constexpr auto JsonMembers() { return std::tuple{json::Member("level", &Packed::level)}; }
    } packed;
    struct Plain {
        EnemyTable level;
        static constexpr auto JsonMembers() { return std::tuple{json::Member("level", &Plain::level)}; }
    } plain;
    const json::Result packedRead = json::Read(document, packed);
    const json::Result plainRead = json::Read(document, plain);
    ASSERT_EQ(static_cast<bool>(packedRead), static_cast<bool>(plainRead)) << packedRead.Message();
    EXPECT_EQ(packedRead.Message(), plainRead.Message());
    if (!plainRead) return;
    EXPECT_EQ(packed.level.Unpacked(), plain.level);
    EXPECT_EQ(packed.level.size(), plain.level.size());
    EXPECT_EQ(packed.level.empty(), plain.level.empty());
    auto expected = plain.level.begin();
    for (const auto& [roundKey, round] : packed.level) {
        ASSERT_NE(expected, plain.level.end());
        EXPECT_EQ(roundKey, expected->first);
        EXPECT_EQ(round, expected->second) << roundKey;
        ++expected;
    }
    EXPECT_EQ(json::Write(packed), json::Write(plain));
    EXPECT_EQ(PackedEnemyTable(plain.level), packed.level);

    json::Value tree;
    ASSERT_TRUE(json::Read(document, tree));
    Packed fromTree;
    ASSERT_TRUE(json::Read(tree, fromTree));
    EXPECT_EQ(fromTree.level, packed.level);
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
