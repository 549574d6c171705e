#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace economy {

// The gem top-up popup, made from its template for each use and destroyed when it
// closes. It shows the gems missing and runs the caller's close action when closed,
// or its purchase action once a purchase is done; the device back key closes it.
// Choosing and buying a pack arrives with the shop.
class BuyGemsPopup : public shell::BaseComponent {
public:
    using Action = std::function<void()>;

    // Above the battle's and the menus' popups, below the loading screen.
    static constexpr int k_sortingOrder = 35;

    // Builds the (active) popup "BuyGemsPopup" under `parent`: a shade that takes every
    // touch, a panel with the title, the missing gems and a close button. Meant for a
    // child of a 1080 x 1920 reference canvas.
    static BuyGemsPopup& Build(engine::GameObject& parent);

    // `gemsNeeded`: the shortfall; `analyticTrigger`: the caller's tracking trigger.
    // Either action may be empty.
    void ShowPopup(std::int32_t gemsNeeded, std::string analyticTrigger, Action OnClose, Action OnPurchase);
    // Closes without a purchase: the close action, then the popup goes.
    void ClosePopup();
    // A purchase is done: the purchase action, then the popup goes.
    void PurchaseDone();

    std::int32_t GemsNeeded() const { return m_gemsNeeded; }
    const std::string& AnalyticTrigger() const { return m_analyticTrigger; }
    bool IsOpen() const { return m_open; }

    engine::Ref<engine::GameObject> m_parent;
    engine::Ref<engine::Label> m_purchaseText;
    engine::Ref<engine::Button> m_closeButton;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void WireClose();
    void Finish(const Action& action);

    std::int32_t m_gemsNeeded = 0;
    std::string m_analyticTrigger;
    Action m_onClose;
    Action m_onPurchase;
    bool m_open = false;
    bool m_finished = false;
};

}  // namespace economy
