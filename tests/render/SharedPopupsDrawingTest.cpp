// The shared popups as a player sees them on a 540 x 960 screen, with the
// fixture texts: every button they offer can be seen and hit, every label with
// text shows. The frames land under the build tree (render-frames/).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/input/Camera.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "render/PixelHarness.h"
#include "shell/ConfirmationPopup.h"
#include "shell/DiscordPopup.h"
#include "shell/GenericNotificationPopup.h"
#include "shell/LocKit.h"
#include "shell/PopupLayout.h"
#include "shell/RequestNotificationPermissionsManager.h"
#include "shell/SceneTable.h"
#include "shell/Tooltip.h"

namespace render {
namespace {

// Reads the whole file in binary mode, so its bytes arrive unchanged. A path that cannot be opened
// gives an empty string and no error here; the caller has to check what it makes of the text.
std::string ReadFixture(const std::string& path) {
    std::ifstream in(std::string(KARVO_FIXTURES_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A menu screen of the camera's world behind the popups: a backdrop and a row
// of shop items near the corners, so a tooltip has somewhere to point.
class Screen {
public:
    // Builds the scene in order of need: the camera exists before the canvas that is given its
    // address. The harness is kept by reference and must outlive the screen, which is why the test
    // declares it first.
    explicit Screen(engine::TestHarness& harness) : m_harness(harness) {
        harness->CreateObject("EventSystem").AddComponent<engine::EventSystem>();
        engine::GameObject& cameraObject = harness->CreateObject("Main Camera");
        cameraObject.SetTag(engine::Camera::k_mainCameraTag);
        cameraObject.SetPosition({0.f, 0.f, -10.f});
        engine::Camera& camera = cameraObject.AddComponent<engine::Camera>();
        // The size is half the visible height, so the camera sees 19.2 world units over the 960
        // pixels, or 50 pixels a unit.
        camera.SetOrthographicSize(9.6f);

        canvas = &harness->CreateObject("ShopCanvas");
        engine::Canvas& shopCanvas = shell::SceneTable::AddCanvas(*canvas);
        // The shop canvas is drawn through the camera, so a tooltip that points at one of its
        // icons has to deal with a target placed by a camera.
        shopCanvas.SetRenderMode(engine::Canvas::RenderMode::ScreenSpaceCamera);
        shopCanvas.SetWorldCamera(&camera);
        engine::GameObject& background = canvas->CreateChild("Background");
        shell::SceneTable::Stretch(background);
        shell::PopupLayout::AddImage(background, "", {0.2f, 0.3f, 0.25f, 1.f});
        topRight = &Icon("ICO_Gems", {330.f, 780.f});
        bottomLeft = &Icon("ICO_Food", {-330.f, -600.f});
    }

    // The name serves twice: as the object's name and, behind "shop_", as the image's, so ICO_Gems
    // asks for shop_ICO_Gems.
    engine::GameObject& Icon(const char* name, engine::Vector2 position) {
        engine::GameObject& icon = shell::PopupLayout::Child(*canvas, name, position, {180.f, 180.f});
        shell::PopupLayout::AddImage(icon, std::string("shop_") + name);
        return icon;
    }

    // T must be a component of the object that Instantiate returns, because the result of
    // GetComponent is dereferenced without a check.
    template <class T>
    T& Instantiate(const std::shared_ptr<engine::ObjectTemplate>& source) {
        return *m_harness->Instantiate(*source).GetComponent<T>();
    }

    engine::TestHarness& m_harness;
    // The three pointers are borrowed; the engine owns the objects.
    engine::GameObject* canvas = nullptr;
    engine::GameObject* topRight = nullptr;
    engine::GameObject* bottomLeft = nullptr;
};

// One popup to draw. The name ends up in the test's name and in the PNG's, so it must be unique
// and hold only letters, digits and underscores, as gtest requires. The show function runs once
// the screen is built.
struct PopupRow {
    const char* name;
    std::function<void(Screen&)> show;
};

class SharedPopupsDrawingTest : public testing::TestWithParam<PopupRow> {};

// Texts and the tooltip's resource are set up before show runs, because the popups look up their
// texts and two rows go straight to Tooltip::Instance().
TEST_P(SharedPopupsDrawingTest, EveryButtonCanBeSeenAndHitAndEveryLabelShows) {
    engine::TestHarness harness;
    PixelHarness pixels(harness.GetEngine(), 540, 960);
    ASSERT_TRUE(shell::LocKit::Instance().LoadLocKit(ReadFixture("tables/texts_en.json")));
    shell::Tooltip::RegisterResource(harness->Resources());
    Screen screen(harness);
    GetParam().show(screen);
    // Starts (the static texts translate), layout, the tooltip's end-of-frame wait.
    harness.RunFrames(3);

    pixels.Render();
    // Guards the two checks below: a blank frame with no buttons or labels would give empty lists
    // and pass them.
    EXPECT_GT(pixels.ColorCount(), 4u);
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    pixels.SavePng(std::string("SharedPopups-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Popups, SharedPopupsDrawingTest,
    testing::Values(
        PopupRow{"GenericBodyAlone",
                 [](Screen& screen) {
                     screen.Instantiate<shell::GenericNotificationPopup>(shell::GenericNotificationPopup::MakeTemplate())
                         .ShowGenericNotification("The reward you are trying to open is already claimed", "", "", {},
                                                  "", {});
                 }},
        PopupRow{"GenericTitleAndBothButtons",
                 [](Screen& screen) {
                     // Title, body and buttons are passed as # keys here, so the translated texts
                     // are the ones measured; the next row passes plain words.
                     screen.Instantiate<shell::GenericNotificationPopup>(shell::GenericNotificationPopup::MakeTemplate())
                         .ShowGenericNotification("#update_available", "#connection_error", "#generic_accept", {},
                                                  "#generic_cancel", {});
                 }},
        PopupRow{"GenericOneButton",
                 [](Screen& screen) {
                     screen.Instantiate<shell::GenericNotificationPopup>(shell::GenericNotificationPopup::MakeTemplate())
                         .ShowGenericNotification("The reward you are trying to open is already claimed",
                                                  "Reward already claimed", "ok", {}, "", {});
                 }},
        PopupRow{"Confirmation",
                 [](Screen& screen) {
                     // The two callbacks do nothing because no button is pressed; the popup is
                     // only drawn and checked.
                     screen.Instantiate<shell::ConfirmationPopup>(shell::ConfirmationPopup::MakeTemplate())
                         .ShowPopup("Spend 120 gems on this pack?", [] {}, [] {});
                 }},
        PopupRow{"NotificationOptIn",
                 [](Screen& screen) {
                     screen
                         .Instantiate<shell::RequestNotificationPermissionsManager>(
                             shell::RequestNotificationPermissionsManager::MakeTemplate())
                         .Init("#notification_eggs_title", "#notification_eggs_body", "egg");
                 }},
        PopupRow{"Community",
                 [](Screen& screen) {
                     // This popup is built on a new object of its own instead of being
                     // instantiated from a template.
                     shell::DiscordPopup::Build(screen.m_harness->CreateObject("CNT_DiscordPopup")).Open();
                 }},
        PopupRow{"TooltipTopRightOpensDownLeft",
                 [](Screen& screen) {
                     // The two tooltip rows use icons in opposite corners, so the bubble has to
                     // open towards the middle each time. The checks cover only labels and
                     // buttons; which way it opened can be seen in the saved frame.
                     shell::Tooltip::Instance()->ShowTooltip(*screen.canvas, *screen.topRight, "#generic_update");
                 }},
        PopupRow{"TooltipBottomLeftOpensUpRight",
                 [](Screen& screen) {
                     shell::Tooltip::Instance()->ShowTooltip(*screen.canvas, *screen.bottomLeft,
                                                             "#notification_chest_body");
                 }}),
    [](const testing::TestParamInfo<PopupRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render
