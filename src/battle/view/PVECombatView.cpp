/*
 * Builds and runs a text banner across the middle of the screen. Build creates the object tree
 * with the band hidden; SetText then fills the label, shows the band, waits and hides it again.
 * The display time is read once and cached, and callers can ask for it to wait alongside the
 * banner.
 */
#include "battle/view/PVECombatView.h"

#include <utility>

#include "battle/view/BattleViewValues.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "logging/Logger.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace battle {

PVECombatView& PVECombatView::Build(engine::Engine& engine, engine::GameObject* parent) {
    engine::GameObject& root =
        parent != nullptr ? parent->CreateChild("PVECombatView") : engine.CreateObject("PVECombatView");
    // A banner only shows: it must not take the touches meant for the board.
    shell::SceneTable::AddCanvas(root).SetSortingOrder(k_sortingOrder);
    shell::SceneTable::Stretch(root);
    auto& view = root.AddComponent<PVECombatView>();

    engine::GameObject& band = root.CreateChild("CNT_Banner");
    // The anchors span the full width at half height, so the zero x in sizeDelta adds nothing to
    // the width and y alone gives the band its height.
    band.UiRect().anchorMin = {0.f, 0.5f};
    band.UiRect().anchorMax = {1.f, 0.5f};
    band.UiRect().sizeDelta = {0.f, k_bannerHeight};
    shell::PopupLayout::AddImage(band, "", {0.f, 0.f, 0.f, 0.55f});
    engine::GameObject& text = band.CreateChild("TXT_Round");
    shell::SceneTable::Stretch(text);
    engine::Label& label = shell::PopupLayout::AddLabel(text, "", k_fontSize);
    label.SetWordWrapping(false);
    label.SetColor({1.f, 0.86f, 0.35f, 1.f});
    auto material = std::make_shared<engine::Material>("RoundBanner");
    material->SetColor("_OutlineColor", {0.1f, 0.06f, 0.02f, 1.f});
    material->SetFloat("_OutlineWidth", 0.2f);
    label.SetFontMaterial(std::move(material));
    // Only the band is switched off; the root that carries the view stays active, so coroutines
    // can be started on the view while no banner shows.
    band.SetActive(false);

    view.m_roundText = label;
    view.m_banner = band;
    return view;
}

// Stopping this routine during its wait skips the hiding at the end, so a replacement text takes
// over a band that is still visible.
engine::Routine PVECombatView::SetText(std::string text) {
    const float seconds = WaitForSeconds();
    if (!m_roundText) {
        logging::Logger::Instance().Warning("PVECombatView: no banner label to show \"" + text + "\"");
        // Waits the full time even without a label, so code awaiting the routine sees the same
        // duration.
        co_await engine::WaitForSeconds{seconds};
        co_return;
    }
    // The text is set before the band is shown, so the previous banner's words do not appear
    // first.
    m_roundText->SetText(std::move(text));
    if (engine::GameObject* shown = Shown()) shown->SetActive(true);
    co_await engine::WaitForSeconds{seconds};
    if (engine::GameObject* shown = Shown()) shown->SetActive(false);
}

float PVECombatView::WaitForSeconds() {
    // Filled on first use, so it works whether or not Start has run; later calls return the same
    // value, which keeps SetText and its callers on equal waits.
    if (!waitForSeconds) waitForSeconds = GameplayValue("PVECombatView", "k_showRoundsTextDuration", 0.f);
    return *waitForSeconds;
}

// Called for its side effect of filling the cache; the result is not needed here.
void PVECombatView::Start() { WaitForSeconds(); }

// Prefers the whole band; without one, the label's own object is shown and hidden instead. Null
// when neither is set, which SetText checks for.
engine::GameObject* PVECombatView::Shown() const {
    if (m_banner) return m_banner.Get();
    return m_roundText ? &m_roundText->GetGameObject() : nullptr;
}

void PVECombatView::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_roundText);
    fields.Reference(m_banner);
}

}  // namespace battle
