/*
 * Builds and drives the popup shown when the player lacks food. Build and Template both go through
 * Fill, which lays out the card with its amount and price still blank. ShowPopup then picks a pack
 * through ChoosePack, which rates each pack with FoodAmount, and fills in the labels. It also
 * stores the callbacks and a back action. The close button and the back key both end in
 * ClosePopup, which takes effect once.
 */
#include "economy/BuyFoodPopup.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "data/ChestKinds.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileHelpers.h"
#include "data/PropsData.h"
#include "data/RuleArithmetic.h"
#include "economy/PopupParts.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/LocKit.h"
#include "shell/SceneTable.h"
#include "shell/UiParts.h"

namespace economy {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    // The four-iterator form also compares lengths, so "Food" does not match "Foods". Taking the
    // characters as unsigned char matters because std::tolower is undefined for negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Reads one currency amount as an int; a missing key, an entry without a number and a text that
// does not parse all give 0, so callers need no error path.
int NumberOf(const json::OrderedMap<std::string, data::LootNumber>& values, const std::string& key) {
    const data::LootNumber* value = values.FindValue(key);
    if (value == nullptr || !value->Number) return 0;
    return data::ParseInt32(*value->Number).value_or(0);
}

}  // namespace

void BuyFoodPopup::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_container);
    fields.Reference(m_parent);
}

BuyFoodPopup& BuyFoodPopup::Build(engine::GameObject& parent) {
    return Fill(PopupParts::Overlay(parent, "BuyFoodPopup", k_sortingOrder));
}

std::shared_ptr<engine::ObjectTemplate> BuyFoodPopup::Template() {
    return std::make_shared<engine::ObjectTemplate>("BuyFoodPopup", [](engine::GameObject& root) {
        Fill(PopupParts::MakeOverlay(root, k_sortingOrder));
    });
}

BuyFoodPopup& BuyFoodPopup::Fill(engine::GameObject& root) {
    engine::GameObject& panel = PopupParts::Panel(root, {0.f, 0.f}, {820.f, 860.f});
    BuyFoodPopup& popup = root.AddComponent<BuyFoodPopup>();
    // The popup's own root serves as m_parent, which is the object ShowPopup switches on.
    popup.m_parent = root;
    popup.m_bodyText = PopupParts::Text(panel, "TXT_Body", {0.f, 330.f}, {700.f, 90.f}, 56.f, "#not_enough_food");
    engine::GameObject& card = PopupParts::Box(panel, "CNT_FoodPack", {0.f, 20.f}, {520.f, 420.f});
    popup.m_container = card;
    PopupParts::Icon(card, "IMG_Food", {0.f, 90.f}, {200.f, 200.f});
    popup.m_packAmount = PopupParts::Text(card, "TXT_PackFood", {0.f, -60.f}, {460.f, 80.f}, 56.f);
    engine::Button& buy = PopupParts::TextButton(card, "BTN_BuyFood", {0.f, -160.f}, {360.f, 110.f},
                                                 shell::SceneTable::k_buttonColor, {}, 0.f);
    // Buying comes with the shop; the price is shown meanwhile.
    buy.SetInteractable(false);
    PopupParts::Icon(buy.GetGameObject(), "IMG_Gems", {-100.f, 0.f}, {80.f, 80.f});
    popup.m_packPrice = PopupParts::Text(buy.GetGameObject(), "TXT_Price", {40.f, 0.f}, {200.f, 90.f}, 56.f);
    popup.m_buyButton = buy;
    popup.m_purchaseText = PopupParts::Text(panel, "TXT_Purchase", {0.f, -300.f}, {700.f, 80.f}, 48.f);
    popup.m_closeButton = PopupParts::TextButton(panel, "BTN_Close", {350.f, 370.f}, {110.f, 110.f},
                                                 PopupParts::k_closeColor, "X", 64.f);
    // The listener holds a Ref and looks the popup up at each click, so it does nothing once the
    // popup can no longer be found.
    const engine::Ref<BuyFoodPopup> self(popup);
    popup.m_closeButton->OnClick().AddListener([self] {
        if (BuyFoodPopup* shown = self.Get()) shown->ClosePopup();
    });
    return popup;
}

