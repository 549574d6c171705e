// The result screen of a world-map level and the popups around it, as a player sees
// them on a 540 x 960 screen. The road runs against the development backend: node 1's
// prefight and Play into the battle scene, where the result screen and a prefight
// popup stand as the battle scene places them; "AddLoots" for the match; then the
// chest, the loot, and Next or Retry into the prefight inside the battle scene.
// Every press goes through the hit test; the frames land under render-frames/.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/CommandCaller.h"
#include "backend/CommandManager.h"
#include "battle/rules/MatchSetupData.h"
#include "collection/EvolvePopup.h"
#include "data/GameTables.h"
#include "data/LevelRecords.h"
#include "data/LootRecords.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolverResponse.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "devbackend/TestBackend.h"
#include "economy/BuyFoodPopup.h"
#include "economy/LevelUpPopupManager.h"
#include "economy/LootBoxPopupManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "json/Json.h"
#include "modes/EndLevel.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/MatchPopupController.h"
#include "modes/MatchPopupView.h"
#include "modes/NodeController.h"
#include "modes/StagesScreen.h"
#include "modes/WorldMapBuilder.h"
#include "platform/ScopedTempFolder.h"
#include "render/DrawnGameRun.h"
#include "render/PixelHarness.h"
#include "shell/LocKit.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/TopBarFixture.h"
#include "shell/TopBarManager.h"

namespace render {
namespace {

// The fixture plays one world-map level to its end and checks the screens that follow. Each helper
// relies on what the one before it left: the lobby arrival comes first, then PlayNodeOne loads the
// battle scene, PlaceResultScreen builds on that scene, and EndTheMatch fills the screen with the
// backend's reply. The tests then press buttons and compare texts, backend commands and drawn
// frames. The helpers and the game share state through singletons for the profile and the match
// setup. PopupScreen is a separate, smaller stage that shows single popups without a backend or a
// played level.
constexpr int k_width = 540;
constexpr int k_height = 960;
// The battle's own top bar and creature panel lie under the result screen and the
// prefight, out of reach while they are open.
const std::vector<std::string> k_battleHud = {"GameRoot/Canvas/TopBar", "GameRoot/Canvas_Aliens"};

class EndLevelDrawingTest : public testing::Test {
protected:
    // The match setup is a singleton that outlives a test. The won level leaves its mission at 2
    // and the lost level expects 1, so it is reset here. EXPECT is used because ASSERT returns
    // from the function, which a constructor does not allow.
    EndLevelDrawingTest() {
        EXPECT_TRUE(support::FinishEveryTutorial(m_backend));
        battle::MatchSetupData::Instance().ResetForTests();
    }

    // From the lobby: world 1's card, node 1, its prefight and Play into "Game".
    void PlayNodeOne(DrawnGameRun& run) {
        // The steps follow the order in which the objects become usable: the card press brings up
        // the node map, the node press opens the prefight, and only an open prefight has a Play
        // button that the hit test can reach.
        engine::UiTestDriver ui(run.harness);
        ASSERT_TRUE(ui.Press(*run.harness->Find("CNT_WorldItem_1")));
        const auto* stages = run.harness->Find("CNT_NodeMap_World1")->GetComponent<modes::StagesScreen>();
        ASSERT_TRUE(ui.Press(stages->Stages().front()->GetGameObject()));
        // The lookup includes inactive objects, so the popup can be found before it opens; the
        // wait below then watches its state.
        modes::MatchPopupController* popup = run.harness->FindObjectOfType<modes::MatchPopupController>(true);
        ASSERT_TRUE(run.RunUntil([&] { return popup->IsOpen(); }));
        ASSERT_TRUE(ui.Press(popup->m_playButton->GetGameObject()));
        // Both conditions are needed: the battle scene can be loaded while the switch is still
        // under way, and the loading scene is unloaded only after the switch has ended.
        ASSERT_TRUE(run.RunUntil([&] { return run.IsLoaded("Game") && !shell::ManageScenes::IsSwitching(); }));
        // The battle lets the loading screen go once its board is in place.
        shell::ManageScenes::UnLoadScene(shell::ManageScenes::k_loadingScene);
        ASSERT_TRUE(run.RunUntil([&] { return !run.IsLoaded(std::string(shell::ManageScenes::k_loadingScene)); }));
    }

