#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

namespace shell {
class TopBarManager;
}

namespace battle {

// Offers a player who lost a PvE level to continue the battle for gems. Surrender runs
// the caller's surrender action; Continue pays through the locally mirrored "Continue"
// rule and runs the caller's continue action once the command has completed without
// error, or, when the gems do not reach the price, opens the gem top-up for the
// difference and shows the popup again when that closes.
//
// From the paying tap until the command completes the continue button takes no tap,
// so the price is paid once; a failed command leaves the popup open and the match lost.
class ContinuePopup : public shell::BaseComponent {
public:
    using Action = std::function<void()>;

    // Above the battle's canvases and its settings overlay, below the gem top-up.
    static constexpr int k_sortingOrder = 25;

    // Builds "ContinuePopup" (hidden) under `canvas` (a child of a 1080 x 1920
    // reference canvas): a shade taking every touch, the body with the title, the price
    // with its gem icon, the continue and give-up buttons, and the hidden template of
    // the gem top-up. `topBar` is the battle scene's top bar (may be null).
    static ContinuePopup& Build(engine::GameObject& canvas, shell::TopBarManager* topBar);

    engine::Ref<engine::Label> m_gemsToContinue;
    // Hidden; copied for each top-up (holds an economy::BuyGemsPopup).
    engine::Ref<engine::GameObject> m_buyGemsPopup;
    engine::Ref<engine::GameObject> m_parent;
    engine::Ref<engine::Button> m_continueButton;
    engine::Ref<engine::Button> m_surrendButton;
    engine::Ref<shell::TopBarManager> m_topBar;

    void ShowPopup(Action OnSurrend, Action OnContinue);
    void Surrend();
    void Continue();
    void ClosePopup();

    bool IsOpen() const;
    std::int32_t Price() const { return m_gems; }

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void WireButtons();
    void ShowBody(bool show);
    void SetContinueEnabled(bool enabled);
    void OnContinueCompleted(bool error);
    void OpenGemTopUp(std::int32_t missing);

    Action m_onSurrend;
    Action m_onContinue;
    std::int32_t m_gems = 0;
    // A paid "Continue" is on its way.
    bool m_paying = false;
};

}  // namespace battle
