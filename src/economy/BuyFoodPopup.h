#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace data {
struct GameTables;
struct ProfileData;
struct ShopItem;
}  // namespace data

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

namespace economy {

// The not-enough-food popup: it offers the smallest food pack of the shop that covers
// the need. Made from its template for each use and destroyed when it closes; the back
// key closes it. Buying arrives with the shop: for now the card shows the pack and its
// price, and its buy button cannot be pressed.
class BuyFoodPopup : public shell::BaseComponent {
public:
    using Action = std::function<void()>;

    static constexpr int k_sortingOrder = 31;

    // Builds the (active) popup under `parent`, a child of a 1080 x 1920 reference canvas.
    static BuyFoodPopup& Build(engine::GameObject& parent);
    // The same as a template, for a copy per use.
    static std::shared_ptr<engine::ObjectTemplate> Template();

    // The food a pack gives this profile: its "FoodTier" scaled by the best chest tier,
    // else its "Food" plus its bonus percent.
    static int FoodAmount(const data::ShopItem& pack, const data::ProfileData& profile, const data::GameTables& tables);
    // The shop's "food" tab in table order: the pack of the smallest amount of at least
    // `foodNeeded` (the first of equal ones), else the last pack that gives food; none
    // when the tab has no food.
    static std::optional<std::string> ChoosePack(int foodNeeded, const data::ProfileData& profile,
                                                 const data::GameTables& tables);

    // `from`: the caller's name for tracking; the callbacks may be empty.
    void ShowPopup(int foodNeeded, const std::string& from, Action onClose, Action onPurchase);
    // Closes and destroys the popup, then runs the close action; a second close does nothing.
    void ClosePopup();

    const std::string& PackId() const { return m_packID; }

    engine::Ref<engine::GameObject> m_container, m_parent;
    engine::Ref<engine::Label> m_purchaseText, m_bodyText, m_packAmount, m_packPrice;
    engine::Ref<engine::Button> m_buyButton, m_closeButton;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    static BuyFoodPopup& Fill(engine::GameObject& root);

    std::string m_packID;
    Action m_onClose, m_onPurchase;
    bool m_closed = false;
};

}  // namespace economy
