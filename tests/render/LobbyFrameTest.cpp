// The lobby's frame as a player uses it, against the development backend: the
// bars drawn from the live profile, the tabs, the settings overlay, a language
// change and the offer to restart when the game tables change on the server.
// Every press goes through the hit test; the frames land under render-frames/.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/KarvoBackend.h"
#include "backend/LoginData.h"
#include "backend/LoginDataStore.h"
#include "backend/PropsChecker.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "devbackend/TestBackend.h"
#include "economy/ProtoPopup.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "logging/Logger.h"
#include "modes/Helper.h"
#include "platform/ScopedTempFolder.h"
#include "render/DrawnGameRun.h"
#include "shell/BottonBarMenu.h"
#include "shell/ManageScenes.h"
#include "shell/TopBarManager.h"

namespace render {
namespace {

// Plays through the lobby after a full start of the game and judges it on three sides: the objects
// and texts in the scenes, the requests the backend logged, and the drawn frame. Each test builds
// a DrawnGameRun over the fixture's backend and temp folder, arrives at the lobby, then presses
// buttons by name. A press is followed by RunUntil on the state it should lead to, because scenes
// and requests may take several frames to come through. The backend's request log is shared by all
// steps of a test, so it has to be cleared where earlier requests would blur a check.
constexpr int k_width = 540;
constexpr int k_height = 960;

class LobbyFrameTest : public testing::Test {
protected:
    // Tutorials are finished on the backend before a run exists, so the game already starts with
    // them done. EXPECT is used because a fatal assertion returns from its function, which a
    // constructor does not allow.
    LobbyFrameTest() { EXPECT_TRUE(support::FinishEveryTutorial(m_backend)); }

    void Arrive(DrawnGameRun& run) { run.ArriveAtTheLobby(); }

    // Gives an empty name while no scene is active, so it can be polled in the middle of a scene
    // change.
    static std::string ActiveScene(DrawnGameRun& run) {
        engine::Scene* active = run.harness->Scenes().ActiveScene();
        return active ? active->Name() : "";
    }

    // The tracked actions the backend has received so far.
    std::vector<std::string> TrackedActions() {
        // Keeps the order of the log, repeats included; a tracking request without an action field
        // is left out.
        std::vector<std::string> actions;
        for (const devbackend::ServerRequest& request : m_backend.RequestLog()) {
            const std::string* action = request.Field("action");
            if (request.path == "/track-action" && action) actions.push_back(*action);
        }
        return actions;
    }
    // Reads the whole log again on each call, which is what lets it serve as a RunUntil condition.
    bool Tracked(const std::string& action) {
        const std::vector<std::string> actions = TrackedActions();
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    }
    // Compares the exact path with each request since the log was last cleared.
    bool Requested(const std::string& path) {
        for (const devbackend::ServerRequest& request : m_backend.RequestLog()) {
            if (request.path == path) return true;
        }
        return false;
    }

    // The bar of the scene that shows.
    template <typename Bar>
    static Bar* Shown(DrawnGameRun& run) {
        // The loop returns on its first pass, so the first bar found is the answer and an empty
        // result falls through to null.
        for (Bar* bar : run.harness->FindObjectsOfType<Bar>(false)) return bar;
        return nullptr;
    }

