/*
 * Checks which object lies topmost under a screen point and whether a covered button can still be
 * pressed. A table of arrangements shares one scene, a button with a full-screen blocker over it;
 * each row alters that scene and says which of the two should win. The plain tests then look at
 * the full ordered hit list, at real presses through the driver, and at a canvas shown by a
 * camera. Points are given in canvas units from the centre and turned into screen pixels by the
 * scene helper, except in the camera test, which uses pixels directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestNames.h"
#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/testing/UiTestDriver.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// One row of the table. The arrange function runs after the button and the blocker exist and
// before the point is tested, so it may move, disable or reparent either one.
struct BlockCase {
    const char* name;
    std::function<void(uitest::UiScene&, GameObject& button, GameObject& blocker)> arrange;
    bool buttonOnTop;
};

// The table's tests are registered under the prefix Table/, so the plain tests below can use the
// same suite name without this fixture.
class HitTest : public ::testing::TestWithParam<BlockCase> {};

// A button under a full-screen blocker drawn after it in the same canvas.
TEST_P(HitTest, TopmostCandidate) {
    const BlockCase& c = GetParam();
    uitest::UiScene scene;
    GameObject& button = scene.Rect("Button", {0.f, 0.f}, {200.f, 100.f});
    button.AddComponent<engine::Button>();
    GameObject& blocker = scene.Rect("Blocker", {}, {1080.f, 1920.f});
    c.arrange(scene, button, blocker);
    engine::UiTestDriver driver(scene.harness);
    // The point lies inside the button, which reaches 100 across and 50 up from the centre, and
    // well away from the mask used in the last row.
    GameObject* top = driver.TopmostAt(uitest::UiScene::Screen({10.f, 10.f}));
    EXPECT_EQ(top, c.buttonOnTop ? &button : &blocker) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HitTest,
    ::testing::Values(
        BlockCase{"blocker drawn later wins", [](auto&, auto&, auto&) {}, false},
        BlockCase{"button drawn later wins", [](auto&, GameObject& button, auto&) { button.SetAsLastSibling(); }, true},
        BlockCase{"inactive blocker ignored", [](auto&, auto&, GameObject& blocker) { blocker.SetActive(false); }, true},
        BlockCase{"disabled image ignored",
                  [](auto&, auto&, GameObject& blocker) { blocker.GetComponent<engine::Image>()->SetEnabled(false); }, true},
        BlockCase{"not a ray target ignored",
                  [](auto&, auto&, GameObject& blocker) { blocker.GetComponent<engine::Image>()->SetRaycastTarget(false); }, true},
        // The button on its own canvas, sorted above, beats a blocker later in the hierarchy.
        BlockCase{"higher sorting order beats hierarchy",
                  [](uitest::UiScene& scene, GameObject& button, auto&) {
                      GameObject& popup = scene.harness->CreateObject("PopupCanvas");
                      // Order 10 lifts the whole popup canvas over the scene's own canvas,
                      // whatever the order of siblings inside either.
                      popup.AddComponent<engine::Canvas>().SetSortingOrder(10);
                      popup.AddComponent<engine::GraphicRaycaster>();
                      button.SetParent(&popup, false);
                      // This canvas comes last in the hierarchy but holds no graphic, so it must
                      // not disturb the result.
                      scene.harness->CreateObject("LateCanvas").AddComponent<engine::Canvas>();
                  },
                  true},
        BlockCase{"nested override sorting below",
                  [](auto&, GameObject& button, GameObject&) {
                      auto& nested = button.AddComponent<engine::Canvas>();
                      // The nested canvas uses its own order once overriding is on. Being last
                      // sibling would put the button on top, as the second row shows, but order -1
                      // has to outweigh that.
                      nested.SetOverrideSorting(true);
                      nested.SetSortingOrder(-1);
                      button.SetAsLastSibling();
                  },
                  false},
        BlockCase{"blocker clipped by a mask",
                  [](uitest::UiScene& scene, auto&, GameObject& blocker) {
                      // The mask covers x from 250 to 350 and y from -50 to 50. The blocker is
                      // wide enough to reach the tested point, yet the part outside the mask must
                      // not count.
                      GameObject& mask = scene.Rect("Mask", {300.f, 0.f}, {100.f, 100.f});
                      mask.AddComponent<engine::Mask>();
                      blocker.SetParent(&mask, false);
                  },
                  true}),
    testnames::RowName());

// The canvas with the higher sorting order comes first, then within one canvas the child comes
// before the parent it is drawn over. Back reaches only to x = 250, so a point at 300 hits
// nothing.
TEST(HitTest, CandidatesAreOrderedTopmostFirst) {
    uitest::UiScene scene;
    GameObject& back = scene.Rect("Back", {}, {500.f, 500.f});
    GameObject& front = scene.Rect("Front", {}, {100.f, 100.f}, &back);
    GameObject& other = scene.harness->CreateObject("Top");
    other.AddComponent<engine::Canvas>().SetSortingOrder(5);
    other.AddComponent<engine::GraphicRaycaster>();
    GameObject& top = scene.Rect("TopImage", {}, {100.f, 100.f}, &other);
    engine::UiTestDriver driver(scene.harness);
    const auto hits = driver.HitsAt(uitest::UiScene::Screen({}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject.Get(), &top);
    EXPECT_EQ(hits[1].gameObject.Get(), &front);
    EXPECT_EQ(hits[2].gameObject.Get(), &back);
    EXPECT_TRUE(driver.HitsAt(uitest::UiScene::Screen({300.f, 0.f})).empty());
}

// The same button is pressed before and after a blocker is added. The covered press must return
// false and also leave the click count at 1.
TEST(HitTest, BlockerReallyStopsThePress) {
    uitest::UiScene scene;
    GameObject& object = scene.Rect("Play", {0.f, -400.f}, {300.f, 120.f});
    int clicks = 0;
    object.AddComponent<engine::Button>().OnClick().AddListener([&clicks] { ++clicks; });
    engine::UiTestDriver driver(scene.harness);
    // The driver takes a path here and a bare name further down, and both find the same button.
    EXPECT_TRUE(driver.PressButton("Canvas/Play"));
    EXPECT_EQ(clicks, 1);

    // Created after the button under the same canvas, the blocker is a later sibling and is
    // therefore drawn over it.
    scene.Rect("Blocker", {}, {1080.f, 1920.f});
    EXPECT_FALSE(driver.PressButton("Play"));
    EXPECT_EQ(clicks, 1);
}

TEST(HitTest, CameraCanvasHitsThroughItsCamera) {
    uitest::UiScene scene;
    GameObject& cameraObject = scene.harness->CreateObject("OrtoCamera");
    // The camera stands away from the origin, so the canvas is placed elsewhere in the world while
    // the expected pixels stay the same.
    cameraObject.SetPosition({100.f, 0.f, -10.f});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.SetOrthographicSize(9.6f);
    scene.canvas->SetRenderMode(engine::Canvas::RenderMode::ScreenSpaceCamera);
    scene.canvas->SetWorldCamera(&camera);
    GameObject& button = scene.Rect("Button", {-340.f, 760.f}, {200.f, 200.f});
    engine::UiTestDriver driver(scene.harness);
    // Canvas point (-340, 760) is screen (200, 1720) whatever the canvas's world placement.
    EXPECT_EQ(driver.TopmostAt({200.f, 1720.f}), &button);
    // The button is 200 wide around x = 200, so it covers pixels 100 to 300 and 400 is a miss.
    EXPECT_EQ(driver.TopmostAt({400.f, 1720.f}), nullptr);
}

}  // namespace
