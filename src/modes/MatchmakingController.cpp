/*
 * Runs the PvP lobby from the level gate to the scene change. Start wires the lobby to the
 * MatchmakingManager's events and the shared channel; Join sends the request, and the join event
 * starts a named poll timer. A poll that finds a rival comes back as StartPVP, which opens the
 * channel, and PlayPVP then acts on the channel's messages. The manager's b_checking says whether
 * a search runs, while m_waitingForGame covers the stretch between opening the channel and the
 * game being ready. Handlers look the lobby up through a Ref on each call.
 */
#include "modes/MatchmakingController.h"

#include <exception>
#include <memory>

#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "backend/LoginIdentities.h"
#include "backend/StaffAccounts.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/rules/PVPClientMessage.h"
#include "battle/rules/PVPMessage.h"
#include "data/CommonData.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileQueries.h"
#include "data/PropsData.h"
#include "data/SpeciesManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "modes/AvatarManager.h"
#include "modes/LeagueController.h"
#include "modes/MatchmakingManager.h"
#include "modes/MatchmakingResponse.h"
#include "shell/ClickSound.h"
#include "shell/GenericNotificationPopup.h"
#include "shell/LoadingType.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/SoundsDictionary.h"
#include "shell/TopBarManager.h"

namespace modes {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

constexpr const char* k_lockedBody = "#pvp_locked_description";
constexpr const char* k_lockedTitle = "#pvp_locked_title";
constexpr const char* k_maintenanceBody = "#pvp_server_maintenance_description";
constexpr const char* k_maintenanceTitle = "#pvp_server_maintenance_title";
constexpr const char* k_ok = "#generic_ok";

std::string RivalIn(std::int32_t seconds) { return "Rival in " + std::to_string(seconds); }

std::shared_ptr<data::ProfileData> Profile() { return data::PlayerProgressController::Instance().ProfileData(); }

// Falls back to 0 when the tables are missing or the key cannot be read. With 0, both gates below
// pass for any level from 0 up, so PvP is then open, not shut.
float UnlockLevel() {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    if (!tables) return 0.f;
    try {
        return tables->Gameplay.GetFloat("k_PVPUnlockedAtLevel");
    } catch (const std::exception& error) {
        Log().Error(std::string("MatchmakingController: ") + error.what());
        return 0.f;
    }
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* live = object.Get()) live->SetActive(active);
}

template <class T>
void SetObjectActive(const engine::Ref<T>& component, bool active) {
    if (T* live = component.Get()) live->GetGameObject().SetActive(active);
}

void SetText(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (engine::Label* live = label.Get()) live->SetText(text);
}

}  // namespace

bool MatchmakingController::BroadStaff() const {
    return backend::StaffAccounts::AnyIdentityIsStaff(backend::LoginIdentities::identities,
                                                      backend::StaffAccounts::Of(GetEngine()).domains);
}

bool MatchmakingController::EmailStaff() const {
    return backend::StaffAccounts::EmailIdentityIsStaff(backend::LoginIdentities::identities,
                                                        backend::StaffAccounts::Of(GetEngine()).domains);
}

// The level from the top bar's walk is raised by one before it meets the threshold. With a
// threshold of 4, a computed 3 passes as 3 + 1 = 4 and a computed 2 fails. A missing profile
// counts as 0 experience. Staff by the broad test pass at whatever level.
bool MatchmakingController::OpenByLevel() const {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    std::int32_t level = 0, levelExp = 0, nextExp = 0;
    shell::TopBarManager::CalculateLevelAndExp(profile ? profile->XP : 0, level, levelExp, nextExp);
    return UnlockLevel() <= static_cast<float>(level + 1) || BroadStaff();
}

// Makes the same comparison from GetPlayerLevel, which needs both the profile and the tables. If
// either is missing or the lookup throws, level stays 0 and is compared as 1. The caller picks the
// staff test: Start passes the e-mail one, OnEnable the broad one.
bool MatchmakingController::OpenByRulesLevel(bool staff) const {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    int level = 0;
    if (profile && tables) {
        try {
            level = data::ProfileQueries::GetPlayerLevel(*profile, *tables);
        } catch (const std::exception& error) {
            Log().Error(std::string("MatchmakingController: ") + error.what());
        }
    }
    return !(UnlockLevel() > static_cast<float>(level + 1)) || staff;
}

