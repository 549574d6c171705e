/*
 * Drives the settings overlay with hit-tested presses and the back key, then checks what is shown,
 * what the saved login file holds, which scenes are loaded and which sounds play. The fixture owns
 * the harness and a rig that is built inside the test, since the rig's options differ. Tests go
 * through the fixture's Open unless they need an action below the overlay's own on the back stack;
 * those build the rig, store the action and open the overlay in separate steps. The parameterised
 * suites extend the same fixture, with rows that pair an input with its expected result.
 */
#include "shell/SettingsScreen.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "logging/Logger.h"
#include "shell/SettingsScreenRig.h"

namespace shell {
namespace {

using testing_support::SettingsRig;
using testing_support::SettingsRigOptions;
using Names = std::vector<std::string>;

// A style's sprite name also names its font material, as in "Font_generic_button_Blue".
constexpr const char* k_blue = "generic_button_Blue";
constexpr const char* k_red = "generic_button_Red";
constexpr const char* k_green = "generic_button_Green";
#if KARVO_DEVTOOLS
constexpr bool k_devtools = true;
#else
constexpr bool k_devtools = false;
#endif

SettingsRigOptions Options(std::optional<std::string> languages, std::optional<std::string> selected,
                           std::optional<std::string> role = std::nullopt) {
    SettingsRigOptions options;
    options.languages = std::move(languages);
    options.selectedLanguage = std::move(selected);
    options.role = std::move(role);
    return options;
}

class SettingsScreenTest : public ::testing::Test {
protected:
    // The rig is built here and not in the fixture's constructor because its options come from the
    // test. A fatal failure in a called function ends that function alone, so it is checked here
    // and again by the caller.
    void Open(SettingsRigOptions options = {}) {
        m_rig.emplace(m_harness, std::move(options));
        ASSERT_NO_FATAL_FAILURE(m_rig->Open());
    }
    SettingsScreen& Screen() { return m_rig->Screen(); }

    // Presses through the hit test; answers whether the press reached it.
    bool Press(const char* name) { return m_driver.PressButton(name); }
    void PressBack() {
        // Escape is the back key here; the two frames let the press be handled before the test
        // looks at the result.
        engine::Input::Of(m_harness.GetEngine()).PressKey(engine::KeyCode::Escape);
        m_harness.RunFrames(2);
    }
    // Whether the common click started in the last frames, then lets it end.
    bool ClickHeard() {
        bool heard = false;
        for (const auto& source : m_rig->Sound().EffectSources()) {
            // The source must be playing the first clip of the click list; a missing source or one
            // without a clip counts as silent.
            heard = heard || (source && source->IsPlaying() && source->Clip() &&
                              source->Clip()->Name() == SoundsDictionary::OK_COMMON_CLICK.front());
        }
        // The clip lasts 0.5 s, so after 0.6 s it has ended and can't be mistaken for the click of
        // the next press.
        m_harness.RunFor(SettingsRig::k_clipSeconds + 0.1);
        return heard;
    }
    bool Shows(const char* name) {
        engine::GameObject* object = m_harness->Find(name);
        return object != nullptr && object->ActiveInHierarchy();
    }
    // The option of each language, by the name of its style's sprite.
    std::vector<std::string> OptionStyles() {
        std::vector<std::string> styles;
        for (const engine::Ref<engine::Button>& option : Screen().m_languageOptions) {
            // A Ref turns empty once its button is destroyed, so a lost option appears as "gone"
            // in the comparison instead of crashing the test.
            styles.push_back(option ? SettingsRig::SpriteOf(*option) : "gone");
        }
        return styles;
    }

