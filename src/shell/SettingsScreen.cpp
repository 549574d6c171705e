/*
 * Builds and runs the settings overlay: switches for music and sound effects, a language selector,
 * and buttons for login, logout and closing. Build creates the canvas, wires the buttons to their
 * handlers and leaves hidden blue, red and green buttons as style sources; Start then registers
 * the back action, paints the switches and makes the language options. A handler changes a setting
 * through the login handler first and refreshes afterwards, because the refresh reads the options
 * again. Colours are applied by Restyle, whose coroutine copies sprites and font from a source
 * button.
 */
#include "shell/SettingsScreen.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "data/GameTableRecords.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "logging/Logger.h"
#include "shell/BackButtonManager.h"
#include "shell/ClipType.h"
#include "shell/LocKit.h"
#include "shell/Localize.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/ClickSound.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"
#include "shell/UiParts.h"

namespace shell {
namespace {

constexpr const char* k_splashScene = "Splash";
constexpr const char* k_loginScene = "Login";
constexpr const char* k_fallbackLanguage = "en";
constexpr const char* k_adminRole = "admin";

logging::Logger& Log() { return logging::Logger::Instance(); }

// The record's switches; a run without a record yet reads the defaults.
const backend::LoginData& Options() {
    // A function static, so the returned reference stays valid after the call. The record is
    // looked up on each call, so a handler that has just changed an option reads the new value.
    static const backend::LoginData k_defaults;
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    return record != nullptr ? *record : k_defaults;
}

SoundService* Sound() {
    try {
        // A missing service shows up as an exception here; turning it into null lets the screen
        // work on without sound.
        return &SoundService::Instance();
    } catch (const std::logic_error& error) {
        Log().Warning(std::string("SettingsScreen: no sound: ") + error.what());
        return nullptr;
    }
}

std::vector<data::LanguageInfo> Languages() {
    // The shared pointer keeps the tables alive while the list is copied out; the caller gets its
    // own vector, empty when there is no language table.
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    return tables->Languages.Has() ? tables->Languages.Get() : std::vector<data::LanguageInfo>{};
}

// A rich-text label whose font material is set: what a style copy waits for.
engine::Label* StyledLabel(const engine::Button& button) {
    // The first match in child order wins. Inactive labels are included, which the options of a
    // closed selector need.
    for (engine::Label* label : button.GetComponentsInChildren<engine::Label>(true)) {
        if (label->RichText() && label->FontSharedMaterial() != nullptr) {
            return label;
        }
    }
    return nullptr;
}

// ----- the scene ------------------------------------------------------------------------

constexpr engine::Vector2 k_panelSize{900.f, 1300.f};
constexpr engine::Vector2 k_wideButton{640.f, 150.f};
constexpr engine::Vector2 k_optionSize{640.f, 140.f};
constexpr float k_buttonFontSize = 56.f;
constexpr const char* k_panelSprite = "settings_panel";
constexpr const char* k_blueSprite = "generic_button_Blue";
constexpr const char* k_redSprite = "generic_button_Red";
constexpr const char* k_greenSprite = "generic_button_Green";
constexpr const char* k_greySprite = "generic_button_Grey";
constexpr const char* k_purpleSprite = "generic_button_Purple";

std::shared_ptr<engine::Sprite> SpriteNamed(const std::string& name, engine::Vector2 size) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, size.x, size.y});
}

// A button style: the normal sprite, the state sprites, and the outline its label is drawn with.
struct ButtonStyle {
    std::shared_ptr<engine::Sprite> sprite;
    engine::SpriteState states;
    std::shared_ptr<engine::Material> font;
};

ButtonStyle MakeStyle(const std::string& sprite, engine::Color outline) {
    ButtonStyle style;
    // The sprite name is the stem for the others: "generic_button_Blue" gives
    // "generic_button_Blue_highlighted", "_pressed", "_selected" and "_disabled", and the material
    // "Font_generic_button_Blue".
    style.sprite = SpriteNamed(sprite, k_wideButton);
    style.states.highlightedSprite = SpriteNamed(sprite + "_highlighted", k_wideButton);
    style.states.pressedSprite = SpriteNamed(sprite + "_pressed", k_wideButton);
    style.states.selectedSprite = SpriteNamed(sprite + "_selected", k_wideButton);
    style.states.disabledSprite = SpriteNamed(sprite + "_disabled", k_wideButton);
    style.font = std::make_shared<engine::Material>("Font_" + sprite);
    style.font->SetColor("_OutlineColor", outline);
    style.font->SetFloat("_OutlineWidth", 0.2f);
    return style;
}

