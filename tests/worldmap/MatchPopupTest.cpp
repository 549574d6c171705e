/*
 * Checks the prefight popup in two ways: two static helpers are called directly on small inputs,
 * and the remaining cases drive a real popup through PrefightRig. That rig builds a world map on a
 * profile with chosen energy and stars, describes the next match, opens the popup and runs two
 * frames, so a test starts with the popup's opening work done. Tests then press buttons or call
 * the controller and read the result from the view, the captured console or the profile. The map,
 * match setup and profile live in process-wide holders, so rigs are used one after another and not
 * side by side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/rules/MatchSetupData.h"
#include "collection/AlienController.h"
#include "data/ConsoleLines.h"
#include "logging/Console.h"
#include "collection/SquadSelector.h"
#include "economy/BuyFoodPopup.h"
#include "economy/RefillEnergyPopup.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "modes/MatchPopupController.h"
#include "modes/MatchPopupView.h"
#include "worldmap/WorldMapRig.h"

namespace modes {
namespace {

using testing::ProfileAt;
using testing::WorldMapRig;

data::AlienData Enemy(const char* name, int level) {
    data::AlienData alien;
    alien.Name = name;
    alien.Level = level;
    return alien;
}

// Levels 3, 7, 5 and 7, 2 come from two rounds and are ranked together: 3 and 2 drop out, leaving
// 5, 7, 7. Of the two sevens, B from the earlier round stays ahead of D.
TEST(MatchPopup, TheStrongestThreeEnemiesShowLowestFirstKeepingTheLaterOfEqualLevels) {
    std::vector<battle::RoundData> rounds(2);
    rounds[0].RoundAliens = {Enemy("A", 3), Enemy("B", 7), Enemy("C", 5)};
    rounds[1].RoundAliens = {Enemy("D", 7), Enemy("E", 2)};
    std::vector<std::string> names;
    for (const data::AlienData& alien : MatchPopupController::GetStongerAliens(rounds)) names.push_back(*alien.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "D"}));

    // With fewer than three enemies the result is just as short, not padded.
    rounds.resize(1);
    rounds[0].RoundAliens = {Enemy("Only", 1)};
    EXPECT_EQ(MatchPopupController::GetStongerAliens(rounds).size(), 1u);
}

// Doubled braces collapse to one, and everything else passes through, including a lone brace and a
// placeholder such as {0}. In "}}}" the first two make one and the third stays, giving "}}".
TEST(MatchPopup, TheLevelTextFormatsWithoutArguments) {
    const std::pair<const char*, const char*> rows[] = {
        {"Level 7", "Level 7"}, {"{{7}}", "{7}"}, {"a {0} b", "a {0} b"}, {"{", "{"}, {"}}}", "}}"}, {"", ""},
    };
    for (const auto& [text, shown] : rows) EXPECT_EQ(MatchPopupView::FormatWithoutArguments(text), shown) << text;
}

// A popup open on world 1 node 1 for a profile with the given energy and squad.
class PrefightRig {
public:
    // The lives argument is the energy the match costs. The world has 12 nodes, and node and
    // nodeStars choose the match and the stars already held on it.
    explicit PrefightRig(int energy, int lives = 5, int node = 1, int nodeStars = 0)
        : rig({12}, MakeProfile(energy, node, nodeStars),
              {{"k_blocksOfFood", 4.0}, {"k_tutorialPrefightLastMission", 5.0}}, {}, [](json::Value& tables) {
              // Each level of the table is read, changed and set back, innermost first, because
              // the edits are made on local values and reach the tables only through Set. A Gold
              // of 10 over 4 blocks is 2.5 per block, which the feed buttons show as 2.
              json::Value costs = tables["UpgradeCosts"];
              json::Value first = costs["1"];
              first.Set("Gold", json::Value(10));
              costs.Set("1", first);
              tables.Set("UpgradeCosts", costs);
          }) {
        // The capture starts after the map is built but before ShowPopup, so the lines the popup
        // writes while opening are kept.
        m_previousOut = logging::Console::SetOut(console);
        battle::MatchSetupData::Instance().SetNextMatch(battle::GameMode::PVE, std::nullopt, node, 1, {}, nullptr);
        popup().ShowPopup(lives, [this] { ++closed; });
        rig.harness.RunFrames(2);
    }

    // Puts the earlier writer back before the members are destroyed, so the console isn't left on
    // this rig's capture for the next test.
    ~PrefightRig() { logging::Console::SetOut(m_previousOut); }

    static std::shared_ptr<data::ProfileData> MakeProfile(int energy, int node, int nodeStars) {
        // The profile reaches at least node 6, so for a low node the later ones are already in its
        // status. The chosen node's stars are then overwritten. Squad slot 0 is set to "empty" on
        // purpose, to make the popup skip a slot ahead of the two creatures.
        std::shared_ptr<data::ProfileData> profile = ProfileAt({12}, 1, std::max(node, 6));
        (*profile->NodesStatus)[1].Nodes[node] = data::NodeData(nodeStars);
        profile->Energy = data::GameProperty(0, energy);
        (*profile->Squads)[1][0] = "empty";
        (*profile->Squads)[1][1] = "Cindrel";
        (*profile->Squads)[1][2] = "Tidepup";
        // Both squad members get an entry in the deck and in the progress deck; ProfileAt supplies
        // only Cindrel's.
        for (const char* name : {"Cindrel", "Tidepup"}) {
            (*profile->SpeciesDeck)[name] = 0;
            (*profile->SpeciesProgressDeck)[name] = data::SpecieProgress{};
        }
        return profile;
    }

    MatchPopupController& popup() { return *rig.screen->m_matchPopup; }
    MatchPopupView& view() { return *popup().m_matchPopupView; }
    // Counts open popups only, so one that is closed but still in the scene adds nothing.
    int RefillPopups() {
        int open = 0;
        for (auto* refill : rig.harness->FindObjectsOfType<economy::RefillEnergyPopup>()) open += refill->IsOpen() ? 1 : 0;
        return open;
    }

    // Looks for the tutorial's name inside the captured lines, so it answers only for output
    // written since the constructor switched the console.
    bool AskedForThePrefightTutorial() const {
        for (const std::string& line : console->lines) {
            if (line.find("Tutorial_Prefight") != std::string::npos) return true;
        }
        return false;
    }

    std::shared_ptr<data::testing::ConsoleLines> console = std::make_shared<data::testing::ConsoleLines>();
    std::shared_ptr<logging::TextWriter> m_previousOut;
    WorldMapRig rig;
    int closed = 0;
};

// The rows pin both ends of the range: nodes 3 and 5 ask, 2 and 6 don't, so the configured last
// mission 5 is itself included. Node 3 appears with 2 and with 3 stars to show that full stars
// alone silence the request.
TEST(MatchPopup, TheFirstWorldsEarlyNodesWithoutThreeStarsAskForThePrefightTutorial) {
    struct Row {
        int node;
        int stars;
        bool asked;
    };
    // k_tutorialPrefightLastMission 5.
    const Row rows[] = {{3, 2, true}, {5, 0, true}, {2, 0, false}, {6, 0, false}, {3, 3, false}};
    for (const Row& row : rows) {
        PrefightRig prefight(20, 5, row.node, row.stars);
        EXPECT_EQ(prefight.AskedForThePrefightTutorial(), row.asked) << "node " << row.node << ", stars " << row.stars;
    }
}

TEST(MatchPopup, TheSquadFillsTheFirstCardsSkippingEmptySlotsAndEachFeedButtonShowsItsChunk) {
    PrefightRig prefight(20);
    MatchPopupView& view = prefight.view();
    // Stops the test here on a wrong size, because the next lines index both entries.
    ASSERT_EQ(view.SquadTeam().size(), 2u);
    EXPECT_EQ(view.SquadTeam()[0]->SpecieName(), "Cindrel");
    EXPECT_EQ(view.SquadTeam()[1]->SpecieName(), "Tidepup");
    for (std::size_t i = 0; i < view.m_upSquadControllers.size(); ++i) {
        EXPECT_EQ(view.m_upSquadControllers[i]->GetGameObject().ActiveSelf(), i < 2) << "card " << i;
    }
    // Gold 10 for the next level over 4 blocks.
    for (const auto& button : view.FeedButtons()) {
        ASSERT_TRUE(button.Get());
        EXPECT_EQ(button->GetGameObject().GetComponentInChildren<engine::Label>()->Text(), "2");
        EXPECT_TRUE(button->IsInteractable());
    }
    EXPECT_EQ(MatchPopupView::GetMaxAlienLevel("Cindrel"), 30);
    EXPECT_EQ(view.m_squadPower->Text(),
              std::to_string(view.SquadTeam()[0]->CalculatePower() + view.SquadTeam()[1]->CalculatePower()));
}

// The default cost is 5. With 5 energy play is allowed; with 4 one refill popup opens along with
// the prefight, and Play adds a second while the prefight stays open.
TEST(MatchPopup, EnergyEqualToTheCostPlaysAndOneShortOffersTheRefillAtOnceAndOnPlay) {
    {
        // The inner block destroys this rig before the next is built, since both use the same
        // process-wide holders.
        PrefightRig enough(5);
        EXPECT_TRUE(enough.popup().CanPlay());
        EXPECT_EQ(enough.RefillPopups(), 0);
        EXPECT_EQ(enough.view().m_livesText->Text(), "5");
    }
    PrefightRig shortOf(4);
    EXPECT_FALSE(shortOf.popup().CanPlay());
    EXPECT_EQ(shortOf.RefillPopups(), 1);
    shortOf.popup().Play();
    EXPECT_EQ(shortOf.RefillPopups(), 2);
    EXPECT_TRUE(shortOf.popup().IsOpen());
}

TEST(MatchPopup, ClosingRunsTheCloseActionAndAReopenedPopupPlaysAgain) {
    PrefightRig prefight(20);
    // Without a command queue nothing is spent, as after a KO.
    prefight.popup().Play();
    EXPECT_TRUE(prefight.rig.log.Contains("Error - Some error ocurred substracting the lives to play the current level."));
    // The button stays disabled after the failed attempt; only showing the popup again, below,
    // enables it.
    EXPECT_FALSE(prefight.popup().m_playButton->IsInteractable());
    EXPECT_TRUE(prefight.popup().IsOpen());

    prefight.popup().ClosePopup();
    EXPECT_FALSE(prefight.popup().IsOpen());
    EXPECT_EQ(prefight.closed, 1);
    prefight.popup().ShowPopup(5, {});
    EXPECT_TRUE(prefight.popup().m_playButton->IsInteractable());
}

TEST(MatchPopup, TheNodesStarsAndChestShow) {
    for (const int stars : {0, 2, 3}) {
        PrefightRig prefight(20);
        (*data::PlayerProgressController::Instance().ProfileData()->NodesStatus)[1].Nodes[1] = data::NodeData(stars);
        // The popup opened before the stars were changed, so it has to be told to read them again.
        // With 2 stars the first two images show and the chest stays locked; the third star
        // unlocks it.
        prefight.popup().SetNumberOfStars();
        MatchPopupView& view = prefight.view();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(view.m_stars[i]->ActiveSelf(), i < stars) << stars << " star " << i;
        EXPECT_EQ(view.m_ChestLocked->ActiveSelf(), stars < 3) << stars;
        EXPECT_EQ(view.m_ChestUnlocked->ActiveSelf(), stars > 2) << stars;
    }
}

TEST(MatchPopup, TheCurrentSquadsTabShowsSelectedAndAnotherTabTakesTheSelection) {
    PrefightRig prefight(20);
    const auto& tabs = prefight.popup().m_squadSelectors;
    ASSERT_EQ(tabs.size(), 3u);
    // Reads the tabs afresh at each call, so the same lambda gives the state before and after a
    // click.
    const auto selected = [&] {
        std::vector<bool> looks;
        for (const auto& tab : tabs) looks.push_back(tab->m_selectedImage->ActiveSelf());
        return looks;
    };
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, false}));
    tabs[1]->m_button->OnClick().Invoke();
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(tabs[0]->m_notSelectedImage->ActiveSelf());
    // The remembered tab again changes nothing.
    tabs[1]->m_button->OnClick().Invoke();
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
}

// A chunk costs 2 and the profile holds 1, so 1 is missing and the popup offers pack food_1. The
// food on hand must stay untouched.
TEST(MatchPopup, FeedingWithTooLittleFoodOffersTheFoodPopupForTheDifference) {
    PrefightRig prefight(20);
    data::PlayerProgressController::Instance().ProfileData()->Food = 1;
    prefight.view().FeedButtons()[0]->OnClick().Invoke();
    prefight.rig.harness.RunFrames(1);
    const auto popups = prefight.rig.harness->FindObjectsOfType<economy::BuyFoodPopup>();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->PackId(), "food_1");
    EXPECT_EQ(data::PlayerProgressController::Instance().ProfileData()->Food, 1) << "nothing is fed";
}

}  // namespace
}  // namespace modes
