/*
 * Builds the energy refill popup in code, fills it with the price and the lives on offer, and
 * takes it down again. Build makes the object tree and hands the component references to the parts
 * it later changes; OpenPopup writes the texts through them, registers the back key and activates
 * the root. The close button and the back key both end in ClosePopup, which acts once and destroys
 * the root. Listeners hold a Ref instead of a raw pointer, so one that fires after the popup is
 * gone does nothing.
 */
#include "economy/RefillEnergyPopup.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileResolver.h"
#include "data/PropsData.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/ClickSound.h"
#include "shell/SceneTable.h"

namespace economy {
namespace {

constexpr engine::Color k_shade{0.f, 0.f, 0.f, 0.72f};
constexpr engine::Color k_panelColor{0.15f, 0.17f, 0.27f, 1.f};
constexpr engine::Color k_closeColor{0.78f, 0.26f, 0.24f, 1.f};

engine::GameObject& Child(engine::GameObject& parent, const char* name, engine::Vector2 position,
                          engine::Vector2 size) {
    engine::GameObject& child = parent.CreateChild(name);
    child.UiRect().anchoredPosition = position;
    child.SetUiRectSize(size);
    return child;
}

// The label is no raycast target, so a text lying over a button does not take the press meant for
// it.
engine::Label& AddLabel(engine::GameObject& object, float fontSize) {
    engine::Label& label = object.AddComponent<engine::Label>();
    label.SetFontSize(fontSize);
    label.SetAlignment(engine::TextAlignment::Center);
    label.SetWordWrapping(false);
    label.SetRaycastTarget(false);
    return label;
}

// Each icon gets the same 64 x 64 sprite rect, whatever the size of its object. It ignores
// raycasts for the same reason as the labels: GemIcon lies on top of BTN_Refill.
engine::Image& AddIcon(engine::GameObject& object, const char* sprite) {
    engine::Image& image = object.AddComponent<engine::Image>();
    image.SetSprite(std::make_shared<engine::Sprite>(sprite, nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f}));
    image.SetRaycastTarget(false);
    return image;
}

// With a null text no "Text" child is made and fontSize goes unused; the refill button uses this
// because it carries its own icon and price label instead.
engine::Button& AddButton(engine::GameObject& object, engine::Color color, const char* text, float fontSize) {
    object.AddComponent<engine::Image>().SetColor(color);
    engine::Button& button = object.AddComponent<engine::Button>();
    if (text != nullptr) {
        engine::GameObject& label = object.CreateChild("Text");
        shell::SceneTable::Stretch(label);
        AddLabel(label, fontSize).SetText(text);
    }
    return button;
}

}  // namespace

RefillEnergyPopup& RefillEnergyPopup::Build(engine::GameObject& parent) {
    engine::GameObject& root = parent.CreateChild("RefillEnergyPopup");
    shell::SceneTable::Stretch(root);
    // Above the screen and its bars wherever they sit, below the loading screen.
    engine::Canvas& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(k_sortingOrder);
    root.AddComponent<engine::GraphicRaycaster>();
    // The shade takes the touches meant for the screen below.
    root.AddComponent<engine::Image>().SetColor(k_shade);

    engine::GameObject& panel = Child(root, "Panel", {0.f, 0.f}, {820.f, 720.f});
    panel.AddComponent<engine::Image>().SetColor(k_panelColor);
    AddIcon(Child(panel, "EnergyIcon", {0.f, 150.f}, {220.f, 220.f}), "IMG_Energy");
    engine::Label& energy = AddLabel(Child(panel, "EnergyToGive", {0.f, -30.f}, {420.f, 100.f}), 72.f);

    engine::GameObject& buyObject = Child(panel, "BTN_Refill", {0.f, -210.f}, {440.f, 140.f});
    engine::Button& buy = AddButton(buyObject, shell::SceneTable::k_buttonColor, nullptr, 0.f);
    // Buying comes with the shop; the price is shown meanwhile.
    buy.SetInteractable(false);
    AddIcon(Child(buyObject, "GemIcon", {-120.f, 0.f}, {90.f, 90.f}), "IMG_Gems");
    engine::Label& cost = AddLabel(Child(buyObject, "GemsCost", {50.f, 0.f}, {220.f, 100.f}), 64.f);

    // With centred anchors the button's outer edges lie at 340 + 55 = 395 and 290 + 55 = 345,
    // which is 15 units inside the panel's half size of 410 x 360.
    engine::GameObject& closeObject = Child(panel, "BTN_Close", {340.f, 290.f}, {110.f, 110.f});
    engine::Button& close = AddButton(closeObject, k_closeColor, "X", 64.f);

    RefillEnergyPopup& popup = root.AddComponent<RefillEnergyPopup>();
    popup.m_gemsCost = cost;
    popup.m_energyToGive = energy;
    popup.m_parent = root;
    popup.m_buyButton = buy;
    popup.m_closeButton = close;
    // Awake ran before the references were set.
    popup.WireClose();
    return popup;
}

