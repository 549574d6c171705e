/*
 * Tests the loot box popup from the closed chest to the claim, driving the real component through
 * a test harness that advances time in frames. The fixture builds one popup on a menu canvas, and
 * each fixture test calls Show to hand it a small loot and a close action that only counts. The
 * chest then opens by a tap, by ShowLoot or by the timer, the claim popup lists the rewards, and
 * claiming ends in the close action. The last test needs no scene: it checks the static helpers
 * that lay out and count rewards.
 */
#include "economy/LootBoxPopupManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/rules/MatchSetupData.h"
#include "data/ProfileData.h"
#include "economy/ClaimLootPopup.h"
#include "economy/ShopPackItem.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "shell/LocKit.h"
#include "shell/TopBarFixture.h"
#include "shell/TopBarManager.h"
#include "data/TablesFixture.h"

namespace economy {
namespace {

// Two of the four entries can become icons: Gems is present with an amount of zero and XP is
// experience, so both must be filtered out.
data::Loot ChestLoot() {
    data::Loot loot;
    loot.Currencies["Food"] = 300;
    loot.Currencies["XP"] = 40;
    loot.Currencies["Gems"] = 0;
    loot.Essences["Fire"] = 5;
    return loot;
}

class LootBoxPopupTest : public ::testing::Test {
protected:
    // The texts are loaded first because one test compares an English label. EXPECT is used since
    // ASSERT cannot return from a constructor. The match setup is process-wide, hence the reset
    // here and again in the destructor.
    LootBoxPopupTest() {
        EXPECT_TRUE(shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json")));
        battle::MatchSetupData::Instance().ResetForTests();
        popup = &LootBoxPopupManager::Build(shell::testing::AddMenuCanvas(m_harness->CreateObject("Canvas")));
        m_harness.RunFrames(1);
    }
    ~LootBoxPopupTest() override { battle::MatchSetupData::Instance().ResetForTests(); }

    void Show() {
        popup->ShowPopup(ChestLoot(), [this] { ++closed; });
        m_harness.RunFrames(1);
    }

    // Declared before the harness, so the world is built first and outlives the objects the
    // harness holds.
    shell::testing::TopBarWorld m_world;
    engine::TestHarness m_harness;
    LootBoxPopupManager* popup = nullptr;
    int closed = 0;
};

TEST_F(LootBoxPopupTest, ATapOpensTheChestOnceAndTheAutoOpenThenDoesNothing) {
    Show();
    EXPECT_TRUE(popup->isActive());
    // Three seconds is short of the automatic opening at five, so the chest is still closed and
    // the tap is what opens it.
    m_harness.RunFor(3.0);
    EXPECT_FALSE(popup->IsOpen());
    popup->m_box->OnClick().Invoke();
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_TRUE(popup->m_openChest->ActiveSelf());
    EXPECT_FALSE(popup->m_box->GetGameObject().ActiveSelf());
    m_harness.RunFrames(2);
    ClaimLootPopup& claim = *popup->m_claimPopup;
    EXPECT_TRUE(claim.GetGameObject().ActiveSelf());
    // Food and the essence; no gems of 0 and never the experience.
    std::vector<std::string> icons;
    for (const auto& icon : claim.Icons()) icons.push_back(icon->GetComponent<ShopPackItem>()->m_amountText->Text());
    EXPECT_EQ(icons, (std::vector<std::string>{"x300", "x5"}));
    m_harness.RunFor(1.1);
    EXPECT_FALSE(popup->m_openChest->ActiveSelf());
    EXPECT_TRUE(popup->m_closeButton->GetGameObject().ActiveSelf());
    // The auto-open at 5 s finds the chest open.
    m_harness.RunFor(2.0);
    EXPECT_EQ(popup->m_claimPopup->Icons().size(), 2u);
}

TEST_F(LootBoxPopupTest, WithoutATapTheChestOpensByItselfAfterFiveSeconds) {
    Show();
    // 4.8 s is just before the limit and the further 0.3 s brings the total to 5.1 s, which
    // brackets the five seconds from both sides.
    m_harness.RunFor(4.8);
    EXPECT_FALSE(popup->IsOpen());
    m_harness.RunFor(0.3);
    EXPECT_TRUE(popup->IsOpen());
}

TEST_F(LootBoxPopupTest, ClaimingRunsTheCloseActionOnceAndDestroysThePopup) {
    // A Ref turns false once its object is destroyed, so it can be tested after the claim, when
    // the plain popup pointer must no longer be used.
    const engine::Ref<LootBoxPopupManager> held(*popup);
    Show();
    popup->ShowLoot();
    m_harness.RunFrames(2);
    popup->m_claimPopup->ClaimLoot();
    m_harness.RunFrames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(held);
}

TEST_F(LootBoxPopupTest, TheLevelTextAndTheCustomTopBarShowTheMatchAndTheEarlierProfile) {
    // A match is described for the profile's squad.
    m_world.profile->Squads.emplace();
    (*m_world.profile->Squads)[1][0] = "Cindrel";
    m_world.profile->SpeciesDeck.emplace();
    (*m_world.profile->SpeciesDeck)["Cindrel"] = 0;
    m_world.profile->SpeciesProgressDeck.emplace();
    (*m_world.profile->SpeciesProgressDeck)["Cindrel"] = data::SpecieProgress{};
    // The 4 passed here is the number expected in the level text below.
    battle::MatchSetupData::Instance().SetNextMatch(battle::GameMode::PVE, std::nullopt, 4, 1, {}, nullptr);
    auto before = std::make_shared<data::ProfileData>();
    before->Food = 12;
    before->Gems = 3;
    // The bar and the match are both set before Show. The expected 12 and 3 are the earlier
    // profile's amounts, without the chest's 300 food added.
    popup->SetCustomTopBar(before);
    Show();
    EXPECT_EQ(popup->m_levelCompleted->Text(), "Mission 4 completed");
    EXPECT_EQ(popup->GetTopBar()->m_foodText->Text(), "12");
    EXPECT_EQ(popup->GetTopBar()->m_gemsText->Text(), "3");
}

TEST(ClaimLootPopup, RewardsSplitOverTwoRowsUpToTenAndThreeBeyond) {
    // The counter starts at 1 and the row at 0, so counter 3 of 5 on two rows is the first entry
    // of row 1.
    struct Row {
        int counter, count, rows, row;
    };
    // 5 on two rows: 2 and 3; 6: 2 and 4; 11 on three rows.
    const Row rows[] = {{1, 5, 2, 0}, {2, 5, 2, 0}, {3, 5, 2, 1}, {5, 5, 2, 1}, {2, 6, 2, 0}, {3, 6, 2, 1},
                        {3, 11, 3, 0}, {4, 11, 3, 1}, {8, 11, 3, 2}, {11, 11, 3, 2}};
    for (const Row& row : rows) {
        EXPECT_EQ(ClaimLootPopup::RowOf(row.counter, row.count, row.rows), row.row)
            << row.counter << " of " << row.count << " on " << row.rows;
    }
    data::Loot loot;
    loot.Eggs.resize(2);
    loot.Eggs[0].EggIcon = "Fire_Rare";
    loot.Eggs[1].EggIcon = "Fire_Rare";
    // Two eggs with the same icon merge into one entry whose number is the count, here 2.
    EXPECT_EQ(ClaimLootPopup::RewardMap(loot), (std::vector<std::pair<std::string, int>>{{"Fire_Rare", 2}}));
}

}  // namespace
}  // namespace economy
