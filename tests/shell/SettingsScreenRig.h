/*
 * Brings up a test engine with what the settings overlay needs around it, so that a test drives
 * the real screen through real scene loads. The constructor fills process-wide singletons (tables,
 * login record, texts) and the engine's assets and scenes, then waits for the menu; Open adds the
 * overlay on top and finds its screen. The order matters: data, sounds and scene builders are in
 * place before the first load. The destructor resets the login handler and the tables, which would
 * otherwise carry this rig's state into the next test.
 */
#pragma once

// The "Settings" overlay over a plain menu scene, as the bottom bar opens it:
// the fixture game tables (their language list replaceable), the English text
// table, a saved login record in a data folder of its own, the sound service
// with a music and a click clip, and the back-key stack on a kept object.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "backend/LoginDataStore.h"
#include "backend/LoginHandler.h"
#include "data/PropsData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/input/Screen.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "files/AtomicFile.h"
#include "platform/ScopedTempFolder.h"
#include "platform/testing/MemoryCredentialStore.h"
#include "platform/testing/MemoryPreferences.h"
#include "shell/BackButtonManager.h"
#include "shell/ClipType.h"
#include "shell/LocKit.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/SettingsScreen.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"

namespace shell::testing_support {

// Binary mode brings the bytes in without newline conversion. A file that can't be opened gives an
// empty string, not an error, so the caller's check of the load has to catch it.
inline std::string ReadFixture(const std::string& relative) {
    std::ifstream in(std::string(KARVO_FIXTURES_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The menu scene below the overlay: a full-screen background, and a button
// ("MenuButton") that the overlay must keep from being pressed.
inline void BuildMenu(engine::Scene& scene) {
    scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    engine::GameObject& canvas = scene.CreateObject("MenuCanvas");
    SceneTable::AddCanvas(canvas);
    canvas.AddComponent<engine::GraphicRaycaster>();
    engine::GameObject& background = canvas.CreateChild("MenuBackground");
    SceneTable::Stretch(background);
    background.AddComponent<engine::Image>().SetColor({0.35f, 0.55f, 0.4f, 1.f});
    engine::GameObject& button = canvas.CreateChild("MenuButton");
    button.UiRect().anchoredPosition = {0.f, -860.f};
    button.SetUiRectSize({600.f, 160.f});
    button.AddComponent<engine::Image>().SetColor(SceneTable::k_buttonColor);
    button.AddComponent<engine::Button>();
}

// The selected language and the role go into the login record as they are, so std::nullopt there
// means a record without a value, not some default.
struct SettingsRigOptions {
    // Replaces the tables' language list (a JSON array) when set.
    std::optional<std::string> languages;
    std::optional<std::string> selectedLanguage;
    std::optional<std::string> role;
    bool withMenuButton = true;
};

class SettingsRig {
public:
    static constexpr float k_clipSeconds = 0.5f;

    SettingsRig(engine::TestHarness& harness, SettingsRigOptions options = {}) : m_harness(harness) {
        engine::Engine& engine = harness.GetEngine();
        engine::Screen::Of(engine).SetResolution(540, 960);

        std::string tables = ReadFixture("tables/props.json");
        if (options.languages) {
            // The pattern runs from the key to the first closing bracket, so the fixture's list
            // must hold no nested array. The replacement follows regex_replace's format rules,
            // where a dollar sign is special, so the given JSON should not contain one.
            tables = std::regex_replace(tables, std::regex(R"re("Languages"\s*:\s*\[[^\]]*\])re"),
                                        "\"Languages\": " + *options.languages);
        }
        // ASSERT macros can't be used in a constructor, so a failed step here is recorded and the
        // setup goes on.
        const json::Result loaded = data::PropsData::Instance().LoadProps(tables);
        EXPECT_TRUE(loaded) << loaded.Message();

        backend::LoginHandler& login = backend::LoginHandler::Instance();
        // The handler is a singleton: first clear what an earlier test left, then give it this
        // rig's store, and only then look for a save file, so that the lookup goes to the
        // temporary folder.
        login.Reset();
        login.SetRecordStore(&m_store);
        login.CheckSaveFile();
        backend::LoginData& record = *backend::LoginHandler::LoginData();
        record.LoggedType = backend::LoggedType::AsGuest;
        record.Email = "guest-1@guest.invalid";
        record.RefreshToken = "rt-1";
        record.SelectedLanguage = options.selectedLanguage;
        record.Role = options.role;
        EXPECT_TRUE(login.Save());

        // The second source reads the record at call time, so a language picked later is seen, and
        // it copes with there being no record.
        LocKit::Instance().SetLanguageSources({
            [] { return std::string("English"); },
            [] {
                const backend::LoginData* current = backend::LoginHandler::LoginData();
                return current != nullptr ? current->SelectedLanguage : std::nullopt;
            },
            {},
        });
        EXPECT_TRUE(LocKit::Instance().LoadLocKit(ReadFixture("tables/texts_en.json")));

        m_music = std::make_shared<engine::AudioClip>("MapMusic", 60.f);
        engine.Resources().RegisterAsset(
            std::string(SoundService::k_clipTablePath),
            std::make_shared<AudioReferences>(std::vector<AudioClipRef>{{ClipType::MAP_MUSIC, m_music}}));
        for (const std::string& path : SoundsDictionary::OK_COMMON_CLICK) {
            engine.Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, k_clipSeconds));
        }
        m_sound = &SoundService::Instance(engine, m_preferences);

        engine::GameObject& kept = engine.CreateObject("BackButtonManager");
        // The menu is loaded in single mode further down; the object has to survive that, because
        // m_back keeps a plain pointer to its component.
        engine.DontDestroyOnLoad(kept);
        m_back = &kept.AddComponent<BackButtonManager>();

        engine::SceneManager& scenes = engine.Scenes();
        scenes.Register(std::string(SettingsScreen::k_sceneName), &SettingsScreen::Build);
        scenes.Register("Menu", options.withMenuButton ? &BuildMenu : &BuildBackgroundOnly);
        scenes.Register("Splash", &SceneTable::BuildEmpty);
        scenes.Register("Login", &SceneTable::BuildEmpty);
        ManageScenes::LoadSceneSingle("Menu");
        EXPECT_TRUE(harness.RunUntil([] { return ManageScenes::GetLoadedScenes() == Names{"Menu"}; }, 1.0));
        harness.RunFrames(2);
        EXPECT_TRUE(m_sound->IsInitialized());
    }
    // Runs before the members are destroyed, so m_store still exists while the handler that was
    // given its address is reset.
    ~SettingsRig() {
        backend::LoginHandler::Instance().Reset();
        data::PropsData::Instance().Reset();
    }

    using Names = std::vector<std::string>;

    // Loads the overlay additively and runs until its screen has started.
    void Open() {
        ManageScenes::AddSceneToCurrentScene(SettingsScreen::k_sceneName);
        ASSERT_TRUE(m_harness.RunUntil(
            [] {
                return ManageScenes::GetLoadedScenes() == Names{"Menu", "Settings"};
            },
            1.0));
        m_harness.RunFrames(2);
        // Found once and kept as a plain pointer: Screen() may be used after Open has succeeded
        // and while the overlay is still loaded.
        m_screen = m_harness->FindObjectOfType<SettingsScreen>();
        ASSERT_NE(m_screen, nullptr);
    }

    SettingsScreen& Screen() const { return *m_screen; }
    BackButtonManager& Back() const { return *m_back; }
    SoundService& Sound() const { return *m_sound; }
    const std::shared_ptr<engine::AudioClip>& Music() const { return m_music; }
    backend::LoginDataStore& Store() { return m_store; }
    // The raw bytes, so comparing two reads catches any change to the file, even one that parses
    // to the same record.
    std::string FileBytes() const { return files::AtomicFile::Read(m_store.Path(), 1 << 20).bytes; }

    // The name of the sprite a button shows.
    static std::string SpriteOf(const engine::Button& button) {
        const engine::Image* image = button.GetImage();
        return image != nullptr && image->GetSprite() ? image->GetSprite()->Name() : "";
    }

private:
    // Builds the whole menu and then switches the button off. The event system's root has no such
    // child, hence the null check.
    static void BuildBackgroundOnly(engine::Scene& scene) {
        BuildMenu(scene);
        for (engine::GameObject* root : scene.RootObjects()) {
            if (engine::GameObject* button = root->FindChild("MenuButton")) button->SetActive(false);
        }
    }

    engine::TestHarness& m_harness;
    platform::ScopedTempFolder m_folder;
    platform::MemoryCredentialStore m_credentials;
    // Built from m_folder and m_credentials, so it must stay declared after both.
    backend::LoginDataStore m_store{m_folder.Path(), m_credentials};
    platform::MemoryPreferences m_preferences;
    std::shared_ptr<engine::AudioClip> m_music;
    SoundService* m_sound = nullptr;
    BackButtonManager* m_back = nullptr;
    SettingsScreen* m_screen = nullptr;
};

}  // namespace shell::testing_support