    engine::TestHarness m_harness;
    engine::UiTestDriver m_driver{m_harness};
    // Declared last and so destroyed first: the rig holds a reference to the harness.
    std::optional<SettingsRig> m_rig;
};

TEST_F(SettingsScreenTest, OpensWithAnOptionPerLanguageAndTheSwitchesStyled) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(Shows("Panel"));
    EXPECT_FALSE(Shows("LanguageSelector"));
    // Blue is the style of a switch that is on, and a fresh record has both on.
    EXPECT_EQ(SettingsRig::SpriteOf(*Screen().m_musicButton), k_blue);
    EXPECT_EQ(SettingsRig::SpriteOf(*Screen().m_soundFXButton), k_blue);
    ASSERT_EQ(Screen().m_languageOptions.size(), 4u);
    std::vector<std::string> labels;
    for (const engine::Ref<engine::Button>& option : Screen().m_languageOptions) {
        labels.push_back(option->GetComponentInChildren<engine::Label>(true)->Text());
    }
    EXPECT_EQ(labels, (Names{"English", "Español", "Français", "Português"}));
    // The keys are translated when the scene starts.
    EXPECT_EQ(Screen().m_musicText->Text(), "Music");
    EXPECT_EQ(Screen().m_soundFXText->Text(), "Sound effects");
    // One back action, the screen's own.
    EXPECT_EQ(m_rig->Back().StoredActionCount(), 1u);
    // The dimming background takes the touch meant for the menu below.
    EXPECT_FALSE(Press("MenuButton"));
}

TEST_F(SettingsScreenTest, TheLanguageInUseOnlyHidesTheSelector) {
    ASSERT_NO_FATAL_FAILURE(Open(Options(std::nullopt, "es")));
    const std::string before = m_rig->FileBytes();
    ASSERT_TRUE(Press("LanguageButton"));
    EXPECT_TRUE(Shows("LanguageSelector"));
    EXPECT_FALSE(Shows("Panel"));
    ASSERT_TRUE(Press("LanguageOption_es"));
    // A mistaken restart would need some frames to show, so they pass before the checks.
    m_harness.RunFrames(3);
    EXPECT_FALSE(Shows("LanguageSelector"));
    EXPECT_TRUE(Shows("Panel"));
    EXPECT_EQ(m_rig->FileBytes(), before);
    EXPECT_EQ(ManageScenes::GetLoadedScenes(), (Names{"Menu", "Settings"}));
}

TEST_F(SettingsScreenTest, ALanguageChangeSavesTheLoginFileAndStartsAgainFromSplash) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(Press("LanguageButton"));
    ASSERT_TRUE(Press("LanguageOption_es"));
    // Read back through the store right after the press, while the test has not yet waited for the
    // restart: the choice must already be saved by then.
    EXPECT_EQ(m_rig->Store().Load().SelectedLanguage, "es");
    EXPECT_TRUE(m_harness.RunUntil([] { return ManageScenes::GetLoadedScenes() == Names{"Splash"}; }, 1.0));
}

// The styles are the expected sprites in option order, so their number is also the number of
// options. A null logged means that nothing at all may be logged.
struct GreenRow {
    const char* name;
    const char* languages;
    std::optional<std::string> selected;
    std::vector<std::string> styles;
    // A line the selector logs, when it must.
    const char* logged;
};

// GoogleTest finds this function by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const GreenRow& row, std::ostream* out) { *out << row.name; }

class SettingsGreenOptionTest : public SettingsScreenTest, public ::testing::WithParamInterface<GreenRow> {};

TEST_P(SettingsGreenOptionTest, TheOptionOfTheLanguageInUseIsGreen) {
    const GreenRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(Options(std::string(row.languages), row.selected)));
    // Starts after the overlay is open, so lines logged while loading don't count. For a row
    // without an expected line, even one unrelated entry is a failure.
    logging::ScopedLogCapture log;
    ASSERT_TRUE(Press("LanguageButton"));
    EXPECT_EQ(OptionStyles(), row.styles);
    if (row.logged != nullptr) {
        EXPECT_TRUE(log.Contains(row.logged)) << ::testing::PrintToString(log.Texts());
    } else {
        EXPECT_TRUE(log.Entries().empty()) << ::testing::PrintToString(log.Texts());
    }
    // Opening it again restyles from scratch.
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(Press("LanguageButton"));
    EXPECT_EQ(OptionStyles(), row.styles);
}

