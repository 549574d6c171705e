/*
 * Covers the records for levels, match results and loot: their JSON form in both directions, and
 * the conversion of configured star loot into amounts. JSON results are compared as exact text, so
 * member order, nulls and number formats all count. Loot tests replace chance with ScriptedRandom,
 * which makes the number and order of draws as much a part of the expected result as the amounts.
 */
#include "data/LevelRecords.h"

#include "data/LootRecords.h"
#include "data/RandomSource.h"
#include "data/TablesError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace data {
namespace {

// Hands out scripted draws and counts them; running out is a test failure.
class ScriptedRandom : public RandomSource {
public:
    // Each draw is used once, in the given order.
    explicit ScriptedRandom(std::vector<double> draws) : m_draws(std::move(draws)) {}
    double NextDouble() override {
        // Reports the failure and returns 0.0 instead of reading past the end, so the test can
        // finish and show its other mismatches.
        if (m_next >= m_draws.size()) {
            ADD_FAILURE() << "more draws than scripted";
            return 0.0;
        }
        return m_draws[m_next++];
    }
    // Lets a test also detect draws that were scripted but not used.
    std::size_t Taken() const { return m_next; }

private:
    std::vector<double> m_draws;
    std::size_t m_next = 0;
};

// A fresh result writes its unset members as null and its empty table as {}; nothing is left out.
TEST(MatchResult, FreshResultWireForm) {
    EXPECT_EQ(
        json::Write(MatchResult{}),
        R"({"StarsWon":0,"KilledAliens":{},"TypeOfMatch":0,"WonMatch":false,"CurrentLevel":null,"MatchOrbesDestroyed":null})");
}

TEST(MatchResult, CarriesTheCurrentLevelAsTheServerSentIt) {
    // Members the server sent as null stay null when the record is written back.
    const std::string level =
        R"({"level":{"3":{"a":{"Name":"Duskit","Level":2}},"1":{},"2":{}},"colors":null,"colorBag":["red","b"],)"
        R"("loots":null,"questLoot":null,"board":null,"lifes":"5","number":"12","world":"1","node":"12",)"
        R"("chest_tier":"2","continues":1})";
    RichLevelData read;
    ASSERT_TRUE(json::Read(level, read));
    // Rounds must keep the order in which they arrived, 3, 1, 2; a sorted map would turn it into
    // 1, 2, 3.
    std::vector<std::string> rounds;
    for (const auto& [key, creatures] : read.level) rounds.push_back(key);
    EXPECT_EQ(rounds, (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_FALSE(read.colors.has_value());

    MatchResult result;
    result.StarsWon = 2;
    result.KilledAliens["Duskit"] = 1;
    result.TypeOfMatch = MatchType::QUEST;
    result.WonMatch = true;
    result.CurrentLevel = read;
    // emplace creates the optional record first; without it the member would be written as null,
    // as in the fresh result.
    result.MatchOrbesDestroyed.emplace().totalOrbesDestroyed[board::ElementType::Shadow] = 14;
    // The creature came with just a name and a level, and its other members are written with their
    // defaults. The match type is written as the number 3, whereas the element used as a key is
    // written as its name, "Shadow".
    EXPECT_EQ(
        json::Write(result),
        R"({"StarsWon":2,"KilledAliens":{"Duskit":1},"TypeOfMatch":3,"WonMatch":true,"CurrentLevel":)"
        R"({"level":{"3":{"a":{"Name":"Duskit","DropsAnEgg":false,"StartDamage":0,"OrbsToDrop":0,"Level":2,)"
        R"("DadudErivi":0,"Every":0,"Cabronity":0.0,"Orbs":null,"Eggs":null,"Stats":null}},"1":{},"2":{}},)"
        R"("colors":null,"colorBag":["red","b"],"loots":null,"questLoot":null,"board":null,"lifes":"5",)"
        R"("number":"12","world":"1","node":"12","chest_tier":"2","continues":1},)"
        R"("MatchOrbesDestroyed":{"totalOrbesDestroyed":{"Shadow":14},"totalMatchesFour":{},"totalMatchesFive":{}}})");
}

TEST(RichLevelData, WithoutLevelKeepsAnEmptyEnemyTable) {
    RichLevelData read;
    ASSERT_TRUE(json::Read(R"({"lifes":"6"})", read));
    EXPECT_TRUE(read.level.empty());
    EXPECT_EQ(read.lifes, "6");
    // The 22 characters end with the first letter of null: enough to show that the enemy table is
    // {} while colors is null.
    EXPECT_EQ(json::Write(RichLevelData{}).substr(0, 22), R"({"level":{},"colors":n)");
}

// Configured amounts as text, the random draws to hand out, and the amounts that must result.
struct StarLootCase {
    std::string name;
    json::OrderedMap<std::string, std::string> currencies;
    std::vector<double> draws;
    json::OrderedMap<std::string, int> resolved;
};

class StarLoot : public ::testing::TestWithParam<StarLootCase> {};

TEST_P(StarLoot, Resolves) {
    const StarLootCase& row = GetParam();
    // Declared before the loot that draws from it.
    ScriptedRandom random(row.draws);
    StarredLoot configured;
    configured.Currencies = row.currencies;
    const RichStarredLoot loot(random, configured);
    EXPECT_EQ(loot.Currencies, row.resolved);
    // The draws must be used up exactly: an extra draw would shift the results of everything
    // resolved afterwards.
    EXPECT_EQ(random.Taken(), row.draws.size());
    EXPECT_TRUE(loot.Essences.empty());
}

// Food and Xp are ranges: "10+5" with draw 0.5 gives 10 plus 2.5 rounded down, so 12, and "3+10"
// tops out at 12, never 13. The others are plain numbers, which take no draw, or percentages,
// which give 1 when the draw is below the chance: for "30%", 0.2 wins and 0.3 misses. The order is
// Food, Gems, MetalKeys, DiamondKeys, Energy, Xp, whatever the configuration's order. Names match
// by exact case, so "XP" is dropped.
INSTANTIATE_TEST_SUITE_P(
    RichStarredLoot, StarLoot,
    ::testing::Values(
        // Food draws first: swapped, the draws would give Food 11 and Gems 0.
        StarLootCase{"FoodThenGems", {{"Gems", "30%"}, {"Food", "10+5"}}, {0.5, 0.2}, {{"Food", 12}, {"Gems", 1}}},
        StarLootCase{"PercentageMissed", {{"Gems", "30%"}}, {0.3}, {{"Gems", 0}}},
        StarLootCase{"PlainNumberTakesNoDraw", {{"Energy", "5"}}, {}, {{"Energy", 5}}},
        StarLootCase{"ZeroPercentNeverWins", {{"Energy", "0%"}}, {0.0}, {{"Energy", 0}}},
        StarLootCase{"RangeWithoutExtraStillDraws", {{"Food", "10"}}, {0.9}, {{"Food", 10}}},
        StarLootCase{"RangeTopOfDraw", {{"Xp", "3+10"}}, {0.9999}, {{"Xp", 12}}},
        StarLootCase{"UnknownCurrenciesDropped", {{"Stardust", "4"}, {"XP", "7"}, {"Xp", "7"}}, {0.1}, {{"Xp", 7}}},
        StarLootCase{
            "FixedOrder",
            {{"Xp", "1+1"}, {"Energy", "50%"}, {"DiamondKeys", "2"}, {"MetalKeys", "1"}, {"Gems", "3"}, {"Food", "9"}},
            {0.0, 0.4, 0.0},
            {{"Food", 9}, {"Gems", 3}, {"MetalKeys", 1}, {"DiamondKeys", 2}, {"Energy", 1}, {"Xp", 1}}}),
    [](const ::testing::TestParamInfo<StarLootCase>& info) { return info.param.name; });

// Essences are plain numbers that keep their configured order, Water before Fire here, unlike
// currencies with their fixed order.
TEST(RichStarredLoot, EssencesAreCopiedWithoutDraws) {
    ScriptedRandom random({});
    StarredLoot configured;
    configured.Essences = {{"Water", "4"}, {"Fire", "2"}};
    const RichStarredLoot loot(random, configured);
    EXPECT_EQ(loot.Essences, (json::OrderedMap<std::string, int>{{"Water", 4}, {"Fire", 2}}));
    EXPECT_EQ(random.Taken(), 0u);
}

TEST(RichStarredLoot, MalformedAmountIsAClearError) {
    // One currency for each way of reading an amount: Food as a range, Gems as a number or
    // percentage.
    for (const std::string currency : {"Food", "Gems"}) {
        for (const std::string text : {"ten", "10+", "+5", "%", "5%%", "", "99999999999"}) {
            // One draw is available, so the test does not depend on whether the text is parsed
            // before or after drawing.
            ScriptedRandom random({0.5});
            StarredLoot configured;
            configured.Currencies = {{currency, text}};
            EXPECT_THROW(RichStarredLoot(random, configured), TablesError) << currency << " " << text;
        }
    }
    // "5%" is valid for Gems but an error here, as essences accept no chance. With no draws
    // scripted, an attempt to draw would fail the test as well.
    for (const std::string text : {"5%", "five", ""}) {
        ScriptedRandom random({});
        StarredLoot configured;
        configured.Essences = {{"Fire", text}};
        EXPECT_THROW(RichStarredLoot(random, configured), TablesError) << text;
    }
}

// Members absent from a reply must leave empty collections and an unset optional, so readers need
// no separate check for a missing table. Rarity arrives as a number, and 2 reads as Legendary.
TEST(LootRecords, RepliesReadWithTheirDefaults) {
    Loot loot;
    ASSERT_TRUE(json::Read(R"({"DadudErivi":2})", loot));
    EXPECT_EQ(loot.DadudErivi, 2);
    EXPECT_TRUE(loot.Essences.empty());
    EXPECT_TRUE(loot.Currencies.empty());
    EXPECT_TRUE(loot.Eggs.empty());
    EXPECT_FALSE(loot.NewStarsUnlocked.has_value());

    EnrichedEgg egg;
    ASSERT_TRUE(json::Read(R"({"Alien":"Duskit","Rarity":2,"Duplicated":true})", egg));
    EXPECT_EQ(egg.Rarity, EggRarity::Legendary);
}

// The descriptor may arrive as text or as a number; both become a text key, so 7 gives "7" and can
// be used to look up a quest.
TEST(LootRecords, QuestDescriptorKeys) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"descriptor":"q1"})", "q1"}, {R"({"descriptor":7})", "7"}, {R"({})", ""}};
    for (const auto& [text, key] : cases) {
        LiveOpsInfo quest;
        ASSERT_TRUE(json::Read(text, quest)) << text;
        EXPECT_EQ(quest.DescriptorKey(), key) << text;
    }
}

} // namespace
} // namespace data