    // Both members outlive the run, which is a local of the test body and holds on to the backend
    // and the folder's path.
    devbackend::TestBackend m_backend;
    platform::ScopedTempFolder m_folder;
};

TEST_F(LobbyFrameTest, TheBarsShowTheLiveProfileTheTabsSwitchAndTheSettingsOverlayOpensAndCloses) {
    DrawnGameRun run(m_backend, m_folder.Path(), k_width, k_height);
    Arrive(run);
    engine::UiTestDriver ui(run.harness);

    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    ASSERT_NE(profile, nullptr);
    shell::TopBarManager* top = Shown<shell::TopBarManager>(run);
    ASSERT_NE(top, nullptr);
    // The texts below are compared with the full number, grouped by thousands. A profile with more
    // food than this stops here instead of failing later as a puzzling text mismatch.
    ASSERT_LE(profile->Food, 100000);
    EXPECT_EQ(top->m_foodText->Text(), modes::Helper::AddSpaceForThousands(profile->Food));
    EXPECT_EQ(top->m_gemsText->Text(), modes::Helper::AddSpaceForThousands(profile->Gems));
    EXPECT_EQ(top->m_levelText->Text(), "1");
    ASSERT_NE(Shown<shell::BottonBarMenu>(run), nullptr);
    run.ExpectSeenAndReadable("Lobby-WorldMap");

    ASSERT_TRUE(ui.PressButton("SquadScreen"));
    // Waits for both facts together, since the tracking request may reach the backend later than
    // the scene becomes active.
    ASSERT_TRUE(run.RunUntil([&] { return ActiveScene(run) == "SquadScreen" && Tracked("section.squadscreen.open"); }));
    // The condition is never true, so this just lets the run go on to its limit of 2 before the
    // frame is judged; the result is of no interest.
    run.RunUntil([] { return false; }, 2);
    run.ExpectSeenAndReadable("Lobby-SquadScreen");

    ASSERT_TRUE(ui.PressButton("Settings"));
    ASSERT_TRUE(run.RunUntil([&] { return run.IsLoaded("Settings"); }));
    run.RunUntil([] { return false; }, 2);
    // Settings lies over the squad screen, whose root is named here as the scene underneath.
    run.ExpectSeenAndReadable("Lobby-Settings", "SquadScreenRoot");
    ASSERT_TRUE(ui.PressButton("CloseButton"));
    ASSERT_TRUE(run.RunUntil([&] { return !run.IsLoaded("Settings"); }));
    // The overlay must leave the tab below it as it was, so closing it needs no scene change.
    EXPECT_EQ(ActiveScene(run), "SquadScreen");
}

TEST_F(LobbyFrameTest, ALanguageChangeIsSavedAndTheStartUpRunsAgainWithItsTexts) {
    DrawnGameRun run(m_backend, m_folder.Path(), k_width, k_height);
    Arrive(run);
    engine::UiTestDriver ui(run.harness);

    ASSERT_TRUE(ui.PressButton("Settings"));
    ASSERT_TRUE(run.RunUntil([&] { return run.IsLoaded("Settings"); }));
    run.RunUntil([] { return false; }, 2);
    ASSERT_TRUE(ui.PressButton("LanguageButton"));
    run.RunUntil([] { return false; }, 2);
    run.ExpectSeenAndReadable("Lobby-LanguageSelector", "WorldMapRoot");
    // From here on the log holds just what the language change causes. Without this, requests from
    // the first start would count in the /es.json and /en.json checks below.
    m_backend.ClearRequestLog();
    ASSERT_TRUE(ui.PressButton("LanguageOption_es"));

    // Splash has to be seen first: the world map was already reached once, so waiting for it
    // straight away could succeed before the restart began.
    ASSERT_TRUE(run.RunUntil([&] { return run.IsLoaded("Splash"); }));
    // Checked while the start-up is still under way, so the choice must be stored before the world
    // map returns.
    EXPECT_EQ(run.app->LoginStore().Load().SelectedLanguage, "es");
    ASSERT_TRUE(run.RunUntil([&] { return run.ReachedWorldMap(); }));
    EXPECT_TRUE(Requested("/es.json"));
    EXPECT_FALSE(Requested("/en.json"));
    // The world map's tab, the current one, shows its name in the new language.
    engine::GameObject* tab = run.harness->Find("WorldMap");
    ASSERT_NE(tab, nullptr);
    std::vector<std::string> texts;
    for (engine::Label* label : tab->GetComponentsInChildren<engine::Label>(false)) texts.push_back(label->Text());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Mapa"), texts.end()) << testing::PrintToString(texts);
    run.RunUntil([] { return false; }, 2);
    run.ExpectSeenAndReadable("Lobby-WorldMap-es");
}

TEST_F(LobbyFrameTest, ChangedTablesOfferARestartOnTheNextBarShownOnceAndItsButtonLoadsSplash) {
    DrawnGameRun run(m_backend, m_folder.Path(), k_width, k_height);
    Arrive(run);
    engine::UiTestDriver ui(run.harness);
    backend::PropsChecker* checker = backend::KarvoBackend::propsChecker();
    ASSERT_NE(checker, nullptr);
    // Shortens the wait between checks to half a second, so the new version is noticed within the
    // run.
    checker->SetCheckIntervalSeconds(0.5f);

    m_backend.SetPropsVersion("a-newer-version");
    // The flag goes up while the world map still shows; the offer itself is expected with the next
    // bar, which the Shop tab brings.
    ASSERT_TRUE(run.RunUntil([&] { return checker->NeedRefresh(); }));

    // Capturing starts before the press, as the message is written while the shop is coming up.
    logging::ScopedLogCapture log;
    ASSERT_TRUE(ui.PressButton("Shop"));
    ASSERT_TRUE(run.RunUntil([&] { return ActiveScene(run) == "Shop"; }));
    engine::GameObject* popup = run.harness->Find("ReloadPropsPopUp");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(log.Contains("Houston!! Tenemos que recargar props."));
    // Showing the offer uses up the flag, so another bar would not offer the same restart again.
    EXPECT_FALSE(checker->NeedRefresh());
    run.RunUntil([] { return false; }, 2);
    run.ExpectSeenAndReadable("Lobby-ReloadProps", "ShopRoot");

    ASSERT_TRUE(ui.PressButton("ReloadButton"));
    ASSERT_TRUE(run.RunUntil([&] { return run.IsLoaded("Splash"); }));
    ASSERT_TRUE(run.RunUntil([&] { return run.ReachedWorldMap(); }));
    // The second start must end without the popup, neither left over from before nor offered anew.
    EXPECT_EQ(run.harness->Find("ReloadPropsPopUp"), nullptr);
}

}  // namespace
}  // namespace render