const char* const k_enEs = R"([{"name":"English","locale":"en","id":0},{"name":"Español","locale":"es","id":1}])";

// The id of the language in use is the index of its option: "es" with the id 1 gives {blue,
// green}. A selected "pt" that is not listed falls back to English, here the id 0. An id out of
// range does not fall back: "es" with the id 2 among 2 options, where 0 and 1 are valid, leaves
// both blue and logs a line. When neither the selected language nor English is listed, nothing
// turns green and nothing is logged.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsGreenOptionTest,
    ::testing::Values(GreenRow{"SelectedInUse", k_enEs, "es", {k_blue, k_green}, nullptr},
                      GreenRow{"NoneSelectedMeansTheDevicesEnglish", k_enEs, std::nullopt, {k_green, k_blue}, nullptr},
                      GreenRow{"SelectedMissingFromTheListMakesEnglishGreen", k_enEs, "pt", {k_green, k_blue}, nullptr},
                      GreenRow{"NeitherInTheListMakesNoneGreen",
                               R"([{"name":"Español","locale":"es","id":0},{"name":"Français","locale":"fr","id":1}])",
                               "pt",
                               {k_blue, k_blue},
                               nullptr},
                      GreenRow{"AnIdPastTheOptionsMakesNoneGreen",
                               R"([{"name":"English","locale":"en","id":0},{"name":"Español","locale":"es","id":2}])",
                               "es",
                               {k_blue, k_blue},
                               "SettingsScreen: the language es has the id 2, outside the 2 options"},
                      GreenRow{"ANegativeIdMakesNoneGreen",
                               R"([{"name":"English","locale":"en","id":-1}])",
                               "en",
                               {k_blue},
                               "SettingsScreen: the language en has the id -1, outside the 1 options"}),
    [](const ::testing::TestParamInfo<GreenRow>& info) { return std::string(info.param.name); });

struct CheatRow {
    const char* name;
    std::optional<std::string> role;
    bool shown;
};

void PrintTo(const CheatRow& row, std::ostream* out) { *out << row.name; }

class SettingsCheatButtonTest : public SettingsScreenTest, public ::testing::WithParamInterface<CheatRow> {};

// Role and build must both fit. Without the developer tools k_devtools makes the admin row expect
// a hidden button too, and then no row reaches the press below.
TEST_P(SettingsCheatButtonTest, ShowsOnlyForAnAdminOfADeveloperBuild) {
    ASSERT_NO_FATAL_FAILURE(Open(Options(std::nullopt, std::nullopt, GetParam().role)));
    EXPECT_EQ(Shows("CheatsButton"), GetParam().shown);
    if (GetParam().shown) {
        logging::ScopedLogCapture log;
        ASSERT_TRUE(Press("CheatsButton"));
        EXPECT_TRUE(log.Contains("SettingsScreen: the cheat panel is not part of this build yet"));
        EXPECT_EQ(ManageScenes::GetLoadedScenes(), (Names{"Menu", "Settings"}));
    }
}

// The role is matched with its case: "ADMIN" does not count as "admin".
INSTANTIATE_TEST_SUITE_P(Rows, SettingsCheatButtonTest,
                         ::testing::Values(CheatRow{"NoRole", std::nullopt, false}, CheatRow{"Player", "player", false},
                                           CheatRow{"AdminInCapitals", "ADMIN", false},
                                           CheatRow{"Admin", "admin", k_devtools}),
                         [](const ::testing::TestParamInfo<CheatRow>& info) { return std::string(info.param.name); });

