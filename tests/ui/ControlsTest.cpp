/*
 * Drives toggles, sliders, input fields, font materials and scroll views through their public
 * calls and compares the state, events and rectangles that come out. The control tests build a
 * scene, wire the parts together, then change values from code or through a UI driver that presses
 * and taps. Listeners append to local vectors, so one comparison checks both the number of events
 * and their order. Typed text and keys need harness frames before the field's state is read, while
 * values set from code are checked straight away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/testing/UiTestDriver.h"

namespace {

using engine::GameObject;

// Turning on one tab of the group turns off the one that was on. Tab 0 is switched on from code
// and tab 2 by a press, so both routes have to go through the group.
TEST(Toggle, GroupKeepsOneOnAndClicksFlip) {
    uitest::UiScene scene;
    GameObject& groupObject = scene.Rect("Tabs", {}, {600.f, 100.f}, nullptr, false);
    auto& group = groupObject.AddComponent<engine::ToggleGroup>();
    std::vector<engine::Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        GameObject& object = scene.Rect("Tab" + std::to_string(i), {-200.f + 200.f * static_cast<float>(i), 0.f}, {180.f, 100.f}, &groupObject);
        GameObject& check = scene.Rect("Check", {}, {20.f, 20.f}, &object);
        // The check lies over the middle of its tab, so its image is taken out of ray tests to let
        // the press land on the tab itself.
        check.GetComponent<engine::Image>()->SetRaycastTarget(false);
        auto& toggle = object.AddComponent<engine::Toggle>();
        toggle.SetCheckGraphic(check.GetComponent<engine::Image>());
        toggle.SetGroup(&group);
        // The index is captured by value because the loop variable is gone when the listener runs;
        // the vector is captured by reference and outlives the presses.
        toggle.OnValueChanged().AddListener([&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(&toggle);
    }
    toggles[0]->SetIsOn(true);
    engine::UiTestDriver driver(scene.harness);
    EXPECT_TRUE(driver.PressButton("Tab2"));
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_TRUE(toggles[2]->CheckGraphic()->Enabled());
    EXPECT_FALSE(toggles[0]->CheckGraphic()->Enabled());
    EXPECT_TRUE(driver.PressButton("Tab2"));  // no switch-off: stays on
    EXPECT_TRUE(toggles[2]->IsOn());
    // Tab 0 reports off before tab 2 reports on, and the second press on tab 2 adds nothing
    // because its value does not change.
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "2+"}));
}

// Five calls after the listener is added set a value or a rule, yet only three events come: 2.5,
// then 40 clamped to 10, then 3.4 rounded to 3. The repeated 2.5 is silent, and so is raising the
// maximum while the value is still 0.
TEST(Slider, ClampsRoundsAndNotifiesOnlyOnChange) {
    uitest::UiScene scene;
    GameObject& object = scene.Rect("Bar", {}, {400.f, 40.f});
    GameObject& area = scene.Rect("Fill Area", {}, {400.f, 40.f}, &object, false);
    GameObject& fill = scene.Rect("Fill", {}, {0.f, 0.f}, &area);
    auto& slider = object.AddComponent<engine::Slider>();
    slider.SetFillRect(&fill);
    std::vector<float> values;
    slider.OnValueChanged().AddListener([&values](float v) { values.push_back(v); });
    slider.SetMaxValue(10.f);
    slider.SetValue(2.5f);
    slider.SetValue(2.5f);
    slider.SetValue(40.f);
    // The value is already the whole number 10 here, so switching rounding on changes nothing and
    // sends no event.
    slider.SetWholeNumbers(true);
    slider.SetValue(3.4f);
    EXPECT_EQ(values, (std::vector<float>{2.5f, 10.f, 3.f}));
    // The fill is sized by its anchor within the fill area: 3 out of 10 puts the right anchor at
    // 0.3.
    EXPECT_FLOAT_EQ(fill.UiRect().anchorMax.x, 0.3f);

    // A press at three quarters of the bar's width.
    engine::UiTestDriver driver(scene.harness);
    // The bar runs from -200 to 200, so x = 100 is 300 / 400 of the way along.
    driver.Tap(uitest::UiScene::Screen({100.f, 0.f}));
    EXPECT_FLOAT_EQ(slider.Value(), 8.f);  // 7.5 rounded
}

// The letter is dropped and the nine digits left are cut to the limit of six. The label shows one
// star for each character while Text() still returns the real digits.
TEST(InputField, LimitMaskTypingAndSubmit) {
    uitest::UiScene scene;
    GameObject& object = scene.Rect("Pin", {}, {400.f, 80.f});
    GameObject& text = scene.Rect("Text", {}, {400.f, 80.f}, &object, false);
    auto& label = text.AddComponent<engine::Label>();
    auto& field = object.AddComponent<engine::InputField>();
    field.SetTextComponent(&label);
    field.SetContentType(engine::InputField::ContentType::Pin);
    field.SetCharacterLimit(6);
    std::vector<std::string> submitted;
    field.OnSubmit().AddListener([&submitted](const std::string& t) { submitted.push_back(t); });

    engine::UiTestDriver driver(scene.harness);
    EXPECT_TRUE(driver.PressButton("Pin"));
    ASSERT_TRUE(field.IsFocused());
    scene.Input().TypeText("12a3456789");
    scene.harness.Step();
    EXPECT_EQ(field.Text(), "123456");
    EXPECT_EQ(label.Text(), "******");
    scene.Input().PressKey(engine::KeyCode::Backspace);
    // A pressed key is down in one frame and up in the next, so two frames finish the stroke
    // before another key is sent.
    scene.harness.RunFrames(2);
    scene.Input().PressKey(engine::KeyCode::Return);
    scene.harness.RunFrames(2);
    // Backspace took the 6 away, and Return submits the text once and also gives up the focus.
    EXPECT_EQ(submitted, (std::vector<std::string>{"12345"}));
    EXPECT_FALSE(field.IsFocused());

    field.SetContentType(engine::InputField::ContentType::Standard);
    field.SetCharacterLimit(3);
    // The limit holds for text set from code too. The accented letter takes two bytes, so the
    // three characters kept are four bytes long; a limit of three bytes would have lost the l.
    field.SetText("h\xC3\xA9llo");  // counts characters, not bytes
    EXPECT_EQ(field.Text(), "h\xC3\xA9l");
}

// FontMaterial() gives the label a copy of its own, so edits made through it reach neither the
// shared material nor the other label that uses it.
TEST(Material, InstanceCopyLeavesTheSharedOneAlone) {
    engine::TestHarness harness;
    auto shared = std::make_shared<engine::Material>("Outline");
    shared->SetColor("_OutlineColor", {1.f, 0.f, 0.f, 1.f});
    GameObject& a = harness->CreateObject("A");
    GameObject& b = harness->CreateObject("B");
    auto& labelA = a.AddComponent<engine::Label>();
    auto& labelB = b.AddComponent<engine::Label>();
    labelA.SetFontMaterial(shared);
    labelB.SetFontMaterial(shared);
    labelA.FontMaterial()->SetColor("_OutlineColor", {0.f, 0.f, 1.f, 1.f});
    labelA.FontMaterial()->SetTextureOffset("_Noise", {0.5f, 0.f});
    // Once the copy exists the shared getter returns it as well, and later FontMaterial() calls
    // reuse it, which is why the offset set above can be read back below.
    EXPECT_EQ(labelA.FontMaterial(), labelA.FontSharedMaterial());
    EXPECT_EQ(labelA.FontMaterial()->Name(), "Outline (Instance)");
    EXPECT_EQ(shared->GetColor("_OutlineColor"), (engine::Color{1.f, 0.f, 0.f, 1.f}));
    EXPECT_EQ(labelB.FontSharedMaterial()->GetColor("_OutlineColor"), (engine::Color{1.f, 0.f, 0.f, 1.f}));
    EXPECT_EQ(labelA.FontMaterial()->GetTextureOffset("_Noise"), (engine::Vector2{0.5f, 0.f}));
    EXPECT_EQ(shared->GetTextureScale("_Noise"), (engine::Vector2{1.f, 1.f}));
}

}  // namespace

namespace {

// The list is 900 high in a view of 300, which leaves 600 to scroll. Position 1 is the top with
// offset 0, position 0 is the bottom with offset 600, and 0.5 gives 300.
TEST(ScrollRect, NormalisedPositionAndCentringAChild) {
    uitest::UiScene scene;
    GameObject& view = scene.Rect("Deck", {}, {400.f, 300.f});
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.SetHorizontal(false);
    // A 900-high list hanging from the top of the view.
    GameObject& content = scene.Rect("Content", {}, {400.f, 900.f}, &view, false);
    // With anchor and pivot both on the top edge, anchoredPosition.y is simply how far the list
    // has been pushed up.
    content.UiRect().anchorMin = content.UiRect().anchorMax = {0.5f, 1.f};
    content.UiRect().pivot = {0.5f, 1.f};
    content.UiRect().anchoredPosition = {};
    scroll.SetContent(&content);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1.f);  // at the top

    scroll.SetVerticalNormalizedPosition(0.f);
    EXPECT_FLOAT_EQ(content.UiRect().anchoredPosition.y, 600.f);
    scroll.SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(content.UiRect().anchoredPosition.y, 300.f);

    // Card centred 700 below the content's top: centring shows it mid-view...
    GameObject& card = scene.Rect("Card", {0.f, -250.f}, {100.f, 100.f}, &content);
    // The middle of the view is 150 below its top, so a card 700 down needs an offset of 700 - 150
    // = 550.
    scroll.CenterOnChild(card);
    EXPECT_FLOAT_EQ(content.UiRect().anchoredPosition.y, 550.f);
    // ...and one near the bottom only as far as the list goes.
    card.UiRect().anchoredPosition = {0.f, -420.f};
    // This card's centre is 450 + 420 = 870 down, which would need 720, so the offset stops at the
    // limit of 600.
    scroll.CenterOnChild(card);
    EXPECT_FLOAT_EQ(content.UiRect().anchoredPosition.y, 600.f);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0.f);
}

}  // namespace