    // What the battle scene places: a canvas that takes touches, its prefight popup
    // and the result screen, whose close returns to the world map.
    modes::EndLevel& PlaceResultScreen(DrawnGameRun& run) {
        engine::Scene* game = nullptr;
        // More than one scene can be loaded, so the battle scene is picked by name. Everything
        // below is created in it and belongs to it.
        for (engine::Scene* scene : run.harness->Scenes().LoadedScenes()) {
            if (scene->Name() == "Game") game = scene;
        }
        EXPECT_NE(game, nullptr);
        game->CreateObject("EventSystem").AddComponent<engine::EventSystem>();
        engine::GameObject& canvas = game->CreateObject("GameCanvas");
        shell::SceneTable::AddCanvas(canvas);
        canvas.AddComponent<engine::GraphicRaycaster>();
        modes::MatchPopupController& prefight = modes::WorldMapBuilder::BuildMatchPopup(canvas);
        // The prefight comes from the world map's builder, so it gets the battle scene's
        // backgrounds here, before anything opens it.
        prefight.m_matchPopupView->m_backgrounds = modes::GameSceneBackgrounds::Load(run.harness->Resources());
        modes::EndLevel& screen = modes::EndLevel::Build(canvas);
        screen.OnClose.Add([] { shell::ManageScenes::RequestChangeScene("WorldMap", shell::LoadingType::Worldmap); });
        // The condition never holds, so the call runs to its limit of 12 and its result is
        // ignored. This is the file's way of letting the game run on for a while, here so the new
        // objects settle before they are used.
        run.RunUntil([] { return false; }, 12);
        return screen;
    }

    // "AddLoots" for the level just played, as the battle sends it; the screen opens
    // with the reply's loot against the profile taken before.
    void EndTheMatch(DrawnGameRun& run, modes::EndLevel& screen, bool win) {
        // The profile is copied, not just referenced, so the screen can compare the state before
        // the match with the one the reply brings.
        auto before = std::make_shared<data::ProfileData>();
        const std::shared_ptr<data::ProfileData> current = data::PlayerProgressController::Instance().ProfileData();
        before->CopyProfileData(*current);
        data::MatchResult result;
        result.WonMatch = win;
        // A win reports all three stars, which the won-level test relies on: it expects the
        // three-star chest and every star lit. A loss reports 0.
        result.StarsWon = win ? 3 : 0;
        result.CurrentLevel = current->CurrentLevel;
        // Empty means that no reply has come yet. An error also sets a value, so the wait below
        // ends either way and the failure shows up when the text is read as a response.
        std::optional<std::string> reply;
        backend::CommandManager::Instance()->ProfileBackendCommand(
            "AddLoots", result, "",
            [&reply](bool error, std::string text, std::int64_t) { reply = error ? std::string() : std::move(text); },
            backend::CommandCaller());
        ASSERT_TRUE(run.RunUntil([&] { return reply.has_value(); }));
        data::ProfileResolverResponse response;
        ASSERT_TRUE(json::Read(*reply, response));
        // The new profile goes live before the screen opens, so anything reading the controller
        // sees the state after the match. Only the profile is moved out of the response; its meta
        // and result are still read below.
        data::PlayerProgressController::Instance().SetProfileData(
            std::make_shared<data::ProfileData>(std::move(response.profile)));
        data::Loot loot;
        // The loot travels as JSON text inside the reply's meta. A reply without meta is read as
        // an empty object, which leaves the loot at its defaults.
        ASSERT_TRUE(json::Read(response.meta.value_or("{}"), loot)) << response.meta.value_or("");
        screen.ShowPopup(win, loot, before, response.result == data::ProfileResolverResult::LEVELUP, "");
    }

    devbackend::TestBackend m_backend;
    platform::ScopedTempFolder m_folder;
};

TEST_F(EndLevelDrawingTest, AWonLevelOpensTheChestThenShowsTheLootAndNextOpensTheNextNodesPrefight) {
    DrawnGameRun run(m_backend, m_folder.Path(), k_width, k_height);
    run.ArriveAtTheLobby();
    PlayNodeOne(run);
    modes::EndLevel& screen = PlaceResultScreen(run);
    EndTheMatch(run, screen, true);
    engine::UiTestDriver ui(run.harness);

    economy::LootBoxPopupManager* chest = screen.ThreeStarsPopUp();
    ASSERT_NE(chest, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return chest->GetGameObject().ActiveInHierarchy(); }));
    // An active chest may still be animating, so the game runs on before the texts and the frame
    // are checked.
    run.RunUntil([] { return false; }, 90);
    EXPECT_TRUE(Holds(Texts(chest->GetGameObject()), "Mission 1 completed"));
    run.ExpectSeenAndReadable("EndLevel-Chest", k_battleHud);

