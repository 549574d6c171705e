/*
 * Builds the battle's settings button and the overlay it opens, and answers their taps. Build puts
 * the component on the overlay's root, stores the body, the switches and the two style buttons in
 * it, and wires each tap to one of its methods. Opening and closing toggle only the body, so the
 * root and its component are left as they were. The music and sound-effect handling is inherited
 * from the shell's settings screen; here it is wired to the buttons and refreshed once in Start.
 * Surrender branches on the current game mode, and in PvP it needs m_sendSurrender to have been
 * set beforehand.
 */
#include "battle/view/CombatSettings.h"

#include <memory>
#include <string>

#include "battle/rules/GameMode.h"
#include "battle/rules/MatchSetupData.h"
#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "logging/Logger.h"
#include "shell/ClickSound.h"
#include "shell/LoadingType.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/UiParts.h"

namespace battle {
namespace {

constexpr engine::Vector2 k_wideButton{640.f, 150.f};

// The sprite gets a name and a rectangle of the given size starting at 0, 0; the second
// constructor argument stays null.
std::shared_ptr<engine::Sprite> SpriteNamed(const std::string& name, engine::Vector2 size) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, size.x, size.y});
}

// A button with the sprite `sprite` and a rich-text label carrying a font material, the
// look the settings screen's switches copy from their style sources.
engine::Button& AddButton(engine::GameObject& parent, const char* name, engine::Vector2 position,
                          engine::Vector2 size, const std::string& sprite, const char* text) {
    engine::GameObject& object = shell::UiParts::Child(parent, name, position, size);
    engine::Image& image = object.AddComponent<engine::Image>();
    image.SetSprite(SpriteNamed(sprite, size));
    engine::Button& button = object.AddComponent<engine::Button>();
    button.SetTargetGraphic(&image);
    engine::SpriteState states;
    // The state sprites are found by suffix: "generic_button_Red" also needs
    // "generic_button_Red_pressed" and "generic_button_Red_disabled".
    states.pressedSprite = SpriteNamed(sprite + "_pressed", size);
    states.disabledSprite = SpriteNamed(sprite + "_disabled", size);
    button.SetSpriteState(states);
    engine::GameObject& labelObject = object.CreateChild("Text");
    shell::SceneTable::Stretch(labelObject);
    engine::Label& label = shell::UiParts::AddLabel(labelObject, text, 56.f);
    label.SetRichText(true);
    // The material name derives from the sprite too, for example "Font_generic_button_Red", so
    // label and button change style together. Each button gets a material object of its own.
    label.SetFontMaterial(std::make_shared<engine::Material>("Font_" + sprite));
    return button;
}

// The listener holds a Ref instead of the reference it was given, so a tap that arrives after the
// settings component is gone does nothing. Handler is a template parameter because a pointer to an
// inherited method, such as OnMusicClicked, has the base class's member type and not
// CombatSettings'.
template <class Handler>
void Wire(engine::Button& button, CombatSettings& settings, Handler handler) {
    button.OnClick().AddListener([self = engine::Ref<CombatSettings>(settings), handler] {
        if (CombatSettings* screen = self.Get()) (screen->*handler)();
    });
}

}  // namespace