void MatchmakingController::Start() {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    // This first gate decides what the player sees; the second one below decides whether the lobby
    // is wired to the manager and the channel. The two read the level by different routes and use
    // different staff tests, so either can fail without the other.
    if (OpenByLevel()) {
        SetActive(comingSoon, false);
        // value_or turns an unset avatar or nickname into an empty one, so a missing profile, an
        // unset field and an empty field all lead to the avatar panel.
        const bool complete = profile && !profile->Avatar.value_or("").empty() && !profile->Nickname.value_or("").empty();
        if (!complete) {
            SetObjectActive(avatarManager, true);
        } else {
            setProfileData();
        }
        if (AvatarManager* panel = avatarManager.Get()) {
            const engine::Ref<MatchmakingController> self(*this);
            m_submitToken = panel->OnSubmit.Add([self] {
                if (MatchmakingController* lobby = self.Get()) lobby->setProfileData();
            });
        }
    } else {
        SetObjectActive(m_joinPVPButton, false);
        if (LeagueController* panel = league.Get()) panel->hidePvpForUnderFourLevelPlayers();
        ShowLockedPopup();
    }

    const bool emailStaff = EmailStaff();
    // WeakInstance creates the manager when there is none, and its holder keeps it alive, so the
    // unchecked uses of matchmaking below have an object. The lobby itself keeps just a weak
    // pointer.
    m_matchmaking = MatchmakingManager::WeakInstance();
    MatchmakingManager* matchmaking = Matchmaking();
    SetText(m_currentRankTxt, std::to_string(profile ? profile->Trophies : 0));

    if (!OpenByRulesLevel(emailStaff)) {
        if (engine::Button* join = m_joinPVPButton.Get()) join->SetInteractable(false);
        // Returning here leaves m_started false and no manager or channel handler attached.
        GetGameObject().SetActive(false);
        return;
    }
    const engine::Ref<MatchmakingController> self(*this);
    if (engine::Button* join = m_joinPVPButton.Get()) {
        join->SetInteractable(true);
        join->OnClick().AddListener([self] {
            if (MatchmakingController* lobby = self.Get()) lobby->Join();
        });
    }
    SetObjectActive(m_joinPVPButtonHumans, false);

    m_leftToken = matchmaking->OnLeft.Add([self](bool enabled) {
        if (MatchmakingController* lobby = self.Get()) lobby->SetWaitingRival(enabled);
    });
    m_rivalToken = matchmaking->OnRivalFound.Add([self](const MatchmakingResponse& response) {
        if (MatchmakingController* lobby = self.Get()) lobby->StartPVP(response);
    });
    m_playersToken = matchmaking->OnUpdateCurrentPlayers.Add([self](const std::string& players) {
        if (MatchmakingController* lobby = self.Get()) lobby->UpdateCurrentPlayers(players);
    });
    m_offToken = matchmaking->OnMatchMakingStatusOff.Add([self] {
        if (MatchmakingController* lobby = self.Get()) lobby->OnMatchMakingOff();
    });
    // Asked after the handlers are in place, so the reply's player count or off signal has a
    // receiver.
    matchmaking->GetMatchMakingStatus();

    // Creates the shared channel object if needed. StartPVP connects it later with Init, and both
    // handlers must be attached by then so that neither a message nor a close is missed.
    backend::WebSocketWrapper& channel = MatchmakingManager::WebSocketWrapper();
    m_receivedToken = channel.OnReceived.Add([self](const std::string& message) {
        if (MatchmakingController* lobby = self.Get()) lobby->PlayPVP(message);
    });
    m_closedToken = channel.OnClosed.Add([self](int code, const std::string& reason) {
        if (MatchmakingController* lobby = self.Get()) lobby->OnChannelClosed(code, reason);
    });
    m_started = true;
}

void MatchmakingController::OnEnable() {
    if (MatchmakingManager* matchmaking = Matchmaking()) matchmaking->GetMatchMakingStatus();
    if (m_started && !OpenByRulesLevel(BroadStaff())) ShowLockedPopup();
}

void MatchmakingController::OnDestroy() {
    // The weak pointer keeps this from creating a manager during teardown, and
    // ExistingWebSocketWrapper below does the same for the channel: if either is gone, its events
    // went with it.
    if (MatchmakingManager* matchmaking = Matchmaking()) {
        matchmaking->OnJoined.Remove(m_joinedToken);
        matchmaking->OnLeft.Remove(m_leftToken);
        matchmaking->OnRivalFound.Remove(m_rivalToken);
        matchmaking->OnUpdateCurrentPlayers.Remove(m_playersToken);
        matchmaking->OnMatchMakingStatusOff.Remove(m_offToken);
    }
    if (AvatarManager* panel = avatarManager.Get()) panel->OnSubmit.Remove(m_submitToken);
    if (backend::WebSocketWrapper* channel = MatchmakingManager::ExistingWebSocketWrapper()) {
        channel->OnReceived.Remove(m_receivedToken);
        channel->OnClosed.Remove(m_closedToken);
    }
}

