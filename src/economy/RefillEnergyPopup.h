#pragma once

#include <functional>
#include <memory>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace economy {

// The popup that offers the player level's full energy for gems. Made from
// its template for each use and destroyed when it closes; the device back key
// closes it while it is open. Buying arrives with the shop: for now the buy
// button shows the price and cannot be pressed.
class RefillEnergyPopup : public shell::BaseComponent {
public:
    using OnBuy = std::function<void()>;

    // The popup's canvas sorting order: above the menu screens and their bars.
    static constexpr int k_sortingOrder = 30;

    // Builds the (active) popup under `parent`: a screen-wide shade that takes
    // every touch, and a panel with the energy on offer, its gem price and a
    // close button. Meant for a child of a 1080 x 1920 reference canvas.
    static RefillEnergyPopup& Build(engine::GameObject& parent);

    // Fills the price (k_RefillEnergyGemsCost) and the energy ("x" and the
    // player level's maximum lives), reports the opening and makes the back
    // key close it. `onBuy`, which may be empty, is kept for a refill.
    void OpenPopup(OnBuy onBuy);
    // Closes and destroys the popup; a second close does nothing.
    void ClosePopup();

    bool IsOpen() const { return m_open; }

    engine::Ref<engine::Label> m_gemsCost;
    engine::Ref<engine::Label> m_energyToGive;
    // The root hidden while a gem top-up runs.
    engine::Ref<engine::GameObject> m_parent;
    engine::Ref<engine::Button> m_buyButton;
    engine::Ref<engine::Button> m_closeButton;
    OnBuy m_onBuy;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void WireClose();

    bool m_open = false;
    bool m_closed = false;
};

}  // namespace economy