    ASSERT_TRUE(ui.Press(chest->m_box->GetGameObject()));
    // The close button becomes active only after the box has been pressed, so it marks the moment
    // when the loot can be claimed.
    ASSERT_TRUE(run.RunUntil([&] { return chest->m_closeButton->GetGameObject().ActiveSelf(); }));
    run.ExpectSeenAndReadable("EndLevel-ChestClaim", k_battleHud);
    ASSERT_TRUE(ui.PressButton("BTN_Claim"));
    ASSERT_TRUE(run.RunUntil([&] { return screen.m_base->ActiveSelf(); }));
    // The result screen becomes active before its contents have settled. The stars and the top
    // bar's numbers are compared with final values, so this longer run comes first.
    run.RunUntil([] { return false; }, 150);
    const std::vector<std::string> texts = Texts(screen.GetGameObject());
    EXPECT_TRUE(Holds(texts, "Mission 1 completed")) << testing::PrintToString(texts);
    for (const auto& star : screen.m_stars) EXPECT_TRUE(star->ActiveSelf());
    // The top bar shows the reply's food and gems.
    const std::shared_ptr<data::ProfileData> now = data::PlayerProgressController::Instance().ProfileData();
    EXPECT_EQ(screen.m_topBar->m_foodText->Text(), std::to_string(now->Food));
    EXPECT_EQ(screen.m_topBar->m_gemsText->Text(), std::to_string(now->Gems));
    run.ExpectSeenAndReadable("EndLevel-Win", k_battleHud);

    ASSERT_TRUE(ui.PressButton("BTN_NextLevel"));
    modes::MatchPopupController* prefight = nullptr;
    // The loop keeps the last controller found, inactive ones included, since the prefight may not
    // be open yet.
    for (auto* popup : run.harness->FindObjectsOfType<modes::MatchPopupController>(true)) prefight = popup;
    ASSERT_TRUE(run.RunUntil([&] { return prefight->IsOpen(); }));
    // The comparison covers the whole string, command name, space and arguments, so the order and
    // spelling of the JSON keys matter too. Node 2 follows from winning node 1.
    EXPECT_TRUE(Holds(AppliedCommands(m_backend), R"(StartLevel {"LevelType":"worldmap","World":"1","Node":"2"})"))
        << testing::PrintToString(AppliedCommands(m_backend));
    EXPECT_EQ(battle::MatchSetupData::Instance().CurrentMission(), 2);
    run.RunUntil([] { return false; }, 60);
    run.ExpectSeenAndReadable("EndLevel-NextPrefight", k_battleHud);

    // This prefight stands in the battle scene, so closing it must lead back to the world map
    // rather than to the result screen.
    ASSERT_TRUE(ui.Press(prefight->m_closeButton->GetGameObject()));
    ASSERT_TRUE(run.RunUntil([&] { return run.ReachedWorldMap(); }));
    // The won node opened the next one: world 1's map shows node 2 as current.
    ASSERT_TRUE(run.RunUntil([&] { return run.harness->Find("CNT_WorldItem_1") != nullptr; }));
    ASSERT_TRUE(ui.Press(*run.harness->Find("CNT_WorldItem_1")));
    const auto* stages = run.harness->Find("CNT_NodeMap_World1")->GetComponent<modes::StagesScreen>();
    // The size is asserted first because the two lines below index entries 0 and 1.
    ASSERT_GE(stages->Stages().size(), 2u);
    EXPECT_FALSE(stages->Stages()[0]->IsCurrent());
    EXPECT_TRUE(stages->Stages()[1]->IsCurrent());
}