// Builds the popup once and shows that same one on later calls. It goes under m_lockedPopupParent
// if that is set, else under the topmost parent of the lobby. Without a template the call logs and
// shows nothing.
void MatchmakingController::ShowLockedPopup() {
    if (!m_pvpLocked) {
        if (!m_genericPopup) {
            Log().Error("MatchmakingController: no locked popup to copy");
            return;
        }
        engine::GameObject* root = m_lockedPopupParent.Get();
        if (root == nullptr) {
            root = &GetGameObject();
            while (root->Parent() != nullptr) root = root->Parent();
        }
        engine::GameObject& made = GetEngine().Instantiate(*m_genericPopup, root);
        shell::SceneTable::Stretch(made);
        m_pvpLocked = made.GetComponentInChildren<shell::GenericNotificationPopup>(true);
        if (!m_pvpLocked) return;
    }
    m_pvpLocked->ShowGenericNotification(k_lockedBody, k_lockedTitle, "", {}, "", {});
    if (engine::Canvas* canvas = GetComponentInParent<engine::Canvas>()) m_pvpLocked->SetCamera(canvas->WorldCamera());
    m_pvpLocked->GetGameObject().SetActive(true);
}

void MatchmakingController::setProfileData() {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (engine::Label* nickname = nickNameText.Get()) {
        nickname->GetGameObject().SetActive(true);
        nickname->SetText(profile ? profile->Nickname.value_or("") : "");
    }
    engine::Image* frame = profilePic.Get();
    if (frame == nullptr) return;
    frame->GetGameObject().SetActive(true);
    const std::string avatar = profile ? profile->Avatar.value_or("") : "";
    try {
        if (const std::shared_ptr<const data::SpeciesManager> species = data::SpeciesManager::Instance()) {
            // The result is dropped; what counts here is a throw, which is logged and ends the
            // method before the picture is touched.
            species->GetAlienBubble(avatar, 0);
        }
    } catch (const std::exception& error) {
        Log().Error(std::string("MatchmakingController: ") + error.what());
        return;
    }
    const std::vector<engine::GameObject*>& children = frame->GetGameObject().Children();
    if (children.empty()) return;
    engine::Image* picture = children.front()->GetComponent<engine::Image>();
    if (picture == nullptr) return;
    // Placeholder art: the bubble's sprite name stands for its picture.
    const auto& bubbles = data::CommonData::AlienBubbleDict();
    const auto bubble = bubbles.find(avatar);
    const std::string spriteName = bubble != bubbles.end() ? std::string(bubble->second) : avatar;
    picture->SetSprite(std::make_shared<engine::Sprite>(spriteName, nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f}));
}

// The name is the handle CancelInvoke takes, so a timer must be started and cancelled with the
// same constant. tick is a member pointer, called on this lobby once per period.
void MatchmakingController::StartTimer(std::string_view name, void (MatchmakingController::*tick)()) {
    InvokeRepeating(std::string(name), k_timerPeriod, k_timerPeriod, [this, tick] { (this->*tick)(); });
}

void MatchmakingController::Join() {
    shell::PlayEffectSound(shell::SoundsDictionary::ENTER_WORLD);
    MatchmakingManager* matchmaking = Matchmaking();
    if (matchmaking == nullptr) return;
    // Clearing first leaves one join handler however often the player joins, so one reply does not
    // start polling several times over. It also drops handlers that others added to OnJoined.
    matchmaking->OnJoined.Clear();
    const engine::Ref<MatchmakingController> self(*this);
    m_joinedToken = matchmaking->OnJoined.Add([self] {
        if (MatchmakingController* lobby = self.Get()) lobby->StartCheckStatus();
    });
    SetText(m_waitingForRivalTxt, RivalIn(countDownTimer));
    SetActive(loaderAnim, true);
    StartTimer(k_countDownTimer, &MatchmakingController::countDown);
    matchmaking->JoinMatchmaking();
}

