// The settings overlay as a player sees it over a menu: every button it offers
// can be seen and hit, every label shows, with the language selector closed and
// open. The frames land under the build tree (render-frames/).

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/testing/TestHarness.h"
#include "render/PixelHarness.h"
#include "shell/SettingsScreenRig.h"

namespace render {
namespace {

using shell::testing_support::SettingsRig;
using shell::testing_support::SettingsRigOptions;

struct SettingsFrame {
    const char* name;
    std::optional<std::string> role;
    bool selectorOpen;
    bool switchesOff = false;
};

void PrintTo(const SettingsFrame& frame, std::ostream* out) { *out << frame.name; }

class SettingsDrawingTest : public testing::TestWithParam<SettingsFrame> {};

TEST_P(SettingsDrawingTest, EveryButtonCanBeSeenAndHit) {
    engine::TestHarness harness;
    PixelHarness pixels(harness.GetEngine(), 540, 960);
    SettingsRigOptions options;
    options.role = GetParam().role;
    options.withMenuButton = false;
    SettingsRig rig(harness, options);
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    if (GetParam().switchesOff) {
        rig.Screen().OnMusicClicked();
        rig.Screen().OnSoundFXClicked();
        harness.RunFrames(2);
    }
    if (GetParam().selectorOpen) {
        rig.Screen().OnLanguageClicked();
        harness.RunFrames(2);
    }
    pixels.Render();
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    const bool selector = GetParam().selectorOpen;
    EXPECT_EQ(pixels.Shows(*rig.Screen().m_languageSelector), selector);
    EXPECT_EQ(pixels.Shows(*rig.Screen().m_parent), !selector);
    // Only the admin frame is made with a role, and only in a developer build.
    EXPECT_EQ(pixels.Shows(rig.Screen().m_cheatsButton->GetGameObject()), GetParam().role.has_value());
    pixels.SavePng(std::string("Settings-") + GetParam().name);
}

std::vector<SettingsFrame> Frames() {
    std::vector<SettingsFrame> frames = {{"Panel", std::nullopt, false},
                                         {"LanguageSelector", std::nullopt, true},
                                         {"SwitchesOff", std::nullopt, false, true}};
#if KARVO_DEVTOOLS
    frames.push_back({"PanelAsAdmin", std::string("admin"), false});
#endif
    return frames;
}

INSTANTIATE_TEST_SUITE_P(Frames, SettingsDrawingTest, testing::ValuesIn(Frames()),
                         [](const testing::TestParamInfo<SettingsFrame>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace render