engine::Label& AddTitle(engine::GameObject& panel, const char* text) {
    return UiParts::AddLabel(UiParts::Child(panel, "Title", {0.f, 540.f}, {600.f, 120.f}), text, 72.f);
}

// A button of `style` with a centred label "Text" that carries the style's font material.
engine::Button& AddButton(engine::GameObject& parent, const char* name, engine::Vector2 position, engine::Vector2 size,
                          const ButtonStyle& style, const char* text, float fontSize = k_buttonFontSize) {
    engine::GameObject& object = UiParts::Child(parent, name, position, size);
    engine::Image& image = object.AddComponent<engine::Image>();
    image.SetSprite(style.sprite);
    engine::Button& button = object.AddComponent<engine::Button>();
    // Set here, not on awaking: the style sources and the option template stay hidden.
    button.SetTargetGraphic(&image);
    button.SetSpriteState(style.states);
    engine::GameObject& labelObject = object.CreateChild("Text");
    SceneTable::Stretch(labelObject);
    // Buttons of one style are handed the same material, so the outline is defined once, in
    // MakeStyle.
    UiParts::AddLabel(labelObject, text, fontSize).SetFontMaterial(style.font);
    return button;
}

}  // namespace

void SettingsScreen::Build(engine::Scene& scene) {
    engine::GameObject& canvasObject = scene.CreateObject("Canvas_Settings");
    SceneTable::AddCanvas(canvasObject).SetSortingOrder(k_sortingOrder);
    canvasObject.AddComponent<engine::GraphicRaycaster>();
    // The labels are keys, translated when the scene starts.
    canvasObject.AddComponent<Localize>();

    // Dims the menu below and takes every touch that misses the panel.
    engine::GameObject& dim = canvasObject.CreateChild("Background");
    SceneTable::Stretch(dim);
    dim.AddComponent<engine::Image>().SetColor({0.f, 0.f, 0.f, 0.65f});

    const ButtonStyle blue = MakeStyle(k_blueSprite, {0.05f, 0.2f, 0.45f, 1.f});
    const ButtonStyle red = MakeStyle(k_redSprite, {0.45f, 0.08f, 0.05f, 1.f});
    const ButtonStyle green = MakeStyle(k_greenSprite, {0.08f, 0.35f, 0.08f, 1.f});
    const ButtonStyle grey = MakeStyle(k_greySprite, {0.1f, 0.1f, 0.18f, 1.f});
    const ButtonStyle purple = MakeStyle(k_purpleSprite, {0.25f, 0.05f, 0.2f, 1.f});

    SettingsScreen& screen = canvasObject.AddComponent<SettingsScreen>();
    // Each listener holds this reference, not a raw pointer, and tests it on every click, so a
    // click that arrives after the screen is gone does nothing.
    const engine::Ref<SettingsScreen> self(&screen);
    const auto wire = [self](engine::Button& button, void (SettingsScreen::*handler)()) {
        button.OnClick().AddListener([self, handler] {
            if (self) {
                (self.Get()->*handler)();
            }
        });
    };

    // The main panel.
    engine::GameObject& panel = UiParts::Child(canvasObject, "Panel", {0.f, 0.f}, k_panelSize);
    panel.AddComponent<engine::Image>().SetSprite(SpriteNamed(k_panelSprite, k_panelSize));
    screen.m_parent = &panel;
    AddTitle(panel, "#settings_title");
    engine::Button& close = AddButton(panel, "CloseButton", {360.f, 560.f}, {120.f, 120.f}, grey, "X", 64.f);
    wire(close, &SettingsScreen::OnCloseClicked);

    // The five wide buttons are 180 apart and 150 high, which leaves gaps of 30. The cheats button
    // keeps the same gap: its top is at -550 + 55 = -495 and the logout button ends at -390 - 75 =
    // -465.
    engine::Button& music = AddButton(panel, "MusicButton", {0.f, 330.f}, k_wideButton, blue, "#settings_music");
    screen.m_musicButton = &music;
    screen.m_musicText = music.GetComponentInChildren<engine::Label>(true);
    wire(music, &SettingsScreen::OnMusicClicked);
    engine::Button& soundFx = AddButton(panel, "SoundFXButton", {0.f, 150.f}, k_wideButton, blue, "#settings_sound_fx");
    screen.m_soundFXButton = &soundFx;
    screen.m_soundFXText = soundFx.GetComponentInChildren<engine::Label>(true);
    wire(soundFx, &SettingsScreen::OnSoundFXClicked);
    wire(AddButton(panel, "LanguageButton", {0.f, -30.f}, k_wideButton, blue, "#settings_language"),
         &SettingsScreen::OnLanguageClicked);
    engine::Button& login = AddButton(panel, "LoginButton", {0.f, -210.f}, k_wideButton, blue, "#generic_login");
    screen.m_loginButton = &login;
    wire(login, &SettingsScreen::OnLoginClicked);
    wire(AddButton(panel, "LogoutButton", {0.f, -390.f}, k_wideButton, grey, "#settings_logout"),
         &SettingsScreen::OnLogoutClicked);
    engine::Button& cheats =
        AddButton(panel, "CheatsButton", {0.f, -550.f}, {420.f, 110.f}, purple, "#settings_cheats", 48.f);
    cheats.GetGameObject().SetActive(false);
    screen.m_cheatsButton = &cheats;
    wire(cheats, &SettingsScreen::OnCheatsClicked);

    // The style sources, never shown.
    engine::GameObject& styles = UiParts::Child(canvasObject, "ButtonStyles", {0.f, 0.f}, k_wideButton);
    styles.SetActive(false);
    // Restyle copies from these: blue marks a switch that is on or an ordinary option, red a
    // switch that is off, green the language in use. Their empty texts are never copied.
    screen.m_blueButton = &AddButton(styles, "BlueButton", {}, k_wideButton, blue, "");
    screen.m_redButton = &AddButton(styles, "RedButton", {}, k_wideButton, red, "");
    screen.m_greenButton = &AddButton(styles, "GreenButton", {}, k_wideButton, green, "");

    // The language selector, in place of the main panel while it shows.
    engine::GameObject& selector = UiParts::Child(canvasObject, "LanguageSelector", {0.f, 0.f}, k_panelSize);
    selector.AddComponent<engine::Image>().SetSprite(SpriteNamed(k_panelSprite, k_panelSize));
    selector.SetActive(false);
    screen.m_languageSelector = &selector;
    AddTitle(selector, "#settings_language");
    wire(AddButton(selector, "CloseButton", {360.f, 560.f}, {120.f, 120.f}, grey, "X", 64.f),
         &SettingsScreen::OnCloseClicked);
    // Options stack from the top of the list area down.
    engine::GameObject& content = UiParts::Child(selector, "Content", {0.f, -60.f}, {k_optionSize.x, 1000.f});
    // Heights stay the options' own, 140 with 30 between, so six options need 6 * 140 + 5 * 30 =
    // 990 of the 1000 units; a seventh would run past the list area.
    engine::VerticalLayoutGroup& column = content.AddComponent<engine::VerticalLayoutGroup>();
    column.SetSpacing(30.f);
    column.SetChildAlignment(engine::TextAlignment::Top);
    column.SetChildControlHeight(false);
    column.SetChildForceExpandHeight(false);
    screen.m_languageSelectorContent = &content;
    // A child of the selector rather than of the column, so the template itself is not laid out as
    // an option; Start puts the copies under the content.
    engine::Button& option = AddButton(selector, "LanguageOption", {}, k_optionSize, blue, "");
    option.GetGameObject().SetActive(false);
    screen.m_languageOptionTemplate = &option.GetGameObject();
}