void MatchmakingController::countDown() {
    // From 10, the first tick shows 9 and the tenth shows 0; the eleventh finds 0 and stops the
    // timer. The count is for display alone: reaching 0 neither ends the search nor stops the
    // polls.
    if (countDownTimer <= 0) {
        CancelInvoke(k_countDownTimer);
        return;
    }
    --countDownTimer;
    SetText(m_waitingForRivalTxt, RivalIn(countDownTimer));
}

void MatchmakingController::StartCheckStatus() {
    SetWaitingRival(true);
    Log().Info("Entering where it should enter");
    MatchmakingManager* matchmaking = Matchmaking();
    // b_checking must be set before this runs, or the waiting panel shows without a poll timer.
    // OnJoinReply sets it ahead of OnJoined, and PlayPVP sets it before calling here.
    if (matchmaking != nullptr && matchmaking->b_checking) StartTimer(k_checkStatusTimer, &MatchmakingController::CheckStatus);
}

void MatchmakingController::CheckStatus() {
    Log().Info("AND HERE???");
    if (MatchmakingManager* matchmaking = Matchmaking()) matchmaking->CheckStatus(false);
}

// Differs from StartCheckStatus in its timer name and in polling with justHumans set, which picks
// the manager's other endpoint. Because the name is its own, a stop must cancel both poll timers,
// as LeaveMatchmaking and StartPVP do.
void MatchmakingController::StartCheckStatusOnlyHumans() {
    SetWaitingRival(true);
    Log().Info("Entering where it should enter");
    MatchmakingManager* matchmaking = Matchmaking();
    if (matchmaking != nullptr && matchmaking->b_checking) {
        StartTimer(k_checkStatusOnlyHumansTimer, &MatchmakingController::CheckStatusOnlyHumans);
    }
}

void MatchmakingController::CheckStatusOnlyHumans() {
    if (MatchmakingManager* matchmaking = Matchmaking()) matchmaking->CheckStatus(true);
}

void MatchmakingController::SetWaitingRival(bool enabled) {
    SetObjectActive(m_joinPVPButton, !enabled);
    SetActive(m_waitingForRival, enabled);
}

void MatchmakingController::LeaveMatchmaking() {
    shell::PlayEffectSound(shell::SoundsDictionary::KO_COMMON_CLICK);
    MatchmakingManager* matchmaking = Matchmaking();
    // Only a running search can be left. Once a poll has reported a rival, b_checking is off and
    // the call ends here, after the click sound.
    if (matchmaking == nullptr || !matchmaking->b_checking) return;
    CancelInvoke(k_checkStatusTimer);
    CancelInvoke(k_checkStatusOnlyHumansTimer);
    if (backend::CommandManager* commands = backend::CommandManager::Instance()) {
        const Invitation& invited = MatchmakingManager::invitation();
        json::Writer writer;
        writer.BeginObject();
        // An unset field is written as null, not left out, so the object has its three keys each
        // time. With the inviter set to "a" alone it reads
        // {"inviter":"a","invited":null,"ts":null}.
        for (const auto& [key, value] :
             {std::pair{"inviter", &invited.Inviter}, std::pair{"invited", &invited.Invited}, std::pair{"ts", &invited.Ts}}) {
            writer.Key(key);
            if (*value) {
                writer.Value(**value);
            } else {
                writer.Null();
            }
        }
        writer.EndObject();
        commands->FriendsCommandJson("RemoveAcceptedInvitation", writer.Take(), "",
                                     [](bool error, std::string text, std::int64_t) {
                                         if (error) Log().Error("ERROR: there was an error sending to the database: " + text);
                                         Log().Info("From friends command returns");
                                     });
    } else {
        Log().Error("MatchmakingController: no command queue; the invitation stays");
    }
    matchmaking->LeaveQueue();
    CancelInvoke(k_countDownTimer);
    SetActive(loaderAnim, false);
    // Join does not reset the count itself, so it is put back here for the next search to begin at
    // 10.
    countDownTimer = k_countDownStart;
    SetWaitingRival(false);
}

void MatchmakingController::StartPVP(const MatchmakingResponse& response) {
    // Reset for each new match, so PlayPVP sees a cheat match only if the flag was set after this
    // point.
    LeagueController::CheatMatch = false;
    SetText(m_waitingForRivalTxt, response.status);
    CancelInvoke(k_checkStatusTimer);
    CancelInvoke(k_checkStatusOnlyHumansTimer);
    SetActive(loaderAnim, false);
    Log().Info("STARTING PVP!!!!!!!!!!!");
    const std::optional<std::string>& base = backend::Constants::PVPwsURL();
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    if (!base || record == nullptr) {
        Log().Error("MatchmakingController: no PvP address or login; the channel stays shut");
        return;
    }
    // Set before Init so that a close during connecting already reaches the reset in
    // OnChannelClosed, which ignores closes while the flag is off.
    m_waitingForGame = true;
    MatchmakingManager::WebSocketWrapper().Init(
        backend::WebSocketWrapper::ChannelAddress(*base, record->Email.value_or("")), record->Token.value_or(""));
}

