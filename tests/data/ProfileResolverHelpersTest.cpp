/*
 * Exercises the helpers for loot, food amounts, chest tiers, rounding and power through direct
 * calls, without applying a rule. Expected numbers are worked out from the fixture profile and
 * tables, so editing the fixture can break a test while the helpers stay the same. Random draws
 * come from a scripted list, which makes a drawn colour or amount predictable. A test that needs
 * other tables installs them with UseTables before it asks for Tables() again.
 */
#include "data/ProfileHelpers.h"

#include "data/ProfileError.h"
#include "data/ProfileResolver.h"
#include "data/ProfileResolverFixture.h"
#include "data/TablesError.h"

#include <gtest/gtest.h>

#include <limits>

// The loot, food-tier and power helpers the rules and the screens share.
namespace data {
namespace {

using testing::RulesTest;
using testing::ScriptedRandom;

class RuleHelpersTest : public RulesTest {};

TEST_F(RuleHelpersTest, GenerateColorBagDrawsByWeight) {
    // The weights add up to 4, so "r" owns the draws below 3/4 and "b" the rest. 0.74 and 0.75 sit
    // on either side of that border, which belongs to the later colour.
    ScriptedRandom random{0.1, 0.74, 0.75, 0.99};
    const json::OrderedMap<std::string, int> weights = {{"r", 3}, {"b", 1}};
    EXPECT_EQ(ProfileResolver::GenerateColorBag(weights, 4, random), (std::vector<std::string>{"r", "r", "b", "b"}));

    // Without weights the five colours get a fifth each, in the order r, g, b, y, p: 0.2 is
    // already "g", 0.59 still "b".
    ScriptedRandom even{0.0, 0.2, 0.59, 0.61, 0.999};
    EXPECT_EQ(ProfileResolver::GenerateColorBag(std::nullopt, 5, even),
              (std::vector<std::string>{"r", "g", "b", "y", "p"}));
    // Weights of 0 give no share at all: nothing is drawn, nothing crashes.
    ScriptedRandom zero{0.5};
    EXPECT_TRUE(ProfileResolver::GenerateColorBag(json::OrderedMap<std::string, int>{{"r", 0}}, 1, zero).empty());
}

TEST_F(RuleHelpersTest, ConvertValueDrawsOncePerEntryInOrder) {
    // "100+10" is a base plus a random part below 10: 0.5 gives 105. For "5+2", 0.99 * 2 = 1.98 is
    // cut to 1, so the result is 6 and 7 is out of reach. Swapped draws would give 109 for Food.
    ScriptedRandom random{0.5, 0.99};
    const json::OrderedMap<std::string, std::string> values = {{"Food", "100+10"}, {"Gems", "5+2"}};
    const auto converted = ProfileResolver::ConvertValue(values, random);
    EXPECT_EQ(converted, (json::OrderedMap<std::string, std::string>{{"Food", "105"}, {"Gems", "6"}}));
    EXPECT_EQ(random.draws, 2);
}

TEST_F(RuleHelpersTest, CalculateFoodTier) {
    struct Case {
        float food;
        float bonus;
        float percentage;
        int expected;
    };
    // Bonus is a percent and percentage a factor: 2000 * 1.5 * 0.5 = 1500. Larger results go to
    // whole thousands with halves up, so 12499 gives 12000 and 12500 gives 13000, while 9900 keeps
    // its hundreds.
    const Case cases[] = {
        {10000, 10, 1, 11000}, {9000, 10, 1, 9900}, {10001, 0, 1, 10000}, {12499, 0, 1, 12000},
        {12500, 0, 1, 13000},  {2000, 50, 0.5f, 1500},
        {3.0e9f, 0, 1, std::numeric_limits<int>::max()}, // saturates instead of overflowing
    };
    const ProfileData profile = FixtureProfile();
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileHelpers::CalculateFoodTier(profile, c.food, c.bonus, ChestTier::One, c.percentage, Tables()),
                  c.expected)
            << c.food << " " << c.bonus;
    }
    // The fixture plays a level of chest tier 2; its furthest node (world 2, node 3) plays
    // level 15.
    EXPECT_EQ(ProfileHelpers::CalculateFoodTier(profile, 1000, 0, ChestTier::Current, 1, Tables()), 2000);
    // Taken from the helper, so the next check covers only the multiplication; the ChestTiers test
    // compares the tier itself with the Levels table.
    const float furthest = ProfileHelpers::GetMaxLevelChestTier(profile, Tables());
    EXPECT_EQ(ProfileHelpers::CalculateFoodTier(profile, 1000, 0, ChestTier::Max, 1, Tables()),
              static_cast<int>(furthest * 1000));
}