CombatSettings& CombatSettings::Build(engine::GameObject& canvas) {
    // No shade: only the body below shades the battle, while it shows.
    engine::GameObject& root = shell::UiParts::Overlay(canvas, "CombatSettings", k_sortingOrder, {0.f, 0.f, 0.f, 0.f});
    // Added before any button is made, because every Wire call below needs the component as its
    // target.
    CombatSettings& settings = root.AddComponent<CombatSettings>();

    // The button stays on screen in the top right corner, over the enemy row.
    engine::GameObject* panelOfCanvas = canvas.FindChild("Panel");
    if (panelOfCanvas == nullptr) {
        panelOfCanvas = &canvas.CreateChild("Panel");
        shell::SceneTable::Stretch(*panelOfCanvas);
    }
    // Counted from the panel's centre on the 1080 x 1920 canvas, the right edge is at 460 + 60 =
    // 520 of 540 and the top edge at 880 + 60 = 940 of 960, which leaves a margin of 20 on both
    // sides.
    engine::GameObject& open = shell::UiParts::Child(*panelOfCanvas, "IMG_Settings", {460.f, 880.f}, {120.f, 120.f});
    open.AddComponent<engine::Image>().SetSprite(SpriteNamed("IMG_Settings", {120.f, 120.f}));
    Wire(open.AddComponent<engine::Button>(), settings, &CombatSettings::OnOpenClicked);
    settings.m_settingsButton = open;

    // The overlay's body: a shade taking every touch and the panel.
    engine::GameObject& body = root.CreateChild("Body");
    shell::SceneTable::Stretch(body);
    body.AddComponent<engine::Image>().SetColor({0.f, 0.f, 0.f, 0.65f});
    // Both fields name the same body: m_settingsParent is the one opened, closed and queried in
    // this class, m_parent is the inherited field.
    settings.m_settingsParent = body;
    settings.m_parent = body;
    engine::GameObject& panel = shell::UiParts::Child(body, "Panel", {}, {900.f, 1000.f});
    panel.AddComponent<engine::Image>().SetSprite(SpriteNamed("settings_panel", {900.f, 1000.f}));
    shell::UiParts::AddLabel(shell::UiParts::Child(panel, "Title", {0.f, 390.f}, {600.f, 120.f}), "#settings_title",
                             72.f);
    Wire(AddButton(panel, "CloseButton", {360.f, 410.f}, {120.f, 120.f}, "generic_button_Grey", "X"), settings,
         &CombatSettings::OnCloseClicked);
    engine::Button& music =
        AddButton(panel, "MusicButton", {0.f, 190.f}, k_wideButton, "generic_button_Blue", "#settings_music");
    settings.m_musicButton = music;
    // The label is the "Text" child AddButton has just created, so the switch's button and its
    // text are kept as a pair.
    settings.m_musicText = music.GetComponentInChildren<engine::Label>(true);
    Wire(music, settings, &CombatSettings::OnMusicClicked);
    engine::Button& soundFx =
        AddButton(panel, "SoundFXButton", {0.f, 10.f}, k_wideButton, "generic_button_Blue", "#settings_sound_fx");
    settings.m_soundFXButton = soundFx;
    settings.m_soundFXText = soundFx.GetComponentInChildren<engine::Label>(true);
    Wire(soundFx, settings, &CombatSettings::OnSoundFXClicked);
    Wire(AddButton(panel, "SurrenderButton", {0.f, -260.f}, k_wideButton, "generic_button_Red", "#battle_surrender"),
         settings, &CombatSettings::OnSurrend);

    // The switches' style sources, never shown.
    engine::GameObject& styles = shell::UiParts::Child(body, "ButtonStyles", {}, k_wideButton);
    styles.SetActive(false);
    // The style buttons are not wired and have empty labels; only their look is of use.
    settings.m_blueButton = AddButton(styles, "BlueButton", {}, k_wideButton, "generic_button_Blue", "");
    settings.m_redButton = AddButton(styles, "RedButton", {}, k_wideButton, "generic_button_Red", "");
    // Hidden last, so the overlay starts closed and IsShown answers false until the first
    // OnOpenClicked.
    body.SetActive(false);
    return settings;
}

// A plain member copy: the copy shares the surrender function's behaviour, and its references
// still name the source's objects until RemapReferences has run.
std::unique_ptr<engine::Component> CombatSettings::Clone() const { return std::make_unique<CombatSettings>(*this); }

// Covers the inherited references as well as the two declared in this class, without calling the
// base. A Ref field added later needs its own line here, or a clone would go on pointing at the
// original's object.
void CombatSettings::RemapReferences(const engine::CloneMap& map) {
    m_settingsParent = map.Remap(m_settingsParent);
    m_settingsButton = map.Remap(m_settingsButton);
    m_parent = map.Remap(m_parent);
    m_musicButton = map.Remap(m_musicButton);
    m_musicText = map.Remap(m_musicText);
    m_soundFXButton = map.Remap(m_soundFXButton);
    m_soundFXText = map.Remap(m_soundFXText);
    m_blueButton = map.Remap(m_blueButton);
    m_redButton = map.Remap(m_redButton);
}

void CombatSettings::DeclareAssetFields(shell::AssetFields& fields) {
    shell::SettingsScreen::DeclareAssetFields(fields);
    fields.Reference(m_settingsParent);
    fields.Reference(m_settingsButton);
}

// Refreshes both switches once at the start, so that their look does not wait for a first tap.
void CombatSettings::Start() {
    RefreshMusicButton();
    RefreshSoundFXButton();
}

// Reads the body's own active flag, not that of its parents; a body that no longer exists counts
// as not shown.
bool CombatSettings::IsShown() const {
    const engine::GameObject* body = m_settingsParent.Get();
    return body != nullptr && body->ActiveSelf();
}

void CombatSettings::OnOpenClicked() {
    shell::PlayCommonClick();
    if (engine::GameObject* body = m_settingsParent.Get()) body->SetActive(true);
}

// Hides the body alone; the settings button sits under the canvas's "Panel", outside the overlay,
// and can open it again.
void CombatSettings::OnCloseClicked() {
    shell::PlayCommonClick();
    if (engine::GameObject* body = m_settingsParent.Get()) body->SetActive(false);
}

void CombatSettings::OnSurrend() {
    shell::PlayCommonClick();
    if (MatchSetupData::Instance().CurrentGameMode() == GameMode::PVP) {
        // Calling an empty std::function would throw, so a missing sender is logged instead.
        if (m_sendSurrender) {
            m_sendSurrender();
        } else {
            logging::Logger::Instance().Error("CombatSettings: no PvP channel to surrender on");
        }
        // PvP never goes on to the scene change below, even when there was no sender; the overlay
        // also stays open.
        return;
    }
    // Reached in every mode other than PvP.
    shell::ManageScenes::RequestChangeScene("WorldMap", shell::LoadingType::Worldmap);
}

}  // namespace battle
