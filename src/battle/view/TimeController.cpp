/*
 * Runs the turn countdown of a match between players and draws it as a bar that shrinks toward its
 * left edge. Build or Awake leads to SetUp, which reads the seconds per turn and fills TimeLeft;
 * Update then lowers TimeLeft, redraws the bar through ShowFraction and raises OnTimeOut when the
 * time is used up. A debugger button for the web socket can hang from the bar, wired for staff
 * accounts only, with its connection looked up through m_channel.
 */
#include "battle/view/TimeController.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "backend/LoginIdentities.h"
#include "backend/StaffAccounts.h"
#include "backend/WebSocketWrapper.h"
#include "data/GameTables.h"
#include "data/PropsData.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Mask.h"
#include "logging/Logger.h"
#include "platform/WebSocketConnection.h"
#include "shell/UiParts.h"

namespace battle {
namespace {

// The bar's left edge stays put while the mask narrows.
void PinLeft(engine::GameObject& object) {
    object.UiRect().pivot = {0.f, 0.5f};
    // With the pivot on the left edge, half a bar's width to the left puts that edge where the
    // centred bar begins.
    object.UiRect().anchoredPosition = {-TimeController::k_barWidth / 2.f, 0.f};
}

}  // namespace

TimeController& TimeController::Build(engine::GameObject& canvas, PvpChannelSource channel) {
    engine::GameObject& bar =
        shell::UiParts::Child(canvas, "TimerBar", {0.f, 800.f}, {k_barWidth, k_barHeight});
    // The base bar must stay the first child: SetUp falls back to child 0 when m_baseBar is not
    // set.
    engine::GameObject& base = shell::UiParts::Child(bar, "IMG_BaseBar", {}, {k_barWidth, k_barHeight});
    engine::Image& baseImage = base.AddComponent<engine::Image>();
    baseImage.SetColor({0.12f, 0.12f, 0.18f, 1.f});
    baseImage.SetRaycastTarget(false);
    engine::GameObject& mask = shell::UiParts::Child(bar, "Mask", {}, {k_barWidth, k_barHeight});
    PinLeft(mask);
    mask.AddComponent<engine::Image>().SetRaycastTarget(false);
    // The mask's image only gives the cut-out its shape and is not drawn itself.
    mask.AddComponent<engine::Mask>().SetShowMaskGraphic(false);
    // Hung from the mask's left edge, so the narrowed mask shows the bar's left part.
    engine::GameObject& progress = shell::UiParts::Child(mask, "IMG_ProgressBar", {}, {k_barWidth, k_barHeight});
    progress.UiRect().anchorMin = {0.f, 0.5f};
    progress.UiRect().anchorMax = {0.f, 0.5f};
    progress.UiRect().pivot = {0.f, 0.5f};
    engine::Image& progressImage = progress.AddComponent<engine::Image>();
    progressImage.SetColor({0.95f, 0.75f, 0.2f, 1.f});
    progressImage.SetRaycastTarget(false);

    TimeController& timer = progress.AddComponent<TimeController>();
    timer.m_timerGO = bar;
    timer.m_timerMask = mask;
    timer.m_progressBar = progressImage;
    timer.m_baseBar = baseImage;
    timer.m_channel = std::move(channel);
#if KARVO_DEVTOOLS
    engine::GameObject& button = shell::UiParts::Child(bar, "BTN_WebSocketDebugger", {0.f, -70.f}, {600.f, 70.f});
    button.AddComponent<engine::Image>().SetColor({0.25f, 0.25f, 0.35f, 0.9f});
    button.AddComponent<engine::Button>();
    shell::UiParts::AddLabel(shell::UiParts::Child(button, "TXT_Status", {}, {580.f, 60.f}), "", 32.f);
    timer.m_webSocketDebuggerBtn = button;
    WebSocketDebugger& debugger = WebSocketDebugger::Build(canvas);
    timer.m_webSocketDebugger = debugger;
    timer.m_webSocketDebuggerPopup = debugger.GetGameObject();
#endif
    // The references are assigned after AddComponent, so a SetUp run by Awake before that finds no
    // m_timerGO and returns without marking itself done. This call then does the work.
    timer.SetUp();
    // Hidden until EnableTimer(true).
    bar.SetActive(false);
    return timer;
}

// Written out because m_setUp and OnTimeOut are left out on purpose of the list: the copy runs its
// own SetUp and starts without the original's listeners. A new member must be added here by hand
// or copies lose its value.
TimeController::TimeController(const TimeController& other)
    : shell::BaseComponent(other), m_timerGO(other.m_timerGO), m_timerMask(other.m_timerMask),
      m_progressBar(other.m_progressBar), m_baseBar(other.m_baseBar),
      m_webSocketDebuggerBtn(other.m_webSocketDebuggerBtn), m_webSocketDebugger(other.m_webSocketDebugger),
      m_webSocketDebuggerPopup(other.m_webSocketDebuggerPopup), m_websocketStatusText(other.m_websocketStatusText),
      m_channel(other.m_channel), TimeLeft(other.TimeLeft), m_maxTimer(other.m_maxTimer), m_stop(other.m_stop),
      m_forceStop(other.m_forceStop) {}

std::unique_ptr<engine::Component> TimeController::Clone() const { return std::make_unique<TimeController>(*this); }

// Without this pass a copy would go on moving the original's mask and bar.
void TimeController::RemapReferences(const engine::CloneMap& map) {
    m_timerGO = map.Remap(m_timerGO);
    m_timerMask = map.Remap(m_timerMask);
    m_progressBar = map.Remap(m_progressBar);
    m_baseBar = map.Remap(m_baseBar);
    m_webSocketDebuggerBtn = map.Remap(m_webSocketDebuggerBtn);
    m_webSocketDebugger = map.Remap(m_webSocketDebugger);
    m_webSocketDebuggerPopup = map.Remap(m_webSocketDebuggerPopup);
    m_websocketStatusText = map.Remap(m_websocketStatusText);
}

void TimeController::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_timerGO);
    fields.Reference(m_timerMask);
    fields.Reference(m_progressBar);
    fields.Reference(m_baseBar);
    fields.Reference(m_webSocketDebuggerBtn);
    fields.Reference(m_webSocketDebugger);
    fields.Reference(m_webSocketDebuggerPopup);
    fields.Reference(m_websocketStatusText);
}