TEST_F(SettingsScreenTest, TheBackKeyClosesTheSelectorThenTheScreenPoppingOnce) {
    // The rig is built first so that an action can be stored before the overlay opens. It then
    // lies under the screen's own and reveals a pop that goes one too far.
    m_rig.emplace(m_harness);
    int lowerRuns = 0;
    m_rig->Back().StoreBackAction([&lowerRuns] { ++lowerRuns; });
    ASSERT_NO_FATAL_FAILURE(m_rig->Open());
    ASSERT_EQ(m_rig->Back().StoredActionCount(), 2u);
    ASSERT_TRUE(Press("LanguageButton"));

    PressBack();
    EXPECT_FALSE(Shows("LanguageSelector"));
    EXPECT_TRUE(Shows("Panel"));
    // Closing the selector leaves the screen's action available, so the stack still holds two and
    // the next press can close the screen.
    EXPECT_EQ(m_rig->Back().StoredActionCount(), 2u);

    PressBack();
    EXPECT_TRUE(m_harness.RunUntil([] { return ManageScenes::GetLoadedScenes() == Names{"Menu"}; }, 1.0));
    // Down from 2 to 1: the screen's action came off once. The lower one has not run yet and is
    // the one the next press reaches.
    EXPECT_EQ(m_rig->Back().StoredActionCount(), 1u);
    EXPECT_EQ(lowerRuns, 0);
    PressBack();
    EXPECT_EQ(lowerRuns, 1);
}

TEST_F(SettingsScreenTest, TheCloseButtonUnloadsTheOverlayOnceThoughPressedTwice) {
    m_rig.emplace(m_harness);
    m_rig->Back().StoreBackAction([] {});
    ASSERT_NO_FATAL_FAILURE(m_rig->Open());
    // Called directly, so no frame runs in between and the second call arrives before the overlay
    // has unloaded. A second pop would take the action stored below it, leaving a count of 0
    // instead of 1.
    m_rig->Screen().OnCloseClicked();
    m_rig->Screen().OnCloseClicked();
    EXPECT_TRUE(m_harness.RunUntil([] { return ManageScenes::GetLoadedScenes() == Names{"Menu"}; }, 1.0));
    EXPECT_EQ(m_rig->Back().StoredActionCount(), 1u);
    // The menu takes touches again.
    EXPECT_TRUE(Press("MenuButton"));
}

// The member pointer lets one loop read the same switch from the record in memory and from the one
// loaded from disk.
struct SwitchRow {
    const char* name;
    const char* button;
    bool backend::LoginData::*option;
};

TEST_F(SettingsScreenTest, TheSwitchesToggleSaveAndRestyle) {
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const SwitchRow& row : {SwitchRow{"music", "MusicButton", &backend::LoginData::MusicEnabled},
                                 SwitchRow{"sound effects", "SoundFXButton", &backend::LoginData::SoundFxEnabled}}) {
        SCOPED_TRACE(row.name);
        engine::Button& button = *m_harness->Find(row.button)->GetComponent<engine::Button>();
        // Both switches start on, so the first press must give false and the second true.
        for (const bool on : {false, true}) {
            ASSERT_TRUE(Press(row.button));
            EXPECT_EQ(backend::LoginHandler::LoginData()->*row.option, on);
            EXPECT_EQ(m_rig->Store().Load().*row.option, on);
            EXPECT_EQ(SettingsRig::SpriteOf(button), on ? k_blue : k_red);
            EXPECT_EQ(button.GetComponentInChildren<engine::Label>()->FontSharedMaterial()->Name(),
                      std::string("Font_") + (on ? k_blue : k_red));
            m_harness.RunFor(SettingsRig::k_clipSeconds + 0.1);
        }
    }
}

TEST_F(SettingsScreenTest, TheMusicSwitchStopsAndStartsTheMapMusic) {
    ASSERT_NO_FATAL_FAILURE(Open());
    engine::AudioSource* music = m_rig->Sound().MusicSource();
    ASSERT_TRUE(Press("MusicButton"));
    EXPECT_FALSE(music->IsPlaying());
    ASSERT_TRUE(Press("MusicButton"));
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->Clip(), m_rig->Music());
}