void SettingsScreen::DeclareAssetFields(AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_loginButton);
    fields.Reference(m_parent);
    fields.Reference(m_musicButton);
    fields.Reference(m_musicText);
    fields.Reference(m_soundFXButton);
    fields.Reference(m_soundFXText);
    fields.Reference(m_blueButton);
    fields.Reference(m_redButton);
    fields.Reference(m_greenButton);
    fields.Reference(m_languageSelector);
    fields.Reference(m_languageSelectorContent);
    fields.Reference(m_languageOptionTemplate);
    fields.Reference(m_cheatsButton);
    fields.List(m_languageOptions);
}

void SettingsScreen::Start() {
    if (BackButtonManager* back = BackButtonManager::Instance()) {
        // The back action and the close buttons share OnCloseClicked, so back also leaves the
        // language selector first. The reference is tested because the action is stored outside
        // this screen.
        back->StoreBackAction([self = engine::Ref<SettingsScreen>(this)] {
            if (self) {
                self->OnCloseClicked();
            }
        });
    }
    if (m_cheatsButton) {
        bool admin = Options().Role == k_adminRole;
#if !KARVO_DEVTOOLS
        // The cheat panel is built into developer builds only.
        admin = false;
#endif
        m_cheatsButton->GetGameObject().SetActive(admin);
    }
    RefreshMusicButton();
    RefreshSoundFXButton();
    if (!m_languageOptionTemplate || !m_languageSelectorContent) {
        return;
    }
    // Options are appended in list order, because RefreshLanguageSelector finds an option by using
    // the language's id as its position.
    for (const data::LanguageInfo& language : Languages()) {
        engine::GameObject* copy = GetEngine().Instantiate(*m_languageOptionTemplate, m_languageSelectorContent.Get());
        if (copy == nullptr) {
            Log().Error("SettingsScreen: could not copy the language option for " + language.locale);
            // Stops instead of skipping the entry: a gap would put every later option one position
            // off its id.
            return;
        }
        copy->SetName(m_languageOptionTemplate->Name() + "_" + language.locale);
        // The template is hidden, and so is its copy until it is switched on.
        copy->SetActive(true);
        if (engine::Label* label = copy->GetComponentInChildren<engine::Label>(true)) {
            label->SetText(language.name);
        }
        engine::Button* button = copy->GetComponent<engine::Button>();
        if (button == nullptr) {
            Log().Error("SettingsScreen: the language option template has no button");
            copy->SetActive(false);
            return;
        }
        // The locale is captured by value, because the list it comes from is gone once Start
        // returns.
        button->OnClick().AddListener([self = engine::Ref<SettingsScreen>(this), locale = language.locale] {
            if (self) {
                self->OnLanguageSelected(locale);
            }
        });
        m_languageOptions.emplace_back(button);
    }
}

