/*
 * Offers a defeated player the chance to go on for gems and carries out the choice. ShowPopup
 * looks up the price and stores two callbacks; giving up runs the first and closes. Continuing
 * compares the player's gems with the price, then either opens a gem top-up for the difference or
 * sends the "Continue" command, whose successful completion runs the second callback and closes.
 * m_paying is set from just before the command until its completion or refusal, and keeps a second
 * payment from starting. The root's active flag means the popup is open, while the body can be
 * hidden separately behind the top-up.
 */
#include "battle/view/ContinuePopup.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include "backend/CommandManager.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "data/ProfileResolverResponse.h"
#include "economy/BuyGemsPopup.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"
#include "shell/AnalyticsHooks.h"
#include "shell/ClickSound.h"
#include "shell/SceneTable.h"
#include "shell/SoundsDictionary.h"
#include "shell/TopBarManager.h"
#include "shell/UiParts.h"

namespace battle {
namespace {

// Names the continue button as the trigger both in the analytics actions and in the top-up it
// opens.
constexpr const char* k_continueTrigger = "button.continue";

logging::Logger& Log() { return logging::Logger::Instance(); }

// May be null; ShowPopup and Continue both handle that case.
std::shared_ptr<data::ProfileData> Profile() { return data::PlayerProgressController::Instance().ProfileData(); }

}  // namespace

ContinuePopup& ContinuePopup::Build(engine::GameObject& canvas, shell::TopBarManager* topBar) {
    engine::GameObject& root = shell::UiParts::Overlay(canvas, "ContinuePopup", k_sortingOrder, {0.f, 0.f, 0.f, 0.7f});

    engine::GameObject& body = shell::UiParts::Child(root, "Body", {}, {860.f, 900.f});
    body.AddComponent<engine::Image>().SetColor({0.16f, 0.14f, 0.3f, 1.f});
    shell::UiParts::AddLabel(shell::UiParts::Child(body, "TXT_Title", {0.f, 330.f}, {760.f, 110.f}),
                             "#continue_title", 64.f);
    shell::UiParts::AddLabel(shell::UiParts::Child(body, "TXT_Body", {0.f, 190.f}, {760.f, 90.f}),
                             "#continue_body", 44.f);
    engine::GameObject& price = shell::UiParts::Child(body, "Price", {0.f, 30.f}, {420.f, 140.f});
    engine::Image& gem = shell::UiParts::Child(price, "IMG_Gems", {-120.f, 0.f}, {110.f, 110.f})
                             .AddComponent<engine::Image>();
    gem.SetSprite(std::make_shared<engine::Sprite>("IMG_Gems", nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f}));
    gem.SetRaycastTarget(false);
    engine::Label& gems =
        shell::UiParts::AddLabel(shell::UiParts::Child(price, "TXT_GemsToContinue", {60.f, 0.f}, {240.f, 120.f}), "",
                                 80.f);
    engine::Button& proceed = shell::UiParts::AddTextButton(body, "BTN_Continue", {0.f, -150.f}, {560.f, 150.f},
                                                            {0.2f, 0.62f, 0.3f, 1.f}, "#continue_button", 56.f);
    engine::Button& giveUp = shell::UiParts::AddTextButton(body, "BTN_GiveUp", {0.f, -330.f}, {440.f, 120.f},
                                                           {0.45f, 0.45f, 0.52f, 1.f}, "#continue_giveup", 56.f);

    // Stays inactive as a template: OpenGemTopUp instantiates a copy of it for each top-up.
    economy::BuyGemsPopup& topUp = economy::BuyGemsPopup::Build(root);
    topUp.GetGameObject().SetActive(false);

    ContinuePopup& popup = root.AddComponent<ContinuePopup>();
    popup.m_gemsToContinue = gems;
    popup.m_buyGemsPopup = topUp.GetGameObject();
    popup.m_parent = body;
    popup.m_continueButton = proceed;
    popup.m_surrendButton = giveUp;
    // Without a top bar the reference stays empty, and the later refreshes and gem deductions are
    // skipped.
    if (topBar != nullptr) popup.m_topBar = *topBar;
    // Must follow the assignments above, since WireButtons finds the buttons through those
    // references.
    popup.WireButtons();
    root.SetActive(false);
    return popup;
}

