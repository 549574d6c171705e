/*
 * Drives the result screen through its public calls and reads the labels, rows and popups it
 * leaves behind. Most tests are tables whose rows each build a new rig, because showing the popup
 * changes the screen and the shared match data. The usual path is rig, then Show, then a button's
 * method, then a few frames before the expectations, since opening, closing and destroying popups
 * take frames to finish. A close is seen through the rig's counter and a scene change through its
 * recorded list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/ClaimLootPopup.h"
#include "economy/LevelUpPopupManager.h"
#include "economy/LootBoxPopupManager.h"
#include "economy/LootItem.h"
#include "endlevel/EndLevelRig.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/MatchPopupView.h"
#include "shell/TopBarManager.h"

namespace modes {
namespace {

using testing::EndLevelRig;
using testing::LootOf;

// Gives each item as its object name and text, such as "Food x40". Inactive items are included, so
// an empty result means that the row was not filled, not merely that it is hidden.
std::vector<std::string> Entries(const engine::Ref<engine::GameObject>& row) {
    std::vector<std::string> names;
    for (const auto* item : row->GetComponentsInChildren<economy::LootItem>(true)) {
        names.push_back(item->GetName() + " " + item->GetText()->Text());
    }
    return names;
}

TEST(EndLevel, TheTitleNamesTheMissionOnAWinAndTheFailureOnAnyLoss) {
    struct Row {
        bool win;
        const char* given;
        const char* title;
    };
    // A text given by the caller replaces the default title on a win but is ignored on a loss. The
    // 3 in the default comes from the rig's node.
    const Row rows[] = {
        {true, "", "Mission 3 completed"},
        {true, "Boss down", "Boss down"},
        {false, "", "Level failed"},
        {false, "Boss down", "Level failed"},
    };
    for (const Row& row : rows) {
        EndLevelRig end({12}, 1, 3);
        end.Show(row.win, LootOf({}), false, 0, row.given);
        EXPECT_EQ(end.screen->m_levelText->Text(), row.title) << row.win << " " << row.given;
        EXPECT_EQ(end.screen->m_winButtons->ActiveSelf(), row.win);
        EXPECT_EQ(end.screen->m_loseButtons->ActiveSelf(), !row.win);
    }
}

TEST(EndLevel, ANodeJustCompletedOpensTheChestFirstAndOthersAskForTheReplayTutorial) {
    struct Row {
        const char* name;
        int held;
        std::vector<int> fresh;
        bool chest;
        bool replay;
    };
    // The chest needs both a total of three stars and a star won in this match. 2 held plus 1 new
    // opens it; 3 held and none new does not, yet asks for no replay either. 1 plus 1 stops at two
    // stars, so the replay tutorial is requested.
    const Row rows[] = {
        {"completed now", 2, {2}, true, false},
        {"completed before", 3, {}, false, false},
        {"two stars", 1, {1}, false, true},
        {"no star", 0, {}, false, true},
    };
    for (const Row& row : rows) {
        EndLevelRig end({12}, 1, 3);
        end.Show(true, LootOf({{"Food", 40}}, {}, row.held, row.fresh));
        EXPECT_EQ(end.ChestPopupOpen(), row.chest) << row.name;
        EXPECT_EQ(end.screen->Looted(), row.chest) << row.name;
        EXPECT_EQ(end.BodyShown(), !row.chest) << row.name << ": the loot waits for the chest";
        // The tutorial request is observed through the text it writes to the captured console.
        EXPECT_EQ(end.Wrote("Tutorial_ReplayLevel"), row.replay) << row.name;
        // Laid out before the chest popup opens: a node of three stars shows the openable chest.
        EXPECT_EQ(end.screen->m_openChest[0]->ActiveSelf(), row.held + static_cast<int>(row.fresh.size()) == 3)
            << row.name;
        // Exactly one of the two chest pictures is active, whatever the star count.
        EXPECT_NE(end.screen->m_lockedChest[0]->ActiveSelf(), end.screen->m_openChest[0]->ActiveSelf()) << row.name;
    }
}

TEST(EndLevel, TheLootAppearsOnceTheChestPopupHasClosed) {
    EndLevelRig end({12}, 1, 3);
    end.Show(true, LootOf({{"Food", 40}, {"Gems", 2}}, {}, 2, {2}));
    ASSERT_TRUE(end.ChestPopupOpen());
    economy::LootBoxPopupManager* chest = end.screen->ThreeStarsPopUp();
    // Gems will land in this row later, so finding it empty shows that the loot is not laid out
    // while the chest is up.
    EXPECT_TRUE(Entries(end.screen->m_lootParents[1]).empty());
    end.rig.harness.RunFor(6.0);  // the chest opens by itself and hands over to its claim
    ASSERT_TRUE(chest->IsOpen());
    chest->m_claimPopup->ClaimLoot();
    // Claiming only starts the close; the popup's removal and the loot layout need the following
    // frames.
    end.rig.harness.RunFrames(3);
    // The screen's accessor must report null here, so callers have to check it after the chest has
    // been claimed.
    EXPECT_EQ(end.screen->ThreeStarsPopUp(), nullptr) << "the chest popup destroys itself";
    EXPECT_FALSE(end.ChestPopupOpen());
    EXPECT_TRUE(end.BodyShown());
    EXPECT_EQ(Entries(end.screen->m_lootParents[0]), (std::vector<std::string>{"Food x40"}));
    EXPECT_EQ(Entries(end.screen->m_lootParents[1]), (std::vector<std::string>{"Gems x2"}));
}

TEST(EndLevel, CountedEntriesSplitBetweenTheRowsAndKeysArePlacedUncounted) {
    struct Row {
        const char* name;
        data::Loot loot;
        std::vector<std::string> row0, row1;
    };
    // Half of the counted entries, rounded down, go to the first row and the rest to the second:
    // five split 2 and 3, and a single one goes to the second row. Keys join the second row
    // without affecting the split; if MetalKeys were counted, Food would move to the first row.
    // Entries of 0 are dropped, and XP is not shown as an item.
    const Row rows[] = {
        {"five counted", LootOf({{"Food", 10}, {"Gems", 2}}, {{"Fire", 3}, {"Water", 4}, {"Plant", 5}}),
         {"Food x10", "Gems x2"}, {"FireEssence x3", "WaterEssence x4", "PlantEssence x5"}},
        {"one counted", LootOf({{"Food", 10}}), {}, {"Food x10"}},
        {"keys", LootOf({{"Food", 10}, {"MetalKeys", 1}, {"DiamondKeys", 0}}), {}, {"Food x10", "MetalKeys x1"}},
        {"nothing", LootOf({{"XP", 30}}), {}, {}},
    };
    for (const Row& row : rows) {
        EndLevelRig end({12}, 1, 3);
        end.Show(true, row.loot);
        EXPECT_EQ(Entries(end.screen->m_lootParents[0]), row.row0) << row.name;
        EXPECT_EQ(Entries(end.screen->m_lootParents[1]), row.row1) << row.name;
    }
}

TEST(EndLevel, TheExperienceClimbsFromTheProfileBeforeTheMatch) {
    struct Row {
        const char* name;
        int before;
        int gained;
        const char* amount;
        const char* level;
        const char* progress;
    };
    // Levels start at 0, 100, 260 ... and the last at 12160.
    const Row rows[] = {
        {"no experience", 150, 0, "+0 EXP", "2", "50/160"},
        {"within a level", 150, 30, "+30 EXP", "2", "80/160"},
        {"into the next level", 150, 200, "+200 EXP", "3", "90/220"},
        {"the last level", 12200, 10, "+10 EXP", "20", "MAX"},
    };
    for (const Row& row : rows) {
        EndLevelRig end({12}, 1, 3);
        data::Loot loot = LootOf({});
        // The key is left out when nothing was gained, so the first row also covers loot with no
        // XP entry at all.
        if (row.gained != 0) loot.Currencies["XP"] = row.gained;
        end.Show(true, loot, false, row.before);
        // The bar counts up over time, so the final texts can only be read after it has run out.
        end.rig.harness.RunFor(2.0);
        EXPECT_EQ(end.screen->m_xpAmountText->Text(), row.amount) << row.name;
        EXPECT_EQ(end.screen->m_xpAmountShadowText->Text(), row.amount) << row.name;
        EXPECT_EQ(end.screen->m_xpLevel->Text(), row.level) << row.name;
        EXPECT_EQ(end.screen->m_xpProgressText->Text(), row.progress) << row.name;
    }
}

TEST(EndLevel, TheTopBarShowsTheLevelBeforeTheMatchWithTheRepliesFoodAndGems) {
    EndLevelRig end({12}, 1, 3);
    // The live profile already holds the values after the match: the earlier 100 food plus 40, and
    // 50 gems plus 2. Its 400 XP would be level 3, so the 2 expected below can only come from the
    // 150 passed to Show.
    data::PlayerProgressController::Instance().ProfileData()->Food = 140;
    data::PlayerProgressController::Instance().ProfileData()->Gems = 52;
    data::PlayerProgressController::Instance().ProfileData()->XP = 400;
    end.Show(true, LootOf({{"Food", 40}, {"Gems", 2}}), false, 150);
    shell::TopBarManager& bar = *end.screen->m_topBar;
    EXPECT_TRUE(bar.GetGameObject().ActiveSelf());
    EXPECT_EQ(bar.m_levelText->Text(), "2");
    EXPECT_EQ(bar.m_foodText->Text(), "140");
    EXPECT_EQ(bar.m_gemsText->Text(), "52");
    // No gain animation: no "+" label flies into the counters.
    EXPECT_TRUE(bar.m_texts.empty());
}

TEST(EndLevel, NextIsHiddenOnlyOnTheLastNodeOfTheLastWorld) {
    struct Row {
        int world, node;
        bool next;
    };
    // The worlds have 12 and 5 nodes. Node 12 of world 1 still has a successor, the first node of
    // world 2, while node 5 of world 2 has none.
    const Row rows[] = {{1, 3, true}, {1, 3 + 9, true}, {2, 5, false}, {2, 4, true}};
    for (const Row& row : rows) {
        EndLevelRig end({12, 5}, row.world, row.node);
        end.Show(true, LootOf({}));
        // The button is found by its place among the children; its name is checked next so that a
        // reordered layout fails clearly rather than testing another button.
        ASSERT_NE(end.screen->m_winButtons->Child(1), nullptr);
        EXPECT_EQ(end.screen->m_winButtons->Child(1)->Name(), "BTN_NextLevel");
        EXPECT_EQ(end.screen->m_winButtons->Child(1)->ActiveSelf(), row.next) << row.world << "/" << row.node;
    }
}

TEST(EndLevel, NextAfterAWorldsLastNodeAsksForTheNextWorldAndShowsItsBackground) {
    EndLevelRig end({12, 5}, 1, 12);
    end.Show(true, LootOf({}));
    end.screen->NextLevel();
    end.rig.harness.RunFrames(3);
    // Node 12 is the last of 12, so the target wraps to node 1 of the following world.
    EXPECT_EQ(end.screen->NextWorld(), 2);
    EXPECT_EQ(end.screen->NextNode(), 1);
    const engine::Image& background = *end.prefight().m_matchPopupView->m_worldBG;
    // The background is already set on the prefight view although that popup never opens in this
    // test.
    ASSERT_TRUE(background.GetSprite());
    EXPECT_EQ(background.GetSprite()->Name(), "BG_World2");
    // No login record here: nothing is sent and the screen stays.
    EXPECT_TRUE(end.rig.log.Contains("No token stored."));
    EXPECT_TRUE(end.BodyShown());
    EXPECT_FALSE(end.prefight().IsOpen());
}

TEST(EndLevel, AWorldWithoutABackgroundLogsWhatIsAvailable) {
    EndLevelRig end({3, 3, 3}, 3, 1);
    // World 3 asks for index 2 counted from zero, but two backgrounds give only indices 0 and 1.
    // The message is logged while the rig is being built, so no Show is needed.
    EXPECT_TRUE(end.rig.log.Contains("2 available, asked for 2"));
}

TEST(EndLevel, RetryReopensThePrefightOnTheSameMatchWhoseCloseLeavesTheScreen) {
    EndLevelRig end({12}, 1, 3);
    end.Show(false, LootOf({}));
    end.screen->RetryLevel();
    end.rig.harness.RunFrames(2);
    EXPECT_FALSE(end.BodyShown());
    EXPECT_TRUE(end.prefight().IsOpen());
    // A retry aims at the match just played, so the target stays at world 1, node 3 instead of
    // advancing.
    EXPECT_EQ(end.screen->NextWorld(), 1);
    EXPECT_EQ(end.screen->NextNode(), 3);
    EXPECT_EQ(battle::MatchSetupData::Instance().CurrentMission(), 3);
    // The 5 is the LevelLives value that the rig puts in the match setup.
    EXPECT_EQ(end.prefight().m_matchPopupView->m_livesText->Text(), "5");
    // Opening the prefight hides the body but does not count as leaving; OnClose fires only when
    // the prefight is closed.
    EXPECT_EQ(end.closed, 0);
    end.prefight().ClosePopup();
    EXPECT_EQ(end.closed, 1);
}

TEST(EndLevel, SkipLeavesAtOnceAndALevelUpShowsItsPopupFirst) {
    for (const bool leveledUp : {false, true}) {
        EndLevelRig end({12}, 1, 3);
        data::PlayerProgressController::Instance().ProfileData()->XP = 800;
        end.Show(true, LootOf({}), leveledUp);
        end.screen->SkipLevel();
        end.rig.harness.RunFrames(2);
        economy::LevelUpPopupManager& levelUp = *end.screen->m_levelUpPopup;
        EXPECT_EQ(levelUp.GetGameObject().ActiveSelf(), leveledUp);
        // With a level-up the close is held back until that popup is dismissed, so the counter is
        // still 0 here and reaches 1 below.
        EXPECT_EQ(end.closed, leveledUp ? 0 : 1);
        EXPECT_FALSE(end.prefight().IsOpen());
        // Without a level-up the popup was never shown, so there is nothing to dismiss.
        if (!leveledUp) continue;
        levelUp.ClosePopup();
        end.rig.harness.RunFrames(2);
        EXPECT_EQ(end.closed, 1);
    }
}

TEST(EndLevel, TheSquadAndShopButtonsChangeSceneBehindTheWorldMapLoadingScreen) {
    EndLevelRig end({12}, 1, 3);
    end.Show(false, LootOf({}));
    end.screen->OpenSquadScreen();
    end.screen->OpenEggsShop();
    // Taken from the enumerator so that the expectation survives a renumbering of the loading
    // types.
    const std::string look = std::to_string(static_cast<int>(shell::LoadingType::Worldmap));
    EXPECT_EQ(end.sceneChanges, (std::vector<std::string>{"SquadScreen " + look, "Shop " + look}));
    EXPECT_FALSE(end.BodyShown());
}

}  // namespace
}  // namespace modes
