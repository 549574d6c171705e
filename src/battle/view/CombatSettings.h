#pragma once

#include <functional>
#include <memory>

#include "engine/Ref.h"
#include "shell/SettingsScreen.h"

namespace engine {
class GameObject;
}

namespace battle {

// The in-battle settings overlay: the music and sound-effect switches of the settings
// screen and the surrender button, opened by the battle's settings button. Surrender in
// PvP sends "surrender" on the channel (the server then ends the match); in PvE it
// leaves for the world map and reports nothing.
class CombatSettings : public shell::SettingsScreen {
public:
    // Sends the client message "surrender" on the PvP channel; given by the battle.
    using SurrenderSender = std::function<void()>;

    // Above the battle's canvases, below the continue popup (in place of the menu
    // overlay's order).
    static constexpr int k_sortingOrder = 20;

    // Builds under `canvas` (a 1080 x 1920 reference canvas) the settings button
    // "IMG_Settings" in the top right corner of its child "Panel" (made, filling the
    // canvas, when there is none), where the tutorials look it up, and the overlay
    // "CombatSettings" (its body hidden): a shade, the two switches, surrender and close.
    static CombatSettings& Build(engine::GameObject& canvas);

    engine::Ref<engine::GameObject> m_settingsParent;
    engine::Ref<engine::GameObject> m_settingsButton;
    SurrenderSender m_sendSurrender;

    void OnOpenClicked();
    void OnCloseClicked() override;
    void OnSurrend();

    bool IsShown() const;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace battle
