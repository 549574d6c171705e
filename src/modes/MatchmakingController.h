#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class ObjectTemplate;
}  // namespace engine

namespace shell {
class GenericNotificationPopup;
class TopBarManager;
}  // namespace shell

namespace modes {

class AvatarManager;
class LeagueController;
class MatchmakingManager;
struct MatchmakingResponse;

// The PvP lobby of the "Battle" scene: the level gate, the trophies and the players
// in the service, the nickname and avatar (or the avatar panel when one is missing),
// and the search for a rival: join, the waiting panel with its "Rival in {0}"
// countdown, the one-second poll, the channel opened at a found rival and the switch
// to "Game" at "Game Ready". The maintenance popup stands over it while the service
// is off. Main thread only; its timers run on scaled time.
//
// Lost channel: a close of the channel between a found rival and "Game Ready" puts
// the lobby back to its Idle look, whatever its code; the close of a connection a
// new Init replaced is no drop.
class MatchmakingController : public shell::BaseComponent {
public:
    static constexpr std::string_view k_countDownTimer = "countDown";
    static constexpr std::string_view k_checkStatusTimer = "CheckStatus";
    static constexpr std::string_view k_checkStatusOnlyHumansTimer = "CheckStatusOnlyHumans";
    static constexpr std::int32_t k_countDownStart = 10;
    // Seconds: every timer of the lobby first runs after one period.
    static constexpr float k_timerPeriod = 1.f;

    void setProfileData();
    void Join();
    void countDown();
    void StartCheckStatus();
    void CheckStatus();
    void StartCheckStatusOnlyHumans();
    void CheckStatusOnlyHumans();
    void SetWaitingRival(bool enabled);
    void LeaveMatchmaking();
    void StartPVP(const MatchmakingResponse& response);
    void UpdateCurrentPlayers(const std::string& text);
    void PlayPVP(const std::string& message);
    void OnMatchMakingOff();
    void CloseMaintenancePopUp();
    // The locked popup, made from m_genericPopup on first need.
    void ShowLockedPopup();

    bool Started() const { return m_started; }
    // Between a found rival and "Game Ready" (or its cancelling).
    bool WaitingForGame() const { return m_waitingForGame; }

    engine::Ref<engine::Button> m_joinPVPButton;
    engine::Ref<engine::Button> m_joinPVPButtonHumans;
    engine::Ref<engine::Label> m_currentRankTxt;
    engine::Ref<engine::Label> m_currentPlayersTxt;
    engine::Ref<engine::GameObject> m_waitingForRival;
    engine::Ref<engine::Label> m_waitingForRivalTxt;
    engine::Ref<engine::GameObject> m_lockedDescription;
    engine::Ref<shell::GenericNotificationPopup> m_maintenacePopUp;
    engine::Ref<engine::GameObject> comingSoon;
    engine::Ref<engine::GameObject> loaderAnim;
    engine::Ref<shell::TopBarManager> topBarManager;
    engine::Ref<LeagueController> league;
    engine::Ref<engine::GameObject> noLevel4Popup;
    // The template of the locked popup (a GenericNotificationPopup).
    std::shared_ptr<engine::ObjectTemplate> m_genericPopup;
    engine::Ref<engine::Label> nickNameText;
    engine::Ref<engine::Image> profilePic;
    engine::Ref<AvatarManager> avatarManager;
    engine::Ref<engine::Label> friendCode;
    engine::Ref<shell::GenericNotificationPopup> m_pvpLocked;
    // Where the locked popup is made; none: the root of the lobby's hierarchy.
    engine::Ref<engine::GameObject> m_lockedPopupParent;
    std::int32_t countDownTimer = k_countDownStart;

protected:
    void Start() override;
    void OnEnable() override;
    // Removes the lobby's handlers; the references are left as they are.
    void OnDestroy() override;

private:
    // The level gates: the broad staff test or the level of the profile's experience
    // (from the top bar's table walk), and the e-mail staff test or the rules' level.
    bool OpenByLevel() const;
    bool OpenByRulesLevel(bool staff) const;
    bool BroadStaff() const;
    bool EmailStaff() const;
    void StartTimer(std::string_view name, void (MatchmakingController::*tick)());
    void OnChannelClosed(int code, const std::string& reason);

    // The client this lobby subscribed to; null when it never did or is gone.
    MatchmakingManager* Matchmaking() const { return m_matchmaking.lock().get(); }

    std::weak_ptr<MatchmakingManager> m_matchmaking;
    bool m_started = false;
    bool m_waitingForGame = false;
    engine::EventToken m_joinedToken, m_leftToken, m_rivalToken, m_playersToken, m_offToken;
    engine::EventToken m_receivedToken, m_closedToken, m_submitToken;
};

}  // namespace modes