TEST_F(SettingsScreenTest, ButtonsClickOnlyWhileSoundEffectsAreOn) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(Press("MusicButton"));
    EXPECT_TRUE(ClickHeard());
    // Turning effects off still clicks: the click goes by the switch as it was.
    ASSERT_TRUE(Press("SoundFXButton"));
    EXPECT_TRUE(ClickHeard());
    // Effects are off by now, so this press changes the music without a click.
    ASSERT_TRUE(Press("MusicButton"));
    EXPECT_FALSE(ClickHeard());
    // Turning them on again is silent.
    ASSERT_TRUE(Press("SoundFXButton"));
    EXPECT_FALSE(ClickHeard());
    ASSERT_TRUE(Press("LanguageButton"));
    EXPECT_TRUE(ClickHeard());
}

// The login type in inMemory is what the record must hold right after the press; the file keeps
// AsGuest in both rows.
struct LoginRow {
    const char* name;
    const char* button;
    backend::LoggedType inMemory;
};

void PrintTo(const LoginRow& row, std::ostream* out) { *out << row.name; }

class SettingsLoginTest : public SettingsScreenTest, public ::testing::WithParamInterface<LoginRow> {};

TEST_P(SettingsLoginTest, OpensLoginAndLeavesTheFileAsItWas) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string before = m_rig->FileBytes();
    ASSERT_TRUE(Press(GetParam().button));
    // Logging out changes the record in memory alone. The file is compared after the login scene
    // has loaded, so a save made on the way there would show too.
    EXPECT_EQ(backend::LoginHandler::LoginData()->LoggedType, GetParam().inMemory);
    EXPECT_TRUE(m_harness.RunUntil([] { return ManageScenes::GetLoadedScenes() == Names{"Login"}; }, 1.0));
    // The next start logs in to the same account: a saved Unlogged would make a new guest.
    EXPECT_EQ(m_rig->FileBytes(), before);
    EXPECT_EQ(m_rig->Store().Load().LoggedType, backend::LoggedType::AsGuest);
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsLoginTest,
                         ::testing::Values(LoginRow{"Login", "LoginButton", backend::LoggedType::AsGuest},
                                           LoginRow{"Logout", "LogoutButton", backend::LoggedType::Unlogged}),
                         [](const ::testing::TestParamInfo<LoginRow>& info) { return std::string(info.param.name); });

TEST_F(SettingsScreenTest, AStyleCopyWaitsForTheLabelsFont) {
    ASSERT_NO_FATAL_FAILURE(Open());
    engine::GameObject& object = m_harness->Find("Panel")->CreateChild("Late");
    engine::Image& image = object.AddComponent<engine::Image>();
    engine::Button& late = object.AddComponent<engine::Button>();
    late.SetTargetGraphic(&image);
    engine::Label& label = object.CreateChild("Text").AddComponent<engine::Label>();

    // The sprites are checked with no frame in between: the coroutine must do that part as soon as
    // it is started and wait only for the font.
    Screen().StartCoroutine(Screen().CopyButtonStyle(Screen().m_greenButton, &late));
    EXPECT_EQ(SettingsRig::SpriteOf(late), k_green);
    EXPECT_EQ(late.GetSpriteState().pressedSprite->Name(), std::string(k_green) + "_pressed");
    m_harness.RunFrames(2);
    // Two frames without a material leave the copy waiting, not failed. Once the label gets one, a
    // single frame is enough for the copy to replace it with the green style's.
    EXPECT_EQ(label.FontSharedMaterial(), nullptr);
    label.SetFontMaterial(std::make_shared<engine::Material>("Font_Default"));
    m_harness.RunFrames(1);
    EXPECT_EQ(label.FontSharedMaterial()->Name(), std::string("Font_") + k_green);
}

}  // namespace
}  // namespace shell
