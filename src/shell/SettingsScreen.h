#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class Label;
class Scene;
}  // namespace engine

namespace shell {

// The settings overlay: the music and sound-effect switches, the language
// selector built from the game tables' language list, login and logout, and
// for administrators of a developer build the cheat panel button. The bottom
// bar loads its scene additively over the menu scenes; it unloads itself when
// closed. The in-battle settings screen derives from it and replaces Start and
// OnCloseClicked.
//
// The switches and the language are the login record's; every button first
// plays the common click, but only while the record's sound effects are on.
class SettingsScreen : public BaseComponent {
public:
    static constexpr std::string_view k_sceneName = "Settings";
    // Above the menu scenes' canvases and their bars (which sort at 0), below
    // the loading screen.
    static constexpr int k_sortingOrder = 30;

    // The "Settings" scene: its own canvas with a dimming background that
    // blocks touches behind it, the main panel, the three hidden style sources
    // and the language selector; the buttons are wired to this screen.
    static void Build(engine::Scene& scene);

    // --- set in the scene ---
    engine::Ref<engine::Button> m_loginButton;
    // The main panel, hidden while the language selector shows.
    engine::Ref<engine::GameObject> m_parent;
    engine::Ref<engine::Button> m_musicButton;
    engine::Ref<engine::Label> m_musicText;
    engine::Ref<engine::Button> m_soundFXButton;
    engine::Ref<engine::Label> m_soundFXText;
    // Hidden style sources: blue = switched on or selectable, red = switched
    // off, green = the language in use.
    engine::Ref<engine::Button> m_blueButton;
    engine::Ref<engine::Button> m_redButton;
    engine::Ref<engine::Button> m_greenButton;
    engine::Ref<engine::GameObject> m_languageSelector;
    engine::Ref<engine::GameObject> m_languageSelectorContent;
    // One option: a button with a label, copied once per language.
    engine::Ref<engine::GameObject> m_languageOptionTemplate;
    engine::Ref<engine::Button> m_cheatsButton;
    // --- made by Start ---
    // The option buttons, in the order of the language list (an option's
    // position is its language's `id`).
    std::vector<engine::Ref<engine::Button>> m_languageOptions;

    virtual void OnCloseClicked();
    void OnMusicClicked();
    void RefreshMusicStatus();
    void OnSoundFXClicked();
    void RefreshMusicButton();
    void RefreshSoundFXButton();
    void OnLanguageClicked();
    void ShowLanguageSelector(bool show);
    void RefreshLanguageSelector();
    // `language`: a locale code of the language list.
    void OnLanguageSelected(std::string language);
    void CloseSelector();
    void OnLoginClicked();
    void OnLogoutClicked();
    void OnCheatsClicked();

    // Gives `to` the look of `from`: its sprites at once, its label's font
    // material once `to` has a label with a font material (checked once a frame).
    engine::Routine CopyButtonStyle(engine::Ref<engine::Button> from, engine::Ref<engine::Button> to);

protected:
    void Start() override;
    void DeclareAssetFields(AssetFields& fields) override;

    // Restyles `to` from `from` on a routine of this screen.
    void Restyle(const engine::Ref<engine::Button>& from, const engine::Ref<engine::Button>& to);

private:
    // Set once the screen has asked for its scene to go, so a second close
    // before the unload lands pops no other screen's back action.
    bool m_closing = false;
};

}  // namespace shell
