/*
 * Checks three pieces of the battle screen on the canvas of a PanelsRig: the settings overlay with
 * its surrender, the rewards that defeated enemies drop, and the debugger that lists socket
 * messages. Each fixture builds its component, calls it directly, lets the harness run frames so
 * that fades, falls and scene switches can happen, and then reads the resulting objects and texts.
 * The match setup and the login are process-wide singletons, so the fixtures that depend on them
 * reset them before and after a test. Messages to the other player are replaced by counters or
 * raised by hand on a channel, so no socket is opened here.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/GameAlienModel.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/CombatSettings.h"
#include "battle/view/DNAController.h"
#include "battle/view/DNAResources.h"
#include "battle/view/DNAView.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/RewardManager.h"
#include "battle/view/WebSocketDebugger.h"
#include "battlepanels/PanelsRig.h"
#include "engine/GameObject.h"
#include "engine/ui/Label.h"
#include "platform/WebSocketBeastClient.h"
#include "shell/LoadingManager.h"
#include "shell/LocKit.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"

namespace battlepanels {
namespace {

using board::ElementType;

// ---- the in-battle settings --------------------------------------------------------------

class BattleSettings : public testing::Test {
protected:
    BattleSettings() : settings(battle::CombatSettings::Build(*rig.canvas)) {
        // The match setup is shared by the whole process, so a PvP match left by another test
        // would change what surrendering does here.
        battle::MatchSetupData::Instance().ResetForTests();
        rig.Harness().RunFrames(1);
    }
    ~BattleSettings() override { battle::MatchSetupData::Instance().ResetForTests(); }

    // Declared before settings because the overlay is built on this rig's canvas in the
    // initialiser list.
    PanelsRig rig;
    battle::CombatSettings& settings;
};

TEST_F(BattleSettings, TheButtonOpensTheOverlayAndCloseHidesIt) {
    EXPECT_FALSE(settings.IsShown());
    settings.OnOpenClicked();
    EXPECT_TRUE(settings.IsShown());
    settings.OnCloseClicked();
    EXPECT_FALSE(settings.IsShown());
    EXPECT_TRUE(settings.m_settingsButton->ActiveInHierarchy()) << "the button stays";
    EXPECT_EQ(rig.Harness()->FindPath("Canvas_Aliens/Panel/IMG_Settings"), &*settings.m_settingsButton);
}

// With no match set after the reset, surrendering takes the PvE way: it switches to the world map
// and tells nobody. The loading text proves which look was used, because the Default and Worldmap
// lists hold different tips.
TEST(BattleSettingsSurrender, InPvELeavesForTheWorldMapWithItsLookAndReportsNothing) {
    // Only the world map's look has this tip.
    Tuning tuning;
    // Replaces the whole LoadingTips table before the rig loads it. With a single tip in each list
    // the choice has one possible result, so the text can be compared exactly.
    tuning.editTables = [](json::Value& tables) {
        tables.Set("LoadingTips", json::Value::MakeObject({
                                      {"Default", json::Value::MakeArray({json::Value("#tip_feed")})},
                                      {"Worldmap", json::Value::MakeArray({json::Value("#tip_titan")})},
                                  }));
    };
    PanelsRig rig(tuning);
    battle::MatchSetupData::Instance().ResetForTests();
    battle::CombatSettings& settings = battle::CombatSettings::Build(*rig.canvas);
    shell::SceneTable::Register(rig.Harness()->Scenes());
    rig.Harness().RunFrames(1);
    int sent = 0;
    // Counts the surrenders in place of sending them, so the test needs no open channel.
    settings.m_sendSurrender = [&sent] { ++sent; };
    settings.OnSurrend();
    // Gives the first non-empty tip of any loading screen, or an empty string while there is none
    // yet. The wait below uses the empty string as its sign to go on.
    const auto loadingText = [&rig]() -> std::string {
        for (auto* loading : rig.Harness()->FindObjectsOfType<shell::LoadingManager>(true)) {
            if (loading->m_flavorText && !loading->m_flavorText->Text().empty()) return loading->m_flavorText->Text();
        }
        return {};
    };
    // The switch takes several frames, so the test waits up to five seconds for the tip and stops
    // here if it never comes.
    ASSERT_TRUE(rig.Harness().RunUntil([&] { return !loadingText().empty(); }, 5.0));
    EXPECT_EQ(shell::ManageScenes::CurrentTarget(), "WorldMap");
    EXPECT_EQ(loadingText(), "A titan keeps its wounds from one fight to the next.");
    // Neither way out is used: nothing goes over the match channel and no command is posted to the
    // backend.
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(rig.Posts(), 0u);
}

TEST_F(BattleSettings, SurrenderInPvPSendsItOnTheChannelAndStays) {
    // With the scenes registered a switch could really start, which gives the check on IsSwitching
    // below its meaning.
    shell::SceneTable::Register(rig.Harness()->Scenes());
    // The mode is set after the overlay was built, so surrendering must go by the current match
    // and not by one remembered from Build.
    battle::MatchSetupData::Instance().SetNextMatch(battle::GameMode::PVP, std::nullopt, 0, 0, {}, nullptr);
    int sent = 0;
    settings.m_sendSurrender = [&sent] { ++sent; };
    settings.OnSurrend();
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(shell::ManageScenes::IsSwitching());
}

// ---- drops of defeated enemies -----------------------------------------------------------------

class Drops : public testing::Test {
protected:
    // The templates are registered before AddDNAResources, and the reward manager gets its
    // resources before the first frame runs.
    Drops() {
        battle::BattleTemplates::Register(rig.Engine().Resources());
        engine::GameObject& resources = rig.canvas->CreateChild("Resources");
        engine::GameObject& holder = rig.canvas->CreateChild("RewardManager");
        rewards = &holder.AddComponent<battle::RewardManager>();
        rewards->m_dnaResources = battle::BattleTemplates::AddDNAResources(resources);
        // An egg can drop only for a species in this list. Cindrel is left out on purpose, so that
        // the test has a species that is not available.
        PanelsRig::LiveProfile().AvailableSpecies = std::vector<std::string>{"Embit", "Bubblin"};
        rig.Harness().RunFrames(1);
    }

    // Makes an enemy that is ready to be defeated. The orbs and the egg flag are set after the
    // model is loaded, so the values given by the test are the ones in force when the reward
    // drops.
    battle::GameAlienController& Enemy(const std::string& species, ElementType element, int orbs, bool egg) {
        engine::GameObject& object = rig.canvas->CreateChild("Enemy_" + species);
        auto& alien = object.AddComponent<battle::GameAlienController>();
        battle::GameAlienModel model;
        model.Name = species;
        model.SpecieName = species;
        model.AlienType = element;
        model.GroupType = battle::GroupType::Enemy;
        alien.LoadGameAlienController(model, battle::GameMode::PVE);
        alien.OrbsToDrop = orbs;
        alien.DropsAnEgg = egg;
        return alien;
    }

    // Finds the drop among the children of the enemy, which is how a test tells the drops of
    // several enemies apart.
    static battle::DNAView& DropOf(battle::GameAlienController& alien) {
        auto* dna = alien.GetGameObject().GetComponentInChildren<battle::DNAController>(true);
        EXPECT_NE(dna, nullptr) << alien.SpecieName();
        return *dna->m_dnaView;
    }

    PanelsRig rig;
    battle::RewardManager* rewards = nullptr;
};

// Orbs add up by element whatever the species: Fire gets 3 + 2 + 4 = 9 and Water 5. An egg needs
// three things: the enemy's flag, an available species and no egg of that species already waiting
// in the temporary rewards.
TEST_F(Drops, TwoEnemiesOfOneSpeciesDropOneEggAndASpeciesNotAvailableNone) {
    battle::GameAlienController& first = Enemy("Embit", ElementType::Fire, 3, true);
    battle::GameAlienController& second = Enemy("Embit", ElementType::Fire, 2, true);
    battle::GameAlienController& locked = Enemy("Cindrel", ElementType::Fire, 4, true);
    battle::GameAlienController& water = Enemy("Bubblin", ElementType::Water, 5, false);
    // The order matters: the first Embit takes the egg, which leaves the second without one.
    for (auto* alien : {&first, &second, &locked, &water}) rewards->DropAlienRewards(*alien);

    EXPECT_EQ(rewards->AlienTemporalReward(), std::vector<std::string>{"Embit"});
    EXPECT_EQ(rewards->DnaTemporalReward(),
              (std::map<ElementType, std::int32_t>{{ElementType::Fire, 9}, {ElementType::Water, 5}}));
    // The egg text grows in with the fall.
    rig.Harness().RunFor(0.5);
    // Only the first Embit shows an egg. The second comes too late, Cindrel is not available, and
    // Bubblin is available but its enemy was made without the flag.
    const std::pair<battle::GameAlienController*, bool> eggs[] = {
        {&first, true}, {&second, false}, {&locked, false}, {&water, false}};
    for (const auto& [alien, egg] : eggs) {
        battle::DNAView& view = DropOf(*alien);
        EXPECT_EQ(view.m_amountText->Text(), "x " + std::to_string(alien->OrbsToDrop)) << alien->Name();
        // The egg text is hidden by a scale of 0 and not by switching it off, so the scale tells
        // whether this drop carries an egg.
        EXPECT_FLOAT_EQ(view.m_eggText->GetGameObject().LocalScale().x, egg ? 1.f : 0.f) << alien->Name();
    }
    EXPECT_EQ(DropOf(water).m_dnaImage->GetSprite()->Name(), "EssenceWater");

    // Losing the match empties both the eggs and the orbs gathered so far.
    rewards->LoseRewards();
    EXPECT_TRUE(rewards->AlienTemporalReward().empty());
    EXPECT_TRUE(rewards->DnaTemporalReward().empty());
}

// ---- the socket debugger ---------------------------------------------------------------------

class SocketDebugger : public testing::Test {
protected:
    SocketDebugger() : debugger(battle::WebSocketDebugger::Build(*rig.canvas)) {
        // 2026-01-02 10:00 UTC.
        rig.Engine().Clock().SetWallClock(
            [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1767348000)); });
        backend::LoginHandler::Instance().Reset();
        backend::LoginHandler::Instance().Logout();
        // Messages whose currentPlayer is this address count as the player's own; others are
        // listed as the enemy's.
        backend::LoginHandler::LoginData()->Email = "me@mail.example";
        // Init adds the handlers to the channel, so it has to run before a test raises a message.
        debugger.Init([this] { return &channel; });
    }
    ~SocketDebugger() override { backend::LoginHandler::Instance().Reset(); }

    // Reads the text and colour of the lines in the order in which they hang under the scroll
    // content, which the test expects to be the order of arrival.
    std::vector<std::pair<std::string, engine::Color>> Lines() const {
        std::vector<std::pair<std::string, engine::Color>> lines;
        for (engine::GameObject* line : debugger.m_scrollCnt->Children()) {
            const engine::Label* label = line->GetComponent<engine::Label>();
            lines.emplace_back(label->Text(), label->GetColor());
        }
        return lines;
    }

    // Outlives the scene, as the run's one channel does.
    backend::WebSocketWrapper channel{std::make_unique<platform::WebSocketBeastClient>()};
    // Declared after the channel, so it is destroyed first and the debugger can still take its
    // handlers off a living channel.
    PanelsRig rig;
    battle::WebSocketDebugger& debugger;
};

// Five messages give four lines. The colour shows the kind: cyan for sent, green for the player's
// own move coming back, red for the enemy's and blue for the end of the match.
TEST_F(SocketDebugger, ListsEachMessageAsADatedColouredLine) {
    channel.OnSent.Invoke(R"({"action":"move","orb1":{"x":2,"y":1},"orb2":{"x":3,"y":1},"alienPosition":0,"focused":0})");
    channel.OnReceived.Invoke(
        R"({"status":"move","matchid":"m-7","currentPlayer":"me@mail.example","action":{"action":"move","orb1":{"x":2,"y":1},"orb2":{"x":3,"y":1}}})");
    channel.OnReceived.Invoke(
        R"({"status":"ultimate","matchid":"m-7","currentPlayer":"rival@mail.example","action":{"action":"ultimate","alienPosition":2}})");
    channel.OnReceived.Invoke(R"({"status":"matchended","matchid":"m-8","currentPlayer":"me@mail.example"})");
    // Text that does not parse as JSON adds no line and does not disturb the lines before it.
    channel.OnReceived.Invoke("not json");

    using Line = std::pair<std::string, engine::Color>;
    EXPECT_EQ(Lines(), (std::vector<Line>{
                           {"2026-01-02: <br>Sent action: move", {0.f, 1.f, 1.f, 1.f}},
                           {"2026-01-02: <br>(Msg returned) Move [2,1]  [3,1]", {0.f, 1.f, 0.3f, 1.f}},
                           {"2026-01-02: <br>(Enemy msg) Ultimate! Alien position: 2", {1.f, 0.f, 0.f, 1.f}},
                           {"2026-01-02: <br>matchended", {0.f, 0.f, 1.f, 1.f}},
                       }));
    // The title follows the newest match id: the first two replies carry m-7, the last valid one
    // m-8.
    EXPECT_EQ(debugger.m_title->Text(), "MatchId: m-8");
    for (engine::GameObject* line : debugger.m_scrollCnt->Children()) EXPECT_TRUE(line->ActiveSelf());
}

TEST_F(SocketDebugger, AGoneDebuggerLeavesNoHandlerOnTheChannel) {
    // One handler on each event is the starting point; without it the empty events at the end
    // would prove nothing.
    EXPECT_EQ(channel.OnReceived.Count(), 1u);
    EXPECT_EQ(channel.OnSent.Count(), 1u);
    rig.Engine().Destroy(&debugger.GetGameObject());
    // The frame lets the destruction take effect, and with it the removal of the handlers.
    rig.Harness().RunFrames(1);
    EXPECT_TRUE(channel.OnReceived.Empty());
    EXPECT_TRUE(channel.OnSent.Empty());
}

}  // namespace
}  // namespace battlepanels
