// The world map's side panel and the already-claimed notice as a player sees them:
// every button they offer can be seen and hit, every label shows. The frames land
// under the build tree (render-frames/).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "json/Json.h"
#include "platform/testing/FakeAttributionSdk.h"
#include "render/PixelHarness.h"
#include "shell/DeepLinkListener.h"
#include "shell/DeepLinkManager.h"
#include "shell/LocKit.h"
#include "shell/Localize.h"
#include "shell/NewLobbyManager.h"
#include "shell/SceneTable.h"

namespace render {
namespace {

// Builds the side panel and the notice by hand in a bare harness scene, without starting the game,
// and judges each drawn frame by its buttons and labels. The fixture class first puts texts and
// profile into process-wide singletons, then a test adds the map canvas, builds its part on it,
// runs a few frames and calls Check. Fixture reads a whole file as bytes; one that cannot be
// opened gives an empty text, not an error.
std::string Fixture(const std::string& relative) {
    std::ifstream file(std::string(KARVO_FIXTURES_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A phone-sized frame (half of the 1080 x 1920 reference) with the English texts and
// the fixture profile (news on missions and quests).
class LobbyPanelDrawingTest : public testing::Test {
protected:
    // The pixel harness sets the screen size as it is built, so the size is in place before a test
    // creates a canvas.
    LobbyPanelDrawingTest() : pixels(harness.GetEngine(), 540, 960) {
        EXPECT_TRUE(shell::LocKit::Instance().LoadLocKit(Fixture("tables/texts_en.json")));
        data::ProfileData profile;
        EXPECT_TRUE(json::Read(Fixture("profiles/profile.json"), profile));
        // The controller outlives each test, so it is emptied before it gets this test's profile.
        data::PlayerProgressController::Instance().Reset();
        data::PlayerProgressController::Instance().SetProfileData(std::make_shared<data::ProfileData>(profile));
        scene().CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    }
    // Keeps this profile from reaching the next test in the same process.
    ~LobbyPanelDrawingTest() override { data::PlayerProgressController::Instance().Reset(); }

    engine::Scene& scene() { return *harness->Scenes().ActiveScene(); }
    // The world map's canvas with its backdrop.
    engine::GameObject& AddMapCanvas() {
        engine::GameObject& canvas = scene().CreateObject("Canvas");
        shell::SceneTable::AddCanvas(canvas);
        canvas.AddComponent<engine::GraphicRaycaster>();
        canvas.AddComponent<shell::Localize>();
        engine::GameObject& backdrop = canvas.CreateChild("Background");
        shell::SceneTable::Stretch(backdrop);
        engine::Image& image = backdrop.AddComponent<engine::Image>();
        image.SetColor({0.16f, 0.34f, 0.26f, 1.f});
        // The backdrop is there to be drawn over and takes no hits, so a tap finds what lies on
        // top of it or nothing.
        image.SetRaycastTarget(false);
        return canvas;
    }
    // Render comes first because both checks read the last frame. CheckLabels draws further frames
    // but ends with a complete one, which is what gets saved. Comparing with an empty list makes a
    // failure print the problems themselves.
    void Check(const std::string& frame) {
        pixels.Render();
        EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{}) << frame;
        EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{}) << frame;
        pixels.SavePng(frame);
    }

    // Must stay above pixels: members are built in this order, and pixels takes its engine from
    // the harness.
    engine::TestHarness harness;
    PixelHarness pixels;
};

TEST_F(LobbyPanelDrawingTest, TheSidePanelClosedAndWithEachPageOpen) {
    shell::NewLobbyManager& panel = shell::NewLobbyManager::Build(AddMapCanvas());
    harness.RunFrames(2);
    Check("lobby-panel-closed");

    // Ordered by tab index: 0 is quests, 3 is special.
    const char* frames[] = {"lobby-panel-quests", "lobby-panel-missions", "lobby-panel-titans", "lobby-panel-special"};
    for (int tab = 0; tab < 4; ++tab) {
        // Pages are opened one after another without closing, so each step also covers the switch
        // from the previous page.
        panel.ClickLeftTab(tab);
        harness.RunFrames(1);
        Check(frames[tab]);
    }
    // The dimmed background below the tabs closes the panel.
    engine::UiTestDriver driver(harness);
    // Screen y counts upwards from the bottom: 160 in a frame 960 high is 800 pixels below the
    // top.
    const engine::Vector2 belowTheTabs{50.f, 160.f};
    EXPECT_EQ(driver.TopmostAt(belowTheTabs), panel.m_blackBG.Get());
    driver.Tap(belowTheTabs);
    EXPECT_EQ(panel._currentTab, shell::NewLobbyManager::LeftTabs::none);
    // The special page was the last one opened, so it is the one that has to disappear.
    EXPECT_FALSE(panel.m_specialquestPanel->ActiveInHierarchy());
}

TEST_F(LobbyPanelDrawingTest, TheAlreadyClaimedNoticeOverTheMapAndItsOkButton) {
    AddMapCanvas();
    engine::GameObject& kept = harness->CreateObject("DeepLinkListener");
    harness->DontDestroyOnLoad(kept);
    shell::DeepLinkListener& listener =
        shell::DeepLinkListener::AddTo(kept, std::make_shared<platform::FakeAttributionSdk>());
    harness.RunFrames(2);
    // Raising the event directly stands in for a claimed link, so no link has to be opened.
    shell::DeepLinkManager::Of(harness.GetEngine()).OnAlreadyClaimed.Invoke();
    harness.RunFrames(1);
    ASSERT_NE(listener.LastNotice(), nullptr);
    Check("deeplink-already-claimed");

    engine::UiTestDriver driver(harness);
    EXPECT_TRUE(driver.PressButton("BTN_Accept"));
    // The button hides the notice and does not destroy it, which is why the listener can still be
    // asked for it.
    EXPECT_FALSE(listener.LastNotice()->ActiveSelf());
}

}  // namespace
}  // namespace render