TEST_F(RuleHelpersTest, ChestTiers) {
    ProfileData profile = FixtureProfile();
    EXPECT_EQ(ProfileHelpers::GetCurrentLevelChestTier(profile), 2.0f);
    // A current level without a tier is an error, but having no current level falls back to 1.
    profile.CurrentLevel->chest_tier.reset();
    EXPECT_THROW(ProfileHelpers::GetCurrentLevelChestTier(profile), ProfileError);
    profile.CurrentLevel.reset();
    EXPECT_EQ(ProfileHelpers::GetCurrentLevelChestTier(profile), 1.0f);

    const std::string tier = testing::FixtureTables()["Levels"]["15"]["chest_tier"].Text();
    EXPECT_EQ(ProfileHelpers::GetMaxLevelChestTier(profile, Tables()), std::stof(tier));
    profile.NodesStatus->erase(2);
    profile.NodesStatus->emplace(3, WorldData{}); // two worlds, but no world 2
    EXPECT_THROW(ProfileHelpers::GetMaxLevelChestTier(profile, Tables()), ProfileError);
}

TEST_F(RuleHelpersTest, RoundToTheNearestMultiple) {
    struct Case {
        int i;
        int nearest;
        int expected;
    };
    // A multiple of 25, 0 or -10 leaves these values as they are, and so does a value below its
    // multiple (50 with 100). In the last case 2147483645 + 5 wraps to -2147483646, which is cut
    // to -2147483640.
    for (const Case& c : {Case{1234, 100, 1200}, Case{1250, 100, 1300}, Case{1234, 25, 1234}, Case{50, 100, 50},
                          Case{1234, 0, 1234}, Case{-1234, -10, -1234}, Case{2147483645, 10, -2147483640}}) {
        EXPECT_EQ(ProfileHelpers::Round(c.i, c.nearest), c.expected) << c.i << " " << c.nearest;
    }
}

TEST_F(RuleHelpersTest, CalculateAlienPowerInExactDecimals) {
    // Power is a tenth of the energy plus 1.25 times the attack, cut once at the end: 10.5 + 51.25
    // = 61.75 gives 61.
    EXPECT_EQ(ProfileHelpers::CalculateAlienPower(100, 40, 0, Tables()), 60);
    EXPECT_EQ(ProfileHelpers::CalculateAlienPower(105, 41, 0, Tables()), 61);
    // One coin: energy +4 % (109.2 -> 109), attack +3 % (42.23 -> 42): 10.9 + 52.5.
    EXPECT_EQ(ProfileHelpers::CalculateAlienPower(105, 41, 1, Tables()), 63);
    EXPECT_THROW(ProfileHelpers::CalculateAlienPower(105, 41, 6, Tables()), TablesError);

    // 3.3 % of 1000 is exactly 33 in decimals; in binary floating point it falls short and
    // truncates to 32.
    json::Value bonus = json::Value::MakeObject({{"1", json::Value::MakeObject({{"Attack", json::Value(3.3f)},
                                                                                {"Energy", json::Value(0.0f)}})}});
    // A bonus cut to 32 would show here as 1032 * 1.25 = 1290.
    UseTables(testing::With(testing::FixtureTables(), "DadudErivi", bonus));
    EXPECT_EQ(ProfileHelpers::CalculateAlienPower(0, 1000, 1, Tables()), 1291); // 1033 * 1.25
}

TEST_F(RuleHelpersTest, CurrenciesOfNoProfileAreEmpty) {
    EXPECT_TRUE(ProfileHelpers::GetCurrencies(nullptr).empty());
    const ProfileData profile = FixtureProfile();
    EXPECT_EQ(ProfileHelpers::GetCurrencies(&profile).size(), ProfileHelpers::Currencies.size());
}

TEST_F(RuleHelpersTest, PlayerLevelAndMaxLives) {
    const ProfileData profile = FixtureProfile(); // 1230 XP: level 5 starts at 1100
    EXPECT_EQ(Resolver().GetPlayerLevel(profile), 5);
    EXPECT_EQ(Resolver().MaxLives(profile), 25);
}

} // namespace
} // namespace data