// The copy starts without callbacks and with no payment under way. A copied m_paying would block
// its Continue for good, because the pending completion refers to the original popup.
std::unique_ptr<engine::Component> ContinuePopup::Clone() const {
    auto copy = std::make_unique<ContinuePopup>(*this);
    copy->m_onSurrend = {};
    copy->m_onContinue = {};
    copy->m_paying = false;
    return copy;
}

void ContinuePopup::RemapReferences(const engine::CloneMap& map) {
    m_gemsToContinue = map.Remap(m_gemsToContinue);
    m_buyGemsPopup = map.Remap(m_buyGemsPopup);
    m_parent = map.Remap(m_parent);
    m_continueButton = map.Remap(m_continueButton);
    m_surrendButton = map.Remap(m_surrendButton);
    m_topBar = map.Remap(m_topBar);
}

void ContinuePopup::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_buyGemsPopup);
    fields.Reference(m_parent);
}

// Wires this instance's buttons to itself; after Build this is a repeat, which WireButtons allows.
void ContinuePopup::Awake() { WireButtons(); }

// Clears the listeners first, so repeated calls leave one handler per button and a tap never runs
// twice. Listeners added to these buttons elsewhere are dropped as well. The handlers hold a Ref,
// so a tap after the popup is gone does nothing.
void ContinuePopup::WireButtons() {
    const engine::Ref<ContinuePopup> self(*this);
    if (engine::Button* proceed = m_continueButton.Get()) {
        proceed->OnClick().RemoveAllListeners();
        proceed->OnClick().AddListener([self] {
            if (ContinuePopup* popup = self.Get()) popup->Continue();
        });
    }
    if (engine::Button* giveUp = m_surrendButton.Get()) {
        giveUp->OnClick().RemoveAllListeners();
        giveUp->OnClick().AddListener([self] {
            if (ContinuePopup* popup = self.Get()) popup->Surrend();
        });
    }
}

// Still true while ShowBody has hidden the body for a top-up, as only the root's flag counts.
bool ContinuePopup::IsOpen() const { return GetGameObject().ActiveSelf(); }

void ContinuePopup::ShowBody(bool show) {
    if (engine::GameObject* body = m_parent.Get()) body->SetActive(show);
}

void ContinuePopup::SetContinueEnabled(bool enabled) {
    if (engine::Button* proceed = m_continueButton.Get()) proceed->SetInteractable(enabled);
}

void ContinuePopup::ShowPopup(Action OnSurrend, Action OnContinue) {
    GetGameObject().SetActive(true);
    ShowBody(true);
    shell::AnalyticsHooks::Action(GetEngine(), "popup.continue.open", "match.defeated", "auto");
    std::int64_t price = 0;
    if (const std::shared_ptr<data::ProfileData> profile = Profile()) {
        // When the lookup throws, or there is no profile, the price stays 0 and the popup still
        // opens.
        try {
            price = data::ProfileResolver::Instance().GetGemsToContinue(*profile);
        } catch (const std::exception& error) {
            Log().Error(std::string("ContinuePopup: no price to continue: ") + error.what());
        }
    }
    // A price beyond the gem counter is shown as its largest value; the rule refuses it.
    m_gems = static_cast<std::int32_t>(std::clamp<std::int64_t>(price, 0, std::numeric_limits<std::int32_t>::max()));
    if (shell::TopBarManager* bar = m_topBar.Get()) bar->RefreshData();
    if (engine::Label* label = m_gemsToContinue.Get()) label->SetText(std::to_string(m_gems));
    // Each showing replaces the callbacks of the one before.
    m_onSurrend = std::move(OnSurrend);
    m_onContinue = std::move(OnContinue);
    // If a payment from an earlier showing is still under way, the button stays disabled until
    // OnContinueCompleted enables it.
    if (!m_paying) SetContinueEnabled(true);
}

void ContinuePopup::Surrend() {
    shell::PlayCommonClick();
    shell::AnalyticsHooks::Action(GetEngine(), "popup.continue.giveup", "button.giveup", "user");
    // Runs a copy, so the function stays alive even if the callback replaces m_onSurrend. The
    // popup closes only afterwards, so the callback still finds it open.
    const Action surrender = m_onSurrend;
    if (surrender) surrender();
    ClosePopup();
}

void ContinuePopup::ClosePopup() { GetGameObject().SetActive(false); }

