#include "modes/Helper.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "data/GameTables.h"
#include "json/Json.h"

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

data::SimpleLevelData LevelFrom(const char* enemies) {
    data::SimpleLevelData level;
    EXPECT_TRUE(json::Read(enemies, level.level));
    return level;
}

TEST(Helper, GetBossTakesTheFirstOfTheHighestEnergy) {
    const data::AlienData boss = Helper::GetBoss(LevelFrom(R"({
        "1": {"a": {"Name": "Small", "Stats": {"Energy": "100"}},
              "b": {"Name": "First", "Stats": {"Energy": "500"}}},
        "2": {"c": {"Name": "Second", "Stats": {"Energy": "500"}},
              "d": {"Name": "Odd", "Stats": {"Energy": "lots"}}}})"));
    EXPECT_EQ(boss.Name, "First");

    // No creatures, or none above 0 (a missing stat counts as 0): the placeholder.
    for (const char* enemies : {"{}", R"({"1": {"a": {"Name": "Weak", "Stats": {"Energy": "0"}},
                                                "b": {"Name": "Bare"}}})"}) {
        const data::AlienData placeholder = Helper::GetBoss(LevelFrom(enemies));
        EXPECT_FALSE(placeholder.Name.has_value()) << enemies;
        ASSERT_TRUE(placeholder.Stats.has_value());
        EXPECT_EQ(placeholder.Stats->size(), 1u);
        ASSERT_NE(placeholder.Stats->FindValue("Energy"), nullptr);
        EXPECT_EQ(*placeholder.Stats->FindValue("Energy"), "0");
    }
}

struct HelperTables : ::testing::Test {
    data::GameTables tables;

    void SetUp() override {
        json::OrderedMap<int, data::WorldInfo> worlds;
        ASSERT_TRUE(json::Read(R"({"1": {"Nodes": {"1": {"Level": 7}, "2": {"Level": 9}}, "WorldName": "w"}})",
                               worlds));
        tables.Worlds.Set(worlds);
        json::OrderedMap<std::string, data::SimpleLevelData> levels;
        levels["7"] = LevelFrom(R"({"1": {"a": {"Name": "Early", "Stats": {"Energy": "50"}}}})");
        levels["9"] = LevelFrom(R"({"1": {"a": {"Name": "Last", "Stats": {"Energy": "90"}}}})");
        tables.Levels.Set(levels);
        json::OrderedMap<std::string, data::EggAsset> eggs;
        eggs["rare"] = {"RareAsset", "RareEgg"};
        tables.EggsAssets.Set(eggs);
        json::OrderedMap<int, data::PlayerLevelInfo> playerLevels;
        for (int key = 0; key < 5; ++key) playerLevels[key].XP = key * 100;
        tables.PlayerLevels.Set(playerLevels);
        tables.Gameplay.SetFloat("k_PVPUnlockedAtLevel", 3.f);
    }
};

TEST_F(HelperTables, GetStageBossReadsTheNodesLevelAndFallsBackOnMissingKeys) {
    EXPECT_EQ(Helper::GetStageBoss(tables, 1, 2).Name, "Last");
    EXPECT_EQ(Helper::GetStageBoss(tables, 1, 1).Name, "Early");
    for (const auto& [world, node] : {std::pair{1, 3}, std::pair{2, 1}}) {
        EXPECT_FALSE(Helper::GetStageBoss(tables, world, node).Name.has_value()) << world << "/" << node;
    }
    data::GameTables noTables;
    EXPECT_FALSE(Helper::GetStageBoss(noTables, 1, 1).Name.has_value());
}

TEST_F(HelperTables, GetEggAssetByKeyShape) {
    struct Case {
        const char* key;
        Helper::EggAssets assets;
    };
    const Case cases[] = {
        {"plain", {"plain", "plain"}},
        {"fire_rare", {"fire_RareAsset", "fire_RareEgg"}},
        {"fire_rare_x", {"fire_rare_x", "fire_RareEgg"}},
        {"fire_unknown", {"fire_unknown", "fire_unknown"}}, // logged
    };
    for (const Case& c : cases) EXPECT_EQ(Helper::GetEggAsset(tables, c.key), c.assets) << c.key;
}

TEST_F(HelperTables, IsPvpUnlockedAtTheLevelBeforeTheThreshold) {
    // k_PVPUnlockedAtLevel 3 opens at 0-based level 2, from 200 points.
    struct Case {
        std::int32_t xp;
        bool developer;
        bool unlocked;
    };
    const Case cases[] = {
        {199, false, false}, {200, false, true}, {450, false, true}, {99999, false, true},
        {0, false, false},   {0, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Helper::isPvpUnlocked(tables, c.xp, c.developer), c.unlocked) << c.xp << " dev " << c.developer;
    }
}

} // namespace
} // namespace modes