void SettingsScreen::Restyle(const engine::Ref<engine::Button>& from, const engine::Ref<engine::Button>& to) {
    if (!from || !to) {
        return;
    }
    StartCoroutine(CopyButtonStyle(from, to));
}

// The references are taken by value, so the coroutine's frame keeps them while it waits for a
// later frame; a reference parameter could dangle by then.
engine::Routine SettingsScreen::CopyButtonStyle(engine::Ref<engine::Button> from, engine::Ref<engine::Button> to) {
    if (!from || !to) {
        co_return;
    }
    // The sprites change at once; only the font may have to wait for the label.
    to->SetSpriteState(from->GetSpriteState());
    if (engine::Image* target = to->GetImage()) {
        if (const engine::Image* source = from->GetImage()) {
            target->SetSprite(source->GetSprite());
        }
    }
    // A label made with its font later (a copied option) gets the font once it has one.
    while (to && StyledLabel(*to) == nullptr) {
        // Looks again each frame until a label is ready or the button is gone. A button that never
        // gets a rich-text label with a font keeps this waiting as long as it lives.
        co_await engine::NextFrame{};
    }
    // Either button may have been destroyed during the wait, so both are tested again.
    if (!to || !from) {
        co_return;
    }
    if (const engine::Label* source = from->GetComponentInChildren<engine::Label>(true)) {
        // The label is not null here: the loop ended with the button alive, so one was found, and
        // there is no wait in between.
        StyledLabel(*to)->SetFontMaterial(source->FontSharedMaterial());
    }
}

void SettingsScreen::OnMusicClicked() {
    PlayCommonClick();
    // Changed first, so that both refreshes read the new switch: from off to on, the map music
    // starts and the button turns from red to blue.
    backend::LoginHandler::Instance().ChangeMusicOption();
    RefreshMusicStatus();
    RefreshMusicButton();
}

void SettingsScreen::RefreshMusicStatus() {
    SoundService* sound = Sound();
    // Without a sound service the option still changes and the button still shows it.
    if (sound == nullptr) {
        return;
    }
    if (Options().MusicEnabled) {
        sound->PlayMusic(ClipType::MAP_MUSIC);
    } else {
        sound->StopMusic();
    }
}

void SettingsScreen::OnSoundFXClicked() {
    // The click follows the switch as it was: heard when turning effects off.
    PlayCommonClick();
    backend::LoginHandler::Instance().ChangeSoundFXOption();
    RefreshSoundFXButton();
}

void SettingsScreen::RefreshMusicButton() {
    Restyle(Options().MusicEnabled ? m_blueButton : m_redButton, m_musicButton);
}