void ContinuePopup::Continue() {
    if (m_paying) return;
    shell::PlayEffectSound(shell::SoundsDictionary::BUY_BUTTON);
    const std::shared_ptr<data::ProfileData> profile = Profile();
    // A missing profile counts as 0 gems, which leads to the top-up whenever the price is above 0.
    const std::int32_t gems = profile ? profile->Gems : 0;
    // With a price of 50 and 30 gems, the top-up is asked for the missing 20; with exactly 50 the
    // payment goes ahead.
    if (gems < m_gems) {
        shell::AnalyticsHooks::Action(GetEngine(), "popup.continue.showbuygems", k_continueTrigger, "user");
        OpenGemTopUp(m_gems - gems);
        return;
    }
    shell::AnalyticsHooks::Action(GetEngine(), "popup.continue.succeed", k_continueTrigger, "user");
    backend::CommandManager* commands = backend::CommandManager::Instance();
    // Checked before m_paying is set and the bar is changed, so there is nothing to undo here.
    if (commands == nullptr) {
        Log().Error("ContinuePopup: no command queue to continue through");
        return;
    }
    // Set before the command is sent: OnContinueCompleted ignores a completion that finds no
    // payment under way, even one arriving during the call itself.
    m_paying = true;
    SetContinueEnabled(false);
    // The bar shows the price taken off without waiting for the command's completion; a refusal
    // puts the figure right below.
    if (shell::TopBarManager* bar = m_topBar.Get()) bar->SubstractGems(m_gems);
    bool refused = false;
    try {
        const engine::Ref<ContinuePopup> self(*this);
        const data::ProfileResolverResponse answer = commands->ProfileCommand(
            "Continue", std::string(), std::string_view{},
            [self](bool error, std::string, std::int64_t) {
                if (ContinuePopup* popup = self.Get()) popup->OnContinueCompleted(error);
            },
            backend::CommandCaller(*this));
        // A KO answer and an exception end in the same refusal path; any other result leaves the
        // payment open until the completion arrives.
        refused = answer.result == data::ProfileResolverResult::KO;
    } catch (const std::exception& error) {
        Log().Error(std::string("ContinuePopup: Continue: ") + error.what());
        refused = true;
    }
    if (refused) {
        // The rule took nothing: no continue, and the bar shows the gems again.
        Log().Error("ContinuePopup: the Continue rule refused; the match stays lost");
        // With the flag cleared, a completion that still arrives for this command is ignored, so a
        // refused payment cannot resume the match.
        m_paying = false;
        SetContinueEnabled(true);
        if (shell::TopBarManager* bar = m_topBar.Get()) bar->RefreshData();
    }
}

void ContinuePopup::OnContinueCompleted(bool error) {
    // Lets a payment be completed only once; a repeated or late completion stops here.
    if (!m_paying) return;
    m_paying = false;
    SetContinueEnabled(true);
    // The button is enabled again by now, so the player can retry or give up.
    if (error) {
        Log().Warning("ContinuePopup: the Continue command failed; the popup stays");
        return;
    }
    // Copied for the same reason as in Surrend, and run before the popup closes.
    const Action resume = m_onContinue;
    if (resume) resume();
    ClosePopup();
}

// `missing` is the gap between price and gems, above 0 at its only call in Continue.
void ContinuePopup::OpenGemTopUp(std::int32_t missing) {
    const engine::GameObject* source = m_buyGemsPopup.Get();
    if (source == nullptr) return;
    engine::GameObject* copy = GetEngine().Instantiate(*source, &GetGameObject());
    auto* topUp = copy != nullptr ? copy->GetComponent<economy::BuyGemsPopup>() : nullptr;
    // Leaves before the body is hidden, so the player keeps a usable popup when the top-up cannot
    // be shown.
    if (topUp == nullptr) {
        Log().Error("ContinuePopup: the gem top-up template has no popup");
        return;
    }
    // As the last sibling the copy is drawn over the popup's other children.
    copy->SetAsLastSibling();
    ShowBody(false);
    const engine::Ref<ContinuePopup> self(*this);
    // Both callbacks bring the body back, and the second also reports an analytics action. Neither
    // pays: the player has to tap continue again, which reads the gems afresh.
    topUp->ShowPopup(
        missing, k_continueTrigger,
        [self] {
            if (ContinuePopup* popup = self.Get()) popup->ShowBody(true);
        },
        [self] {
            if (ContinuePopup* popup = self.Get()) {
                shell::AnalyticsHooks::Action(popup->GetEngine(), "popup.continue.buygems", "button.buygems", "user");
                popup->ShowBody(true);
            }
        });
}

}  // namespace battle
