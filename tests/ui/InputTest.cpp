/*
 * Checks scripted input, camera conversions and canvas scaling, each on a fresh harness without a
 * full UI scene. The input tests queue events and then step the harness, since touches, buttons
 * and keys are read as the state of the current frame. The camera and scaler tests are tables that
 * set a resolution, configure one object and compare the results at once, with no frame run in
 * between.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestNames.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Canvas.h"

namespace {

using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// All four calls are queued before the first frame, and each step takes one of them. The second
// move goes to the point where the finger already is, so it is reported as stationary.
TEST(Input, ScriptedGestureTakesOnePhasePerFrame) {
    engine::TestHarness harness;
    engine::Input& input = engine::Input::Of(harness.GetEngine());
    input.TouchDown(3, {10.f, 10.f});
    input.TouchMove(3, {30.f, 10.f});
    input.TouchMove(3, {30.f, 10.f});
    input.TouchUp(3);
    const std::vector<TouchPhase> expected{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended};
    for (TouchPhase phase : expected) {
        harness.Step();
        // An assertion rather than an expectation, because the next line reads touch 0 and needs
        // it to exist.
        ASSERT_EQ(input.TouchCount(), 1);
        EXPECT_EQ(input.GetTouch(0).phase, phase);
    }
    // The release carries no position, so the ended touch keeps the last one it moved to.
    EXPECT_EQ(input.GetTouch(0).position, (Vector2{30.f, 10.f}));
    // A touch still counts in the frame where it ends and is gone one frame later.
    harness.Step();
    EXPECT_EQ(input.TouchCount(), 0);
}

// With multi-touch off, the mouse press takes the only place and a finger put down later is
// ignored. The remaining touch carries the mouse's own finger id.
TEST(Input, MouseIsTheFirstTouchAndMultiTouchOffIgnoresOthers) {
    engine::TestHarness harness;
    engine::Input& input = engine::Input::Of(harness.GetEngine());
    input.SetMultiTouchEnabled(false);
    input.MouseDown({5.f, 6.f});
    harness.Step();
    input.TouchDown(1, {50.f, 50.f});
    harness.Step();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, engine::Input::k_mouseFingerId);
    EXPECT_TRUE(input.GetMouseButton(0));
    // The press happened a frame earlier, so the button is held but no longer newly down.
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    input.MouseUp({5.f, 6.f});
    harness.Step();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
}

// One call scripts a whole stroke: down in the first frame, up in the second, and neither held nor
// reported in the third.
TEST(Input, BackKeyIsDownForOneFrame) {
    engine::TestHarness harness;
    engine::Input& input = engine::Input::Of(harness.GetEngine());
    input.PressKey(engine::KeyCode::Escape);
    harness.Step();
    EXPECT_TRUE(input.GetKeyDown(engine::KeyCode::Escape));
    harness.Step();
    EXPECT_FALSE(input.GetKeyDown(engine::KeyCode::Escape));
    EXPECT_TRUE(input.GetKeyUp(engine::KeyCode::Escape));
    harness.Step();
    EXPECT_FALSE(input.GetKey(engine::KeyCode::Escape));
}

// Screen x and y are pixels from the bottom left, and z is the distance in front of the camera.
// The rows place the camera at z = -10 and use a depth of 10, which lands on the world plane z =
// 0.
struct CameraCase {
    const char* name;
    Vector3 position;
    float rotationZ;
    float orthographicSize;
    Vector3 screen;
    Vector3 world;
};

class CameraTransform : public ::testing::TestWithParam<CameraCase> {};

// Converts a screen point to the world, then converts that result back, so an error in either
// direction shows up.
TEST_P(CameraTransform, ScreenToWorldAndBack) {
    const CameraCase& c = GetParam();
    engine::TestHarness harness;
    engine::Screen::Of(harness.GetEngine()).SetResolution(1080, 1920);
    engine::GameObject& object = harness->CreateObject("Main Camera");
    // The main camera is looked up by this tag, and the assertion below makes sure that the lookup
    // finds this one.
    object.SetTag("MainCamera");
    object.SetPosition(c.position);
    object.SetLocalEulerAngles({0.f, 0.f, c.rotationZ});
    auto& camera = object.AddComponent<engine::Camera>();
    camera.SetOrthographicSize(c.orthographicSize);
    ASSERT_EQ(engine::Camera::Main(harness.GetEngine()), &camera);
    EXPECT_FLOAT_EQ(camera.Aspect(), 0.5625f);

    const Vector3 world = camera.ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(world.x, c.world.x, 1e-4f);
    EXPECT_NEAR(world.y, c.world.y, 1e-4f);
    EXPECT_NEAR(world.z, c.world.z, 1e-4f);
    const Vector3 back = camera.WorldToScreenPoint(world);
    // At size 5 the view is 10 units high, so one unit is 1920 / 10 = 192 pixels. Rounding errors
    // grow by that factor, and pixels get a wider tolerance than world units.
    EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
    EXPECT_NEAR(back.z, c.screen.z, 1e-4f);
    const Vector3 viewport = camera.WorldToViewportPoint(world);
    // Viewport coordinates are the same point as a fraction of the screen, from 0 to 1.
    EXPECT_NEAR(viewport.x, c.screen.x / 1080.f, 1e-5f);
    EXPECT_NEAR(viewport.y, c.screen.y / 1920.f, 1e-5f);
}

// For the moved camera the half height is 9.6 and the half width 9.6 x 0.5625 = 5.4, so the top
// right corner is (3 + 5.4, -2 + 9.6) = (8.4, 7.6).
INSTANTIATE_TEST_SUITE_P(Table, CameraTransform,
                         ::testing::Values(CameraCase{"Centre", {0.f, 0.f, -10.f}, 0.f, 5.f, {540.f, 960.f, 10.f},
                                                      {0.f, 0.f, 0.f}},
                                           // Bottom left corner: half height 5, half width 5 x 0.5625.
                                           CameraCase{"BottomLeftCorner", {0.f, 0.f, -10.f}, 0.f, 5.f,
                                                      {0.f, 0.f, 10.f}, {-2.8125f, -5.f, 0.f}},
                                           CameraCase{"MovedCameraTopRight", {3.f, -2.f, -10.f}, 0.f, 9.6f,
                                                      {1080.f, 1920.f, 10.f}, {8.4f, 7.6f, 0.f}},
                                           // Turned a quarter: the screen's right points up in the world.
                                           CameraCase{"TurnedAQuarter", {0.f, 0.f, -10.f}, 90.f, 5.f,
                                                      {1080.f, 960.f, 10.f}, {0.f, 2.8125f, 0.f}}),
                         testnames::RowName());

// A match of 0 follows the width, 1 follows the height, and values between blend the two.
struct ScalerCase {
    const char* name;
    int width;
    int height;
    float match;
    float expected;
};

class CanvasScalerFactor : public ::testing::TestWithParam<ScalerCase> {};

// The canvas rectangle is the screen size divided by the factor: at 540 x 1080 with factor 0.5 it
// measures 1080 x 2160 units.
TEST_P(CanvasScalerFactor, MatchesWidthHeightOrABlend) {
    const ScalerCase& c = GetParam();
    engine::TestHarness harness;
    engine::Screen::Of(harness.GetEngine()).SetResolution(c.width, c.height);
    engine::GameObject& object = harness->CreateObject("Canvas");
    auto& canvas = object.AddComponent<engine::Canvas>();
    auto& scaler = object.AddComponent<engine::CanvasScaler>();
    scaler.SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1080.f, 1920.f});
    scaler.SetMatchWidthOrHeight(c.match);
    EXPECT_NEAR(canvas.ScaleFactor(), c.expected, 1e-5f);
    EXPECT_NEAR(object.UiRectSize().x, static_cast<float>(c.width) / c.expected, 1e-2f);
    EXPECT_NEAR(object.UiRectSize().y, static_cast<float>(c.height) / c.expected, 1e-2f);
}

// A 540 x 1080 screen is 540 / 1080 = 0.5 of the reference width but 1080 / 1920 = 0.5625 of its
// height, so the choice of match shows in the result.
INSTANTIATE_TEST_SUITE_P(Table, CanvasScalerFactor,
                         ::testing::Values(ScalerCase{"ReferenceResolution", 1080, 1920, 0.f, 1.f},
                                           ScalerCase{"HalfSizeMatchingWidth", 540, 1080, 0.f, 0.5f},
                                           ScalerCase{"HalfSizeMatchingHeight", 540, 1080, 1.f, 0.5625f},
                                           // Half way in log space: sqrt(0.5 x 0.5625).
                                           ScalerCase{"HalfSizeHalfWayBlend", 540, 1080, 0.5f, 0.53033008f}),
                         testnames::RowName());

}  // namespace