void SettingsScreen::RefreshSoundFXButton() {
    Restyle(Options().SoundFxEnabled ? m_blueButton : m_redButton, m_soundFXButton);
}

void SettingsScreen::OnLanguageClicked() {
    PlayCommonClick();
    ShowLanguageSelector(true);
    RefreshLanguageSelector();
}

// The panel and the selector swap: true shows the selector and hides the panel, false does the
// reverse. The component sits on the canvas object above both, so hiding either one leaves its own
// object active.
void SettingsScreen::ShowLanguageSelector(bool show) {
    if (m_languageSelector) {
        m_languageSelector->SetActive(show);
    }
    if (m_parent) {
        m_parent->SetActive(!show);
    }
}

void SettingsScreen::RefreshLanguageSelector() {
    for (const engine::Ref<engine::Button>& option : m_languageOptions) {
        // All options go back to blue first, which takes the green from the language chosen
        // before.
        Restyle(m_blueButton, option);
    }
    const std::vector<data::LanguageInfo> languages = Languages();
    const std::string inUse = LocKit::Instance().CheckSelectedLanguage();
    const auto withLocale = [&languages](std::string_view locale) {
        return std::find_if(languages.begin(), languages.end(),
                            [locale](const data::LanguageInfo& language) { return language.locale == locale; });
    };
    auto current = withLocale(inUse);
    // A language in use that the table lacks is shown as the fallback "en"; if the table has no
    // "en" either, no option is marked.
    if (current == languages.end()) {
        current = withLocale(k_fallbackLanguage);
    }
    if (current == languages.end()) {
        return;
    }
    // Options are made in list order, so an id that is not a position names no option.
    if (current->id < 0 || static_cast<std::size_t>(current->id) >= m_languageOptions.size()) {
        // With three options the ids 0 to 2 pass and 3 is refused. Negative ids are tested before
        // the cast, which would turn -1 into a huge number.
        Log().Error("SettingsScreen: the language " + current->locale + " has the id " + std::to_string(current->id) +
                    ", outside the " + std::to_string(m_languageOptions.size()) + " options");
        return;
    }
    Restyle(m_greenButton, m_languageOptions[static_cast<std::size_t>(current->id)]);
}

void SettingsScreen::OnLanguageSelected(std::string language) {
    PlayCommonClick();
    if (language != LocKit::Instance().CheckSelectedLanguage()) {
        // The change comes before the refresh, which asks LocKit for the language in use and marks
        // its option.
        backend::LoginHandler::Instance().ChangeLanguage(language);
        RefreshLanguageSelector();
        // The whole start-up again, which downloads the new language's texts.
        ManageScenes::LoadSceneSingle(k_splashScene);
    }
    ShowLanguageSelector(false);
}

void SettingsScreen::OnCloseClicked() {
    PlayCommonClick();
    // Two steps: with the selector open, the first close returns to the panel and the next one
    // leaves the screen. The back action stays registered meanwhile.
    if (m_languageSelector && m_languageSelector->ActiveSelf()) {
        CloseSelector();
        return;
    }
    if (m_closing) {
        return;
    }
    // Set before the unload starts and not cleared again: a second tap while the scene is still
    // there would otherwise unload it again and remove another back action.
    m_closing = true;
    ManageScenes::UnLoadScene(k_sceneName);
    if (BackButtonManager* back = BackButtonManager::Instance()) {
        back->RemoveBackAction();
    }
}

void SettingsScreen::CloseSelector() {
    if (m_languageSelector && m_languageSelector->ActiveSelf()) {
        ShowLanguageSelector(false);
    }
}

void SettingsScreen::OnLoginClicked() {
    PlayCommonClick();
    ManageScenes::LoadSceneSingle(k_loginScene);
}

// Login and logout open the same scene; logout first marks the record as unlogged. With no record
// there is nothing to mark, and the scene is loaded all the same.
void SettingsScreen::OnLogoutClicked() {
    PlayCommonClick();
    // In memory only: saving it would make the next start create a new guest
    // and lose this account.
    if (backend::LoginData* record = backend::LoginHandler::LoginData()) {
        record->LoggedType = backend::LoggedType::Unlogged;
    }
    ManageScenes::LoadSceneSingle(k_loginScene);
}

void SettingsScreen::OnCheatsClicked() {
    PlayCommonClick();
    Log().Info("SettingsScreen: the cheat panel is not part of this build yet");
}

}  // namespace shell
