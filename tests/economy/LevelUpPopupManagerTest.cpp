/*
 * Tests of the popup shown when the player reaches a new level. The fixture loads the tables,
 * which a test may edit first, builds the popup on a canvas and then sets the profile's XP before
 * showing it. The popup works out the level from that XP and fills in the two level numbers, the
 * rewards, the energy change and the unlock lines. The rewards go into one of two rows, depending
 * on whether the maximum energy grew.
 */
#include "economy/LevelUpPopupManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "economy/ShopPackItem.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Label.h"
#include "json/Json.h"
#include "shell/LocKit.h"
#include "shell/TopBarFixture.h"

namespace economy {
namespace {

// The fixture levels: 0, 100, 260, 480, 760, 1100 XP with 20, 21, 22 ... lives and
// Gems 5 + level, Food 200 + 50 x level; nests unlock at levels 5 and 10.
class LevelUpPopupTest : public ::testing::Test {
protected:
    // Loads the fixture tables and builds the popup; it has to come before ShowAt, which uses the
    // popup pointer. The edit is applied to the JSON before it is loaded, so the game data sees
    // the changed tables from the start.
    void Load(const std::function<void(json::Value&)>& edit = {}) {
        json::Value tables = data::testing::FixtureTables();
        // Without an argument the function is empty, and calling an empty std::function throws.
        if (edit) edit(tables);
        data::PropsData::Instance().Reset();
        const json::Result loaded = data::PropsData::Instance().LoadProps(json::Write(tables));
        ASSERT_TRUE(loaded) << loaded.Message();
        ASSERT_TRUE(shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json")));
        popup = &LevelUpPopupManager::Build(shell::testing::AddMenuCanvas(m_harness->CreateObject("Canvas")));
        m_harness.RunFrames(1);
    }

    void ShowAt(int xp) {
        m_world.profile->XP = xp;
        popup->ShowPopup();
        m_harness.RunFrames(1);
    }

    // Returns the amount texts of the pack items under a row, so one comparison covers their
    // number, order and values. A row that is not in use gives an empty list.
    std::vector<std::string> Rewards(const engine::Ref<engine::GameObject>& row) const {
        std::vector<std::string> rewards;
        for (const ShopPackItem* item : row->GetComponentsInChildren<ShopPackItem>(true)) {
            rewards.push_back(item->m_amountText->Text());
        }
        return rewards;
    }

    shell::testing::TopBarWorld m_world;
    engine::TestHarness m_harness;
    LevelUpPopupManager* popup = nullptr;
};

TEST_F(LevelUpPopupTest, ReachingLevelFiveShowsFourAndFiveWithThatLevelsRewards) {
    Load();
    // 760 XP is the fifth threshold, which makes level 5. Its table entry has the key 4, as the
    // keys count from 0: 5 + 4 gems and 200 + 50 x 4 food give x9 and x400, and 20 + 4 lives give
    // 24.
    ShowAt(760);
    EXPECT_TRUE(popup->GetGameObject().ActiveSelf());
    EXPECT_EQ(popup->m_previousLevelText->Text(), "4");
    EXPECT_EQ(popup->m_currentLevelText->Text(), "5");
    // The maximum energy grew from 23 to 24: the rewards sit in the multiple row.
    EXPECT_TRUE(popup->m_maxEnergyChanged->ActiveSelf());
    EXPECT_EQ(popup->m_newMaxEnergyAmount->Text(), "24");
    EXPECT_EQ(Rewards(popup->m_multipleRewardsContainer), (std::vector<std::string>{"x9", "x400"}));
    EXPECT_TRUE(Rewards(popup->m_singleRewardContainer).empty());
    EXPECT_TRUE(popup->m_unlock->ActiveSelf());
    EXPECT_EQ(popup->m_unlockText->Text(), "New nest unlocked");

    // Closing switches the object off but keeps it, so the popup can still be asked for its state.
    popup->ClosePopup();
    EXPECT_FALSE(popup->GetGameObject().ActiveSelf());
}

TEST_F(LevelUpPopupTest, EveryUnlockOfTheNewLevelIsALineAndALevelWithoutEnergyGrowthUsesTheSingleRow) {
    Load([](json::Value& tables) {
        json::Value nests = tables["Nests"];
        json::Value nest = nests["nest_4"];
        // A second nest now unlocks at level 5, next to the fixture's own. With the battles
        // against players moved to the same level, three lines are expected, and the nest text
        // appears twice.
        nest.Set("UserLevelToUnlock", json::Value(5));
        nests.Set("nest_4", nest);
        tables.Set("Nests", nests);
        tables = data::testing::TablesWithGameplay(tables, "k_PVPUnlockedAtLevel", 5);
        json::Value levels = tables["PlayerLevels"];
        json::Value level = levels["4"];
        // Key 4 is the entry of level 5. Its 24 lives become 23, the same as at level 4, so there
        // is no growth to show and the rewards move to the single row.
        level.Set("MaxLifes", json::Value(23));
        levels.Set("4", level);
        tables.Set("PlayerLevels", levels);
    });
    ShowAt(760);
    EXPECT_EQ(popup->m_unlockText->Text(), "New nest unlocked\nNew nest unlocked\nBattles against players unlocked");
    EXPECT_FALSE(popup->m_maxEnergyChanged->ActiveSelf());
    EXPECT_EQ(Rewards(popup->m_singleRewardContainer), (std::vector<std::string>{"x9", "x400"}));
    EXPECT_TRUE(Rewards(popup->m_multipleRewardsContainer).empty());
}

TEST_F(LevelUpPopupTest, ALevelThatUnlocksNothingLeavesThePanelAsBuilt) {
    Load();
    // 480 XP is the fourth threshold, level 4, one short of the first nest unlock.
    ShowAt(480);
    EXPECT_EQ(popup->m_currentLevelText->Text(), "4");
    EXPECT_FALSE(popup->m_unlock->ActiveSelf());
    EXPECT_EQ(popup->m_unlockText->Text(), "");
}

}  // namespace
}  // namespace economy