// The member-wise copy still refers to the source's label and buttons until RemapReferences runs.
// The callback and both flags are reset so that a copy starts unopened; a copied m_closed of true
// would make its ClosePopup return at once.
std::unique_ptr<engine::Component> RefillEnergyPopup::Clone() const {
    auto copy = std::make_unique<RefillEnergyPopup>(*this);
    copy->m_onBuy = {};
    copy->m_open = false;
    copy->m_closed = false;
    return copy;
}

// References to objects within the copied subtree move to their copies, others stay as they were.
// A reference left out here would keep pointing at the source popup, so the copy would change the
// wrong label or button.
void RefillEnergyPopup::RemapReferences(const engine::CloneMap& map) {
    m_gemsCost = map.Remap(m_gemsCost);
    m_energyToGive = map.Remap(m_energyToGive);
    m_parent = map.Remap(m_parent);
    m_buyButton = map.Remap(m_buyButton);
    m_closeButton = map.Remap(m_closeButton);
}

void RefillEnergyPopup::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_parent);
}

// Serves copies, whose close button reference is already set when they awake. For a popup made by
// Build the reference is still empty here and WireClose returns without effect.
void RefillEnergyPopup::Awake() { WireClose(); }

// Can run more than once on the same popup: clearing the listeners first keeps one press from
// closing twice, but it also drops listeners added to this button elsewhere.
void RefillEnergyPopup::WireClose() {
    engine::Button* close = m_closeButton.Get();
    if (close == nullptr) return;
    const engine::Ref<RefillEnergyPopup> self(*this);
    close->OnClick().RemoveAllListeners();
    close->OnClick().AddListener([self] {
        if (RefillEnergyPopup* popup = self.Get()) popup->ClosePopup();
    });
}

// Needs the game tables loaded, since Tables() is dereferenced directly. The texts are set before
// the root is activated, so the popup does not appear with old values.
void RefillEnergyPopup::OpenPopup(OnBuy onBuy) {
    const data::GameParameters& gameplay = data::PropsData::Instance().Tables()->Gameplay;
    // A missing key gives a price of 0 instead of failing.
    const int cost = gameplay.Has("k_RefillEnergyGemsCost") ? gameplay.GetInt("k_RefillEnergyGemsCost") : 0;
    if (engine::Label* label = m_gemsCost.Get()) label->SetText(std::to_string(cost));
    int lives = 0;
    if (const auto profile = data::PlayerProgressController::Instance().ProfileData()) {
        // Failing to work out the lives must not keep the popup from opening: without a profile,
        // or after an exception, lives stays 0 and the label reads "x0"; a maximum of 5 reads
        // "x5".
        try {
            lives = data::ProfileResolver::Instance().MaxLives(*profile);
        } catch (const std::exception& error) {
            logging::Logger::Instance().Error(std::string("RefillEnergyPopup: no maximum lives: ") + error.what());
        }
    }
    if (engine::Label* label = m_energyToGive.Get()) label->SetText("x" + std::to_string(lives));
    shell::AnalyticsHooks::Action(GetEngine(), "popup.energy.open", "button.prefightpopup.play", "auto");
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) {
        const engine::Ref<RefillEnergyPopup> self(*this);
        back->StoreBackAction([self] {
            if (RefillEnergyPopup* popup = self.Get()) popup->ClosePopup();
        });
    }
    m_onBuy = std::move(onBuy);
    m_open = true;
    GetGameObject().SetActive(true);
}

void RefillEnergyPopup::ClosePopup() {
    if (m_closed) return;
    // Set before anything else, so that a second call, say the back key after the button, neither
    // clicks again nor removes a back action that belongs to another screen.
    m_closed = true;
    m_open = false;
    shell::PlayCommonClick();
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) back->RemoveBackAction();
    // Comes last because it destroys the object this component sits on.
    GetEngine().Destroy(&GetGameObject());
}

}  // namespace economy