void TimeController::Awake() { SetUp(); }

void TimeController::SetUp() {
    // Both Build and Awake come here; the flag keeps the button from getting its listener twice.
    if (m_setUp || !m_timerGO) return;
    m_setUp = true;
    try {
        // If the table can't be read, the error is logged and m_maxTimer keeps the value it had,
        // so the timer still gets a length.
        m_maxTimer = data::PropsData::Instance().Tables()->Gameplay.GetFloat("k_pvpSecondsPerTurn");
    } catch (const std::exception& error) {
        logging::Logger::Instance().Error(std::string("TimeController: no seconds per turn: ") + error.what());
    }
    TimeLeft = m_maxTimer;
    if (!m_progressBar) m_progressBar = GetGameObject().GetComponent<engine::Image>();
    if (!m_baseBar && m_timerGO->ChildCount() > 0) m_baseBar = m_timerGO->Child(0)->GetComponent<engine::Image>();

    engine::GameObject* button = m_webSocketDebuggerBtn.Get();
    // Everything below serves the debugger button; without one the timer is already complete.
    if (button == nullptr) return;
    if (!m_websocketStatusText) m_websocketStatusText = button->GetComponentInChildren<engine::Label>(true);
    const bool staff = backend::StaffAccounts::EmailIdentityIsStaff(
        backend::LoginIdentities::identities, backend::StaffAccounts::Of(GetEngine()).domains);
    button->SetActive(staff);
    // For other accounts the button stays hidden, and neither its click nor the debugger is
    // connected.
    if (!staff) return;
    if (engine::Button* press = button->GetComponent<engine::Button>()) {
        press->OnClick().AddListener([self = engine::Ref<TimeController>(*this)] {
            if (TimeController* timer = self.Get()) {
                if (engine::GameObject* popup = timer->m_webSocketDebuggerPopup.Get()) popup->SetActive(true);
            }
        });
    }
    if (WebSocketDebugger* debugger = m_webSocketDebugger.Get()) {
        // The debugger gets a function, not a channel, so it asks for the present connection each
        // time and gets null once the timer is gone.
        debugger->Init([self = engine::Ref<TimeController>(*this)]() -> backend::WebSocketWrapper* {
            TimeController* timer = self.Get();
            return timer != nullptr && timer->m_channel ? timer->m_channel() : nullptr;
        });
    }
}

