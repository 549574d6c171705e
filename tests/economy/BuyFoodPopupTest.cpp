/*
 * Tests of the popup offered when food runs short: which pack it picks, and how it opens and
 * closes. The pack rules are checked directly through static methods, with the fixture tables and
 * profile. The second test builds the popup on a canvas, records the analytics it sends and closes
 * it through the back button manager.
 */
#include "economy/BuyFoodPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GameTables.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/LocKit.h"
#include "shell/TopBarFixture.h"

namespace economy {
namespace {

// The fixture shop's food tab: food_1 (1 000 food for 20 gems) and food_2 (6 000
// plus 15 %, 6 900, for 100 gems).
TEST(BuyFoodPopup, TheSmallestPackThatCoversTheNeedElseTheLastWithFood) {
    shell::testing::TopBarWorld world;
    const data::GameTables& tables = *data::PropsData::Instance().Tables();
    // The edges of the choice: 1000 is covered exactly by food_1, 1001 needs food_2, and 50000
    // exceeds both packs, so the last one is still offered.
    const std::pair<int, const char*> rows[] = {{0, "food_1"}, {1000, "food_1"}, {1001, "food_2"},
                                                {6900, "food_2"}, {50000, "food_2"}};
    for (const auto& [need, pack] : rows) {
        EXPECT_EQ(BuyFoodPopup::ChoosePack(need, *world.profile, tables), std::optional<std::string>(pack)) << need;
    }
    EXPECT_EQ(BuyFoodPopup::FoodAmount(*tables.ShopItems->FindValue("food_2"), *world.profile, tables), 6900);
}

TEST(BuyFoodPopup, OpeningTracksTheCallerOffersThePackAndTheBackKeyClosesIt) {
    shell::testing::TopBarWorld world;
    engine::TestHarness harness;
    // The purchase text is compared as written in English, so the texts have to be loaded before
    // the popup is shown.
    ASSERT_TRUE(shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json")));
    shell::BackButtonManager& back = harness->CreateObject("BackButton").AddComponent<shell::BackButtonManager>();
    std::vector<std::string> actions;
    // Hooked in before the popup opens, so that the opening action is caught. The three parts are
    // joined into one string to compare them together.
    shell::AnalyticsHooks::Of(harness.GetEngine()).SendAction = [&](const std::string& action,
                                                                   const std::string& trigger, const std::string& type) {
        actions.push_back(action + " | " + trigger + " | " + type);
    };
    BuyFoodPopup& popup = BuyFoodPopup::Build(shell::testing::AddMenuCanvas(harness->CreateObject("Canvas")));
    // The reference turns false once the popup is destroyed, which the plain C++ reference above
    // could not tell.
    const engine::Ref<BuyFoodPopup> held(popup);
    int closed = 0;
    // A need of 1500 is more than food_1's 1000, so food_2 with its 6900 is expected below.
    popup.ShowPopup(1500, "prefightpopup.feed.cindrel", [&] { ++closed; }, {});
    harness.RunFrames(1);
    EXPECT_EQ(actions, (std::vector<std::string>{"popup.notenoughfood.open | button.prefightpopup.feed.cindrel | auto"}));
    EXPECT_EQ(popup.PackId(), "food_2");
    EXPECT_EQ(popup.m_packAmount->Text(), "x6900");
    EXPECT_EQ(popup.m_packPrice->Text(), "100");
    EXPECT_EQ(popup.m_purchaseText->Text(), "Get 6900 food");
    EXPECT_FALSE(popup.m_buyButton->IsInteractable());

    back.PlayBackAction();
    harness.RunFrames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(held);
}

}  // namespace
}  // namespace economy