void MatchmakingController::OnChannelClosed(int code, const std::string& reason) {
    if (!m_waitingForGame) return;
    // A new Init replaced the connection to connect again: nothing was lost. The
    // server's own close can carry any code, 1001 without a reason included.
    const backend::WebSocketWrapper* channel = MatchmakingManager::ExistingWebSocketWrapper();
    if (channel != nullptr && channel->ClosingReplacedConnection()) return;
    Log().Warning("MatchmakingController: the channel closed before the game was ready (" + std::to_string(code) +
                  (reason.empty() ? "" : " " + reason) + "); back to the lobby");
    // The same reset of the look as in LeaveMatchmaking, but with no leave request and no stop of
    // the polls: StartPVP has already cancelled those timers.
    m_waitingForGame = false;
    CancelInvoke(k_countDownTimer);
    SetActive(loaderAnim, false);
    countDownTimer = k_countDownStart;
    SetWaitingRival(false);
}

// A player count arrives only with an OK status, so it also serves as the sign that the service is
// up: the join button returns and the maintenance popup goes.
void MatchmakingController::UpdateCurrentPlayers(const std::string& text) {
    SetText(m_currentPlayersTxt, text);
    SetObjectActive(m_joinPVPButton, true);
    SetObjectActive(m_maintenacePopUp, false);
}

void MatchmakingController::PlayPVP(const std::string& message) {
    Log().Info("Message: " + message);
    battle::PVPMessage read;
    if (const json::Result result = json::Read(message, read); !result) {
        Log().Warning("MatchmakingController: unreadable channel message: " + result.Message());
        return;
    }
    if (read.status == "Game Ready") {
        m_waitingForGame = false;
        CancelInvoke(k_countDownTimer);
        Log().Info("[MatchmakingController] Game Ready! " + read.currentPlayer + " is the first.");
        battle::MatchSetupData::Instance().SetNextMatchPVP(std::nullopt, read);
        Log().Info(std::string("Is a cheat match? ") + (LeagueController::CheatMatch ? "True" : "False"));
#if KARVO_DEVTOOLS
        // The developer cheat match plays its action instead of the battle.
        if (LeagueController::CheatMatch) {
            battle::PVPClientMessage cheat;
            cheat.action = LeagueController::CheatMatchAction;
            MatchmakingManager::WebSocketWrapper().Send(json::Write(cheat));
            return;
        }
#endif
        shell::ManageScenes::RequestChangeScene("Game", shell::LoadingType::PVP);
    } else if (read.status == "Game Cancelled") {
        m_waitingForGame = false;
        SetText(m_waitingForRivalTxt, "Waiting...");
        // The cancelled game turns back into a search. OnPollReply cleared b_checking when it
        // accepted the rival, and without setting it again StartCheckStatus would start no timer
        // and later matches would be ignored.
        if (MatchmakingManager* matchmaking = Matchmaking()) matchmaking->b_checking = true;
        countDownTimer = k_countDownStart;
        StartCheckStatus();
    } else if (read.status == "matchended") {
        Log().Info("Getting here");
        LeagueController::CheatMatchEnded = true;
    }
}

void MatchmakingController::OnMatchMakingOff() {
    SetObjectActive(m_joinPVPButton, false);
    if (shell::GenericNotificationPopup* popup = m_maintenacePopUp.Get()) {
        popup->GetGameObject().SetActive(true);
        const engine::Ref<MatchmakingController> self(*this);
        popup->ShowGenericNotification(
            k_maintenanceBody, k_maintenanceTitle, k_ok,
            [self] {
                if (MatchmakingController* lobby = self.Get()) lobby->CloseMaintenancePopUp();
            },
            "", {});
    }
    // Ends a search in progress; with none running, LeaveMatchmaking does nothing past its click
    // sound.
    LeaveMatchmaking();
}

void MatchmakingController::CloseMaintenancePopUp() { SetObjectActive(m_maintenacePopUp, false); }

}  // namespace modes