int BuyFoodPopup::FoodAmount(const data::ShopItem& pack, const data::ProfileData& profile,
                             const data::GameTables& tables) {
    // The mere presence of "FoodTier" decides the branch: a pack with both entries never has its
    // "Food" read, even when the tier reads as 0.
    if (pack.Currencies.FindValue("FoodTier") != nullptr) {
        try {
            return data::ProfileHelpers::CalculateFoodTier(profile, static_cast<float>(NumberOf(pack.Currencies, "FoodTier")),
                                                           static_cast<float>(pack.Bonus), data::ChestTier::Max, 1.f,
                                                           tables);
        } catch (const std::exception& error) {
            logging::Logger::Instance().Error(std::string("BuyFoodPopup: food tier: ") + error.what());
            // A failed calculation counts as no food, so with a positive need ChoosePack passes
            // over this pack and goes on to the others.
            return 0;
        }
    }
    const int food = NumberOf(pack.Currencies, "Food");
    // The bonus is a whole percent and the division drops the fraction: 120 food with a bonus of
    // 25 gives 120 + 30 = 150, while 5 food with a bonus of 10 gives 5 + 0 = 5.
    return food + food * pack.Bonus / 100;
}

// One pass tracks both answers. With packs of 30, 120 and 80 in table order, a need of 50 first
// takes 120 and then the smaller 80. A need of 200 is met by none, so the fallback is 80, the last
// pack with food and not the largest.
std::optional<std::string> BuyFoodPopup::ChoosePack(int foodNeeded, const data::ProfileData& profile,
                                                    const data::GameTables& tables) {
    if (!tables.ShopOffers.Has() || !tables.ShopItems.Has()) return std::nullopt;
    std::optional<std::string> chosen;
    std::optional<std::string> lastWithFood;
    int smallest = 0;
    for (const auto& [tab, rows] : *tables.ShopOffers) {
        if (!SameLetters(tab, "Food")) continue;
        for (const auto& [row, slots] : rows) {
            for (const auto& [slot, offer] : slots) {
                const data::ShopItem* pack = tables.ShopItems->FindValue(offer.Item);
                // Offers that name an item absent from ShopItems are skipped, so a returned name
                // can always be found in the same tables.
                if (pack == nullptr) continue;
                const int amount = FoodAmount(*pack, profile, tables);
                // The strict comparison keeps the first of several equal packs; `smallest` means
                // nothing until `chosen` is set.
                if (amount >= foodNeeded && (!chosen || amount < smallest)) {
                    chosen = offer.Item;
                    smallest = amount;
                }
                if (amount >= 1) lastWithFood = offer.Item;
            }
        }
    }
    return chosen ? chosen : lastWithFood;
}

void BuyFoodPopup::ShowPopup(int foodNeeded, const std::string& from, Action onClose, Action onPurchase) {
    if (engine::GameObject* parent = m_parent.Get()) parent->SetActive(true);
    shell::AnalyticsHooks::Action(GetEngine(), "popup.notenoughfood.open", "button." + from, "auto");
    // Both shared pointers are held for the whole call, so the tables and profile used to choose
    // the pack are the ones used to display it.
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    std::optional<std::string> pack;
    if (tables && profile) pack = ChoosePack(foodNeeded, *profile, *tables);
    if (pack) {
        // Dereferenced without a null check because ChoosePack answers only with names it found in
        // this same table.
        const data::ShopItem& item = *tables->ShopItems->FindValue(*pack);
        const int food = FoodAmount(item, *profile, *tables);
        if (engine::Label* amount = m_packAmount.Get()) amount->SetText("x" + std::to_string(food));
        if (engine::Label* price = m_packPrice.Get()) price->SetText(item.CostGems);
        std::string text = shell::LocKit::Instance().Get("#buy_food_body");
        // Replaces the first "{food}", 6 characters long; a text without the placeholder is shown
        // as it is.
        if (const std::size_t at = text.find("{food}"); at != std::string::npos) text.replace(at, 6, std::to_string(food));
        if (engine::Label* purchase = m_purchaseText.Get()) purchase->SetText(text);
        m_packID = *pack;
    } else {
        logging::Logger::Instance().Error("BuyFoodPopup: the shop has no food pack");
        // Reached as well when the tables or the profile are not there yet. Just the card is
        // hidden, so the player still sees the message and can close the popup.
        if (engine::GameObject* card = m_container.Get()) card->SetActive(false);
    }
    m_onClose = std::move(onClose);
    m_onPurchase = std::move(onPurchase);
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) {
        const engine::Ref<BuyFoodPopup> self(*this);
        back->StoreBackAction([self] {
            if (BuyFoodPopup* popup = self.Get()) popup->ClosePopup();
        });
    }
}

void BuyFoodPopup::ClosePopup() {
    // The close button and the back key can both arrive here; the flag is set before the callback,
    // so a callback that closes the popup again returns at once.
    if (m_closed) return;
    m_closed = true;
    // Removed before the close action runs, so a back action which that callback stores for
    // another popup comes after the removal.
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) back->RemoveBackAction();
    if (m_onClose) {
        // A copy runs, so the callable stays alive even if the callback replaces or destroys the
        // member.
        const Action onClose = m_onClose;
        onClose();
    }
    GetEngine().Destroy(&GetGameObject());
}

}  // namespace economy
