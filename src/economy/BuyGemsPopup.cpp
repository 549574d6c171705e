/*
 * Builds the gem shortage popup and sees that it ends once, with either the close or the purchase
 * action. A copy made through Clone starts unopened, has its references moved to its own objects
 * by RemapReferences, and wires its close button in Awake. ShowPopup fills it in and marks it
 * open. ClosePopup and PurchaseDone both lead to Finish, which does nothing before ShowPopup.
 */
#include "economy/BuyGemsPopup.h"

#include <string>
#include <utility>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/BackButtonManager.h"
#include "shell/ClickSound.h"
#include "shell/SceneTable.h"
#include "shell/UiParts.h"

namespace economy {

BuyGemsPopup& BuyGemsPopup::Build(engine::GameObject& parent) {
    engine::GameObject& root = shell::UiParts::Overlay(parent, "BuyGemsPopup", k_sortingOrder, {0.f, 0.f, 0.f, 0.72f});

    engine::GameObject& panel = shell::UiParts::Child(root, "Panel", {}, {820.f, 640.f});
    panel.AddComponent<engine::Image>().SetColor({0.15f, 0.17f, 0.27f, 1.f});
    shell::UiParts::AddLabel(shell::UiParts::Child(panel, "TXT_Title", {0.f, 220.f}, {640.f, 100.f}),
                             "#buy_gems_title", 60.f);
    engine::GameObject& gems = shell::UiParts::Child(panel, "Gems", {0.f, 0.f}, {420.f, 140.f});
    engine::Image& icon = shell::UiParts::Child(gems, "IMG_Gems", {-130.f, 0.f}, {120.f, 120.f})
                              .AddComponent<engine::Image>();
    icon.SetSprite(std::make_shared<engine::Sprite>("IMG_Gems", nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f}));
    icon.SetRaycastTarget(false);
    engine::Label& missing =
        shell::UiParts::AddLabel(shell::UiParts::Child(gems, "TXT_Purchase", {60.f, 0.f}, {240.f, 120.f}), "", 72.f);

    engine::Button& close = shell::UiParts::AddTextButton(panel, "BTN_Close", {340.f, 250.f}, {110.f, 110.f},
                                                          {0.78f, 0.26f, 0.24f, 1.f}, "X", 64.f);

    BuyGemsPopup& popup = root.AddComponent<BuyGemsPopup>();
    popup.m_parent = root;
    popup.m_purchaseText = missing;
    popup.m_closeButton = close;
    // Wires the popup built directly; Awake does the same again, which WireClose allows for.
    popup.WireClose();
    return popup;
}

// Callbacks and open state belong to one showing, so a copy must not inherit them: a copied
// m_finished would keep it from ever closing.
std::unique_ptr<engine::Component> BuyGemsPopup::Clone() const {
    auto copy = std::make_unique<BuyGemsPopup>(*this);
    copy->m_onClose = {};
    copy->m_onPurchase = {};
    copy->m_open = false;
    copy->m_finished = false;
    return copy;
}

// The member-wise copy still points at the source's objects. This has to happen before Awake wires
// the button, or the copy would listen to the source's button.
void BuyGemsPopup::RemapReferences(const engine::CloneMap& map) {
    m_parent = map.Remap(m_parent);
    m_purchaseText = map.Remap(m_purchaseText);
    m_closeButton = map.Remap(m_closeButton);
}

void BuyGemsPopup::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_parent);
}

void BuyGemsPopup::Awake() { WireClose(); }

void BuyGemsPopup::WireClose() {
    engine::Button* close = m_closeButton.Get();
    if (close == nullptr) return;
    // Clearing first makes repeated wiring harmless: one click leads to one ClosePopup, however
    // often this runs.
    close->OnClick().RemoveAllListeners();
    close->OnClick().AddListener([self = engine::Ref<BuyGemsPopup>(*this)] {
        if (BuyGemsPopup* popup = self.Get()) popup->ClosePopup();
    });
}

void BuyGemsPopup::ShowPopup(std::int32_t gemsNeeded, std::string analyticTrigger, Action OnClose,
                             Action OnPurchase) {
    m_gemsNeeded = gemsNeeded;
    m_analyticTrigger = std::move(analyticTrigger);
    m_onClose = std::move(OnClose);
    m_onPurchase = std::move(OnPurchase);
    if (engine::Label* text = m_purchaseText.Get()) text->SetText(std::to_string(gemsNeeded));
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) {
        back->StoreBackAction([self = engine::Ref<BuyGemsPopup>(*this)] {
            if (BuyGemsPopup* popup = self.Get()) popup->ClosePopup();
        });
    }
    // Finish ignores popups that are not open, so without this flag neither ending would work.
    // m_finished is not reset here: each instance ends once.
    m_open = true;
    if (engine::GameObject* parent = m_parent.Get()) parent->SetActive(true);
}

void BuyGemsPopup::ClosePopup() {
    // Played ahead of the check in Finish, so the back key and a repeated close sound the click
    // too.
    shell::PlayCommonClick();
    Finish(m_onClose);
}

void BuyGemsPopup::PurchaseDone() { Finish(m_onPurchase); }

void BuyGemsPopup::Finish(const Action& action) {
    // One ending: the second close (a back key after the button) runs nothing.
    if (m_finished || !m_open) return;
    // Both flags change before the action runs, so an action that closes the popup again finds it
    // already ended.
    m_finished = true;
    m_open = false;
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) back->RemoveBackAction();
    // The action may destroy whatever holds it; a copy runs.
    const Action run = action;
    GetEngine().Destroy(&GetGameObject());
    if (run) run();
}

}  // namespace economy