TEST_F(EndLevelDrawingTest, ALostLevelOffersRetryWhichReopensThePrefightWithoutACommand) {
    DrawnGameRun run(m_backend, m_folder.Path(), k_width, k_height);
    run.ArriveAtTheLobby();
    PlayNodeOne(run);
    modes::EndLevel& screen = PlaceResultScreen(run);
    EndTheMatch(run, screen, false);
    // A lost level has no chest in between, so the test waits for the result screen itself.
    ASSERT_TRUE(run.RunUntil([&] { return screen.m_base->ActiveSelf(); }));
    run.RunUntil([] { return false; }, 90);
    EXPECT_EQ(screen.m_levelText->Text(), "Level failed");
    run.ExpectSeenAndReadable("EndLevel-Lose", k_battleHud);

    // The count is taken after "AddLoots" has been applied and before the press, so any command
    // sent by Retry would raise it.
    const std::size_t commands = m_backend.Commands().Applied().size();
    engine::UiTestDriver ui(run.harness);
    // The first child of the lose buttons is the one that retries.
    ASSERT_TRUE(ui.Press(*screen.m_loseButtons->Child(0)));
    modes::MatchPopupController* prefight = nullptr;
    for (auto* popup : run.harness->FindObjectsOfType<modes::MatchPopupController>(true)) prefight = popup;
    ASSERT_TRUE(run.RunUntil([&] { return prefight->IsOpen(); }));
    EXPECT_EQ(m_backend.Commands().Applied().size(), commands);
    // Retry stays on the node just lost, so the mission is still 1, where Next after a win moves
    // it to 2.
    EXPECT_EQ(battle::MatchSetupData::Instance().CurrentMission(), 1);
    ASSERT_TRUE(ui.Press(prefight->m_closeButton->GetGameObject()));
    ASSERT_TRUE(run.RunUntil([&] { return run.ReachedWorldMap(); }));
}

// The popups alone on a menu canvas.
class PopupScreen {
public:
    // The texts are loaded before any popup is built, so labels can be translated. The backdrop is
    // the canvas's first child and therefore lies behind the popups added later.
    PopupScreen() : pixels(harness.GetEngine(), k_width, k_height) {
        EXPECT_TRUE(shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json")));
        harness->CreateObject("EventSystem").AddComponent<engine::EventSystem>();
        canvas = &shell::testing::AddMenuCanvas(harness->CreateObject("Canvas"));
        engine::GameObject& backdrop = canvas->CreateChild("Backdrop");
        shell::SceneTable::Stretch(backdrop);
        backdrop.AddComponent<engine::Image>().SetColor({0.2f, 0.3f, 0.25f, 1.f});
    }

    // Runs one second so opening animations can finish, then checks the frame. No button is
    // excused here, unlike in the battle scene, since nothing is meant to be covered.
    void Expect(const std::string& frame) {
        harness.RunFor(1.0);
        pixels.Render();
        EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{}) << frame;
        EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{}) << frame;
        pixels.SavePng(frame);
    }

    // Members are built in this order and destroyed in reverse: the world outlives the harness,
    // and the harness must exist before the pixels, which take its engine.
    shell::testing::TopBarWorld world;
    engine::TestHarness harness;
    PixelHarness pixels;
    engine::GameObject* canvas = nullptr;
};

// Each block has its own PopupScreen, destroyed at the closing brace, so no popup is drawn over
// another.
TEST(PopupsDrawing, TheLevelUpTheFoodAndTheEvolutionPopupsCanBeSeenAndPressed) {
    {
        PopupScreen screen;
        // The XP is set before the popup is shown, because its content depends on the profile; the
        // text checked below belongs to this value.
        screen.world.profile->XP = 760;
        economy::LevelUpPopupManager& popup = economy::LevelUpPopupManager::Build(*screen.canvas);
        screen.harness.RunFrames(1);
        popup.ShowPopup();
        screen.Expect("Popup-LevelUp");
        EXPECT_TRUE(Holds(Texts(popup.GetGameObject()), "New nest unlocked"));
    }
    {
        PopupScreen screen;
        economy::BuyFoodPopup& popup = economy::BuyFoodPopup::Build(*screen.canvas);
        popup.ShowPopup(1500, "prefightpopup.feed.cindrel", {}, {});
        screen.Expect("Popup-BuyFood");
    }
    {
        PopupScreen screen;
        collection::EvolvePopup& popup = collection::EvolvePopup::Build(*screen.canvas);
        screen.harness.RunFrames(1);
        // Takes the first specie with at least two evolutions, so that index 1 exists, and shows
        // one popup only. The level passed is two below that evolution's own: a LevelEvolve of 10
        // would give 8.
        for (const data::Specie& specie : data::PropsData::Instance().Tables()->Species) {
            if (specie.Evolutions.size() < 2) continue;
            popup.ShowPopup(specie.SpecieName, 0, specie.Evolutions[1].LevelEvolve - 2, {});
            break;
        }
        // The reveal takes time, so it gets three seconds before it is checked and drawn.
        screen.harness.RunFor(3.0);
        EXPECT_TRUE(popup.Revealed());
        screen.Expect("Popup-Evolve");
    }
}

}  // namespace
}  // namespace render