// Only the bar's visibility changes; TimeLeft is neither refilled nor cleared.
void TimeController::EnableTimer(bool pEnable) {
    if (engine::GameObject* bar = m_timerGO.Get()) bar->SetActive(pEnable);
}

void TimeController::PauseTimer(bool pForce) {
    m_stop = true;
    m_forceStop = pForce;
}

// Ends a forced pause too. The countdown goes on from the TimeLeft it had, not from a full turn.
void TimeController::RunTimer() {
    m_stop = false;
    m_forceStop = false;
}

void TimeController::Update() {
    // After a timeout this returns at once, so OnTimeOut is raised once and not again until
    // TimeLeft is set above 0. It also keeps a maximum of 0 from reaching the division below, as
    // SetUp then leaves TimeLeft at 0.
    if (TimeLeft <= 0.f) return;
    if (engine::Label* status = m_websocketStatusText.Get()) {
        // The channel may be missing or change between frames, so it is fetched each time; none
        // reads as Closed.
        backend::WebSocketWrapper* channel = m_channel ? m_channel() : nullptr;
        const platform::WebSocketState state = channel != nullptr ? channel->State() : platform::WebSocketState::Closed;
        status->SetText("WebSocket status: " + std::string(platform::WebSocketStateName(state)));
    }
    // A forced pause freezes TimeLeft, while the status text and the bar are still refreshed.
    if (!m_forceStop) TimeLeft -= GetEngine().Clock().DeltaTime();
    if (TimeLeft <= 0.f) {
        // The bar is closed before the listeners run, so one that refills TimeLeft does not have
        // its change drawn over.
        ShowFraction(0.f);
        OnTimeOut.Invoke();
        return;
    }
    // With 30 seconds per turn, 15 left gives 0.49 and a full turn 0.99. The cap matters when
    // TimeLeft is above the maximum: 33 would give 1.09 and is drawn as 1.
    ShowFraction(std::min(TimeLeft / m_maxTimer - 0.01f, 1.f));
}

void TimeController::ShowFraction(float fraction) {
    engine::GameObject* mask = m_timerMask.Get();
    if (mask == nullptr) return;
    // Below 1 % the mask closes: nothing of the bar shows, and its counter-scale stays finite.
    const float shown = std::max(fraction, 0.f);
    const engine::Vector3 scale = mask->LocalScale();
    mask->SetLocalScale({shown, scale.y, scale.z});
    // The bar keeps its full width inside the narrowed mask.
    if (engine::Image* bar = m_progressBar.Get(); bar != nullptr && shown > 0.f) {
        const engine::Vector3 barScale = bar->GetGameObject().LocalScale();
        // The bar is a child of the mask, so the scales multiply: a mask at 0.5 needs a bar at 2
        // to keep the width at 1. At 0 the bar keeps its last scale, which the closed mask hides.
        bar->GetGameObject().SetLocalScale({1.f / shown, barScale.y, barScale.z});
    }
}

}  // namespace battle
