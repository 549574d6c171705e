#pragma once

#include <memory>

#include "battle/view/WebSocketDebugger.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace battle {

// The PvP turn timer bar. It sits on the moving bar inside the whole bar object, so
// hiding the bar (EnableTimer(false)) stops the count; in PvE the bar is never shown.
// While shown it counts the turn's seconds down every frame of game time, shrinks the
// bar's mask to the time left and raises OnTimeOut once when the time is up. A pause
// only makes IsRunning false; a forced pause also freezes the count.
//
// A developer build also carries the staff-only button that opens the socket debugger
// and shows the channel's state; it stays hidden unless the account's e-mail identity
// is of a staff mail domain.
class TimeController : public shell::BaseComponent {
public:
    static constexpr float k_defaultSecondsPerTurn = 10.f;
    static constexpr float k_barWidth = 900.f;
    static constexpr float k_barHeight = 44.f;

    // Builds "TimerBar" (hidden) under `canvas` (a child of a 1080 x 1920 reference
    // canvas) near the top edge: the base bar, the mask and the moving bar with this
    // component; in a developer build also the debug button beside it and the debugger
    // window (hidden) over the screen. `channel` gives the run's PvP channel.
    static TimeController& Build(engine::GameObject& canvas, PvpChannelSource channel = {});

    TimeController() = default;
    // A copy (of a template) has the references, the time and the pause, no handlers;
    // it sets itself up again when it wakes.
    TimeController(const TimeController& other);

    engine::Ref<engine::GameObject> m_timerGO;
    engine::Ref<engine::GameObject> m_timerMask;
    engine::Ref<engine::Image> m_progressBar;
    engine::Ref<engine::Image> m_baseBar;
    engine::Ref<engine::GameObject> m_webSocketDebuggerBtn;
    engine::Ref<WebSocketDebugger> m_webSocketDebugger;
    engine::Ref<engine::GameObject> m_webSocketDebuggerPopup;
    engine::Ref<engine::Label> m_websocketStatusText;
    // The run's PvP channel (its state in the debug button, the debugger's messages).
    PvpChannelSource m_channel;

    engine::Event<> OnTimeOut;

    // Seconds left in the turn.
    float TimeLeft = k_defaultSecondsPerTurn;

    void EnableTimer(bool pEnable);
    bool IsRunning() const { return !m_stop; }
    void ResetTimer() { TimeLeft = m_maxTimer; }
    void PauseTimer(bool pForce);
    void RunTimer();
    float MaxTimer() const { return m_maxTimer; }

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Update() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void SetUp();
    void ShowFraction(float fraction);

    float m_maxTimer = k_defaultSecondsPerTurn;
    bool m_stop = true;
    bool m_forceStop = false;
    bool m_setUp = false;
};

}  // namespace battle
