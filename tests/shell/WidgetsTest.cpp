/*
 * Checks five small UI widgets: press and long-press events, canvas scaler matching by aspect
 * ratio, a ticking clock hand, texture rectangles written to a material, and a layout rebuilt on
 * request. Each test builds its objects in a harness of its own, so no state passes from one to
 * another, and reads the results back from the components. Time is the harness's clock and moves
 * on only when a test steps or runs it. The press and aspect tests take their inputs and expected
 * values from tables; the other three are single tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestNames.h"
#include "engine/GameObject.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "shell/widgets/AdaptCanvasScalerMatch.h"
#include "shell/widgets/ButtonEvents.h"
#include "shell/widgets/ClockAnimation.h"
#include "shell/widgets/RebuildLayout.h"
#include "shell/widgets/VertexTexCoord.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// ---------------------------------------------------------------- ButtonEvents

struct PressCase {
    const char* name;
    // Zero leaves the component's own hold time in place, which the second table row expects to be
    // 0.25 s.
    float holdTime;
    float heldSeconds;
    bool leaveBeforeRelease;
    // Compared as a whole with the log, so an extra, missing or misplaced event fails the row.
    std::vector<std::string> events;
    float longPressAt;  // seconds after the press; < 0: never
};

class ButtonEventsPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(ButtonEventsPress, RaisesEventsInReleaseOrder) {
    const PressCase& c = GetParam();
    engine::TestHarness harness;
    engine::Screen::Of(harness.GetEngine()).SetResolution(1080, 1920);
    harness->CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    GameObject& canvas = harness->CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::GraphicRaycaster>();
    GameObject& creature = canvas.CreateChild("Creature");
    creature.SetUiRectSize({200.f, 200.f});
    creature.AddComponent<engine::Image>();
    auto& events = creature.AddComponent<shell::ButtonEvents>();
    if (c.holdTime > 0.f) {
        events.SetHoldTime(c.holdTime);
    }
    std::vector<std::string> log;
    float pressedAt = 0.f;
    // Stays negative unless the long press fires, which is what rows with a negative longPressAt
    // check.
    float longPressAt = -1.f;
    events.onClick.AddListener([&] { log.push_back("onClick"); });
    events.onPointerDown.AddListener([&] {
        log.push_back("onPointerDown");
        pressedAt = harness->Clock().Time();
    });
    events.onPointerUp.AddListener([&] { log.push_back("onPointerUp"); });
    events.onPointerClick.AddListener([&] { log.push_back("onPointerClick"); });
    events.onLongPressDown.AddListener([&] {
        log.push_back("onLongPressDown");
        longPressAt = harness->Clock().Time() - pressedAt;
    });
    events.onLongPressUp.AddListener([&] { log.push_back("onLongPressUp"); });

    engine::Input& input = engine::Input::Of(harness.GetEngine());
    // Half of the 1080 x 1920 resolution; the creature is given no position of its own and is
    // pressed here.
    const Vector2 center{540.f, 960.f};
    input.TouchDown(0, center);
    // The press gets a frame of its own before the touch moves, so it lands on the creature and
    // leaving it is a separate step.
    harness.Step();
    if (c.leaveBeforeRelease) {
        // The creature reaches 100 to the right of its center, so x goes from 540 to 690, past its
        // edge at 640.
        input.TouchMove(0, center + Vector2{150.f, 0.f});  // off the 200 x 200 creature
    }
    harness.RunFor(c.heldSeconds);
    input.TouchUp(0);
    // Another half second lets the release be handled and would also log anything raised late.
    harness.RunFor(0.5);

    EXPECT_EQ(log, c.events) << c.name;
    if (c.longPressAt < 0.f) {
        EXPECT_LT(longPressAt, 0.f) << c.name;
    } else {
        // The clock moves in frames, so the long press may be seen up to one frame of 1/60 s away
        // from the hold time.
        EXPECT_NEAR(longPressAt, c.longPressAt, 1.f / 60.f) << c.name;
    }
    EXPECT_EQ(events.Held(), c.longPressAt >= 0.f) << c.name;  // lasts until the next press
}

// The first two rows sit either side of the 0.25 s hold time, at 0.2 and 0.3 s. Once a long press
// has fired, onLongPressUp takes the place of onClick, while onPointerClick is still raised. The
// third row holds for 0.4 s, long enough for a long press, so its absence comes from leaving the
// creature; onPointerClick is missing there as well. The last row shows that SetHoldTime moves the
// limit: 0.2 s is now a long press.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonEventsPress,
    ::testing::Values(PressCase{"short press clicks", 0.f, 0.2f, false, {"onPointerDown", "onClick", "onPointerUp", "onPointerClick"}, -1.f},
                      PressCase{"held press is a long press", 0.f, 0.3f, false,
                                {"onPointerDown", "onLongPressDown", "onLongPressUp", "onPointerUp", "onPointerClick"}, 0.25f},
                      // Leaving only cancels the long press: the release elsewhere still raises onClick.
                      PressCase{"leaving before the hold time", 0.f, 0.4f, true, {"onPointerDown", "onClick", "onPointerUp"}, -1.f},
                      PressCase{"hold time 0.1", 0.1f, 0.2f, false,
                                {"onPointerDown", "onLongPressDown", "onLongPressUp", "onPointerUp", "onPointerClick"}, 0.1f}),
    testnames::RowName());

// ---------------------------------------------------------------- AdaptCanvasScalerMatch

struct AspectCase {
    float aspect;
    // 0 makes the scaler match the width, 1 the height.
    float match;
};

class AdaptCanvasScalerMatchAspect : public ::testing::TestWithParam<AspectCase> {};

// The match is set within the first frame, but Loaded() turns true only once that frame is over. A
// handler in the Tweens stage samples both values in between, and the checks after Step() read the
// final state.
TEST_P(AdaptCanvasScalerMatchAspect, MatchesWidthUpTo056AndIsLoadedAfterTheFrame) {
    const AspectCase& c = GetParam();
    engine::TestHarness harness;
    GameObject& cameraObject = harness->CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<engine::Camera>().SetAspect(c.aspect);
    GameObject& canvas = harness->CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& scaler = canvas.AddComponent<engine::CanvasScaler>();
    // No row expects 0.5, so the value checked later must have been written by the widget.
    scaler.SetMatchWidthOrHeight(0.5f);
    auto& adapt = canvas.AddComponent<shell::AdaptCanvasScalerMatch>();

    // Read by a routine of another component during the adapting frame, after the widget's start.
    bool loadedDuringFrame = true;
    // Both variables start at values the checks reject, so the test also fails if the handler
    // never runs.
    float matchDuringFrame = -1.f;
    harness->AddStageHandler(engine::FrameStage::Tweens, [&] {
        if (harness->Clock().FrameCount() == 1) {
            loadedDuringFrame = adapt.Loaded();
            matchDuringFrame = scaler.MatchWidthOrHeight();
        }
    });
    EXPECT_FALSE(adapt.Loaded());
    harness.Step();
    EXPECT_FALSE(loadedDuringFrame);
    EXPECT_FLOAT_EQ(matchDuringFrame, c.match);
    EXPECT_TRUE(adapt.Loaded());
    EXPECT_FLOAT_EQ(scaler.MatchWidthOrHeight(), c.match);
}

// 0.56 and 0.5625 (9:16) lie close on either side of the switch: the first still matches the
// width, the second already matches the height.
INSTANTIATE_TEST_SUITE_P(Table, AdaptCanvasScalerMatchAspect,
                         ::testing::Values(AspectCase{0.5f, 0.f}, AspectCase{0.56f, 0.f}, AspectCase{0.5625f, 1.f}, AspectCase{0.75f, 1.f}),
                         [](const ::testing::TestParamInfo<AspectCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so a plain "0.56" could not be used.
                             return "Aspect" + testnames::NumberName(info.param.aspect);
                         });

// ---------------------------------------------------------------- ClockAnimation

TEST(ClockAnimation, TargetsRunInTheTickingOrderAndRestartOnEnable) {
    engine::TestHarness harness;
    GameObject& hand = harness->CreateObject("Hand");
    auto& clock = hand.AddComponent<shell::ClockAnimation>();
    // Sample each target in the middle of its step: steps last 0.3, 0.1 and 1 s.
    const std::vector<float> expected{-100, -80, -90, -190, -170, -180, -280, -260, -270, -10, 10, 0, -100};
    // Each group of three targets goes 10 past the new position, swings back 20 and settles: -100,
    // -80, -90. Groups start 90 further on, and the fourth ends at 0 instead of -360. The
    // thirteenth value, -100 again, shows the cycle repeating after twelve steps.
    std::vector<float> seen;
    const float stepTimes[3] = {0.3f, 0.1f, 1.f};
    // This offset puts the samples inside the steps, 0.05 s after each begins. The loop then
    // advances by exactly the current step's length, which keeps the offset; for the 0.1 s step it
    // is the middle.
    harness.RunFor(0.05);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        seen.push_back(clock.Target().z);
        harness.RunFor(stepTimes[i % 3]);
    }
    EXPECT_EQ(seen, expected);

    // No frame runs between these calls and the checks, so enabling alone must reset both the
    // target and the rotation.
    hand.SetActive(false);
    hand.SetActive(true);
    EXPECT_FLOAT_EQ(clock.Target().z, -100.f);
    EXPECT_FLOAT_EQ(hand.EulerAngles().z, 0.f);
    harness.RunFor(0.3);
    EXPECT_NEAR(hand.EulerAngles().z, 260.f, 0.01f);  // -100 reached, read as an angle in [0, 360)
}

// ---------------------------------------------------------------- VertexTexCoord

TEST(VertexTexCoord, WritesTextureRectanglesWithSuffixes) {
    engine::TestHarness harness;
    auto texture = std::make_shared<engine::Texture>("Atlas", 1024, 512);
    auto own = std::make_shared<engine::Sprite>("Egg", texture, engine::Rect{10.f, 20.f, 100.f, 50.f});
    auto mask = std::make_shared<engine::Sprite>("Mask", texture, engine::Rect{300.f, 0.f, 64.f, 32.f});
    auto shared = std::make_shared<engine::Material>("EggShader");
    GameObject& object = harness->CreateObject("Egg");
    // Kept inactive until the sprite, material and suffix list are set, so the widget has all its
    // inputs when it is switched on.
    object.SetActive(false);
    auto& image = object.AddComponent<engine::Image>();
    image.SetSprite(own);
    image.SetMaterial(shared);
    // The null sprite under "_None" must be skipped without writing any values for that suffix.
    object.AddComponent<shell::VertexTexCoord>().SetSprites({{"_Mask", mask}, {"_None", nullptr}});
    object.SetActive(true);

    const engine::Material& material = *image.GetMaterial();
    // Values are in texture pixels, not 0 to 1, and each maximum is the start plus the size: 10 +
    // 100 = 110 and 20 + 50 = 70. The image's own sprite uses the bare names; the mask adds its
    // suffix, with 300 + 64 = 364.
    const std::vector<std::pair<std::string, float>> expected{{"_xMin", 10.f},      {"_yMin", 20.f},      {"_xMax", 110.f},
                                                              {"_yMax", 70.f},      {"_xMin_Mask", 300.f}, {"_yMin_Mask", 0.f},
                                                              {"_xMax_Mask", 364.f}, {"_yMax_Mask", 32.f}};
    for (const auto& [name, value] : expected) {
        EXPECT_FLOAT_EQ(material.GetFloat(name), value) << name;
    }
    EXPECT_FALSE(material.HasFloat("_xMin_None"));
    EXPECT_FALSE(shared->HasFloat("_xMin"));  // the shared material is untouched
}

// ---------------------------------------------------------------- RebuildLayout

TEST(RebuildLayout, LaysOutAtStartAndOnRequest) {
    engine::TestHarness harness;
    GameObject& row = harness->CreateObject("Row");
    row.SetUiRectSize({300.f, 50.f});
    auto& group = row.AddComponent<engine::HorizontalLayoutGroup>();
    // With forced expansion the only child would be stretched over the 300 wide row, and its
    // preferred width could not be read back.
    group.SetChildForceExpandWidth(false);
    auto& rebuild = row.AddComponent<shell::RebuildLayout>();
    GameObject& a = row.CreateChild("A");
    a.UiRect();
    auto& element = a.AddComponent<engine::LayoutElement>();
    element.SetPreferredWidth(40.f);
    harness.Step();  // no canvas: only the widget lays this row out
    EXPECT_FLOAT_EQ(a.UiRectSize().x, 40.f);
    element.SetPreferredWidth(90.f);
    // The new width is read with no frame in between, so Rebuild() has to lay the row out before
    // it returns.
    rebuild.Rebuild();
    EXPECT_FLOAT_EQ(a.UiRectSize().x, 90.f);
}

}  // namespace
