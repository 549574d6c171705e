/*
 * Sends the matchmaking service's requests and turns the replies into events. Each request goes
 * through WebRequest, which posts the login and invitation and routes the reply by its Reply kind
 * to one handler. The operation returned is already complete, so results reach callers through the
 * events and b_checking, not through it. b_checking is on from a good join until a match is
 * accepted or the queue is left, and keeps one match from being taken twice. The manager, the
 * invitation and the channel live in function statics, made on first use.
 */
#include "modes/MatchmakingManager.h"

#include "backend/Constants.h"
#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "backend/WebRequestHelper.h"
#include "backend/WebSocketWrapper.h"
#include "logging/Logger.h"
#include "platform/WebSocketBeastClient.h"

namespace modes {
namespace {

using Behaviour = backend::WebRequestHelper::WebRequestErrorBehaviour;

logging::Logger& Log() { return logging::Logger::Instance(); }

std::unique_ptr<backend::WebSocketWrapper>& ChannelHolder() {
    static std::unique_ptr<backend::WebSocketWrapper> wrapper;
    return wrapper;
}

Invitation& InvitationHolder() {
    static Invitation invitation;
    return invitation;
}

engine::AsyncOperation Handed() {
    engine::AsyncOperation operation = engine::AsyncOperation::MakeRunning();
    operation.Complete();
    return operation;
}

}  // namespace

std::shared_ptr<MatchmakingManager>& MatchmakingManager::Holder() {
    static std::shared_ptr<MatchmakingManager> manager;
    return manager;
}

MatchmakingManager& MatchmakingManager::Instance() {
    std::shared_ptr<MatchmakingManager>& manager = Holder();
    if (!manager) manager = std::make_shared<MatchmakingManager>();
    return *manager;
}

// Instance runs first so that the holder is filled; the pointer returned is then valid until
// ResetForTests empties the holder.
std::weak_ptr<MatchmakingManager> MatchmakingManager::WeakInstance() {
    Instance();
    return Holder();
}

Invitation& MatchmakingManager::invitation() { return InvitationHolder(); }

backend::WebSocketWrapper& MatchmakingManager::WebSocketWrapper() {
    std::unique_ptr<backend::WebSocketWrapper>& wrapper = ChannelHolder();
    if (!wrapper)
        wrapper = std::make_unique<backend::WebSocketWrapper>(std::make_unique<platform::WebSocketBeastClient>());
    return *wrapper;
}

backend::WebSocketWrapper* MatchmakingManager::ExistingWebSocketWrapper() { return ChannelHolder().get(); }

void MatchmakingManager::ResetWebSocketWrapper() { ChannelHolder().reset(); }

// The old wrapper is destroyed before the new one is made, and its handlers go with it. References
// from WebSocketWrapper become invalid, so subscribers must attach again to the one returned.
backend::WebSocketWrapper& MatchmakingManager::UseWebSocketClient(std::unique_ptr<platform::WebSocketClient> client) {
    std::unique_ptr<backend::WebSocketWrapper>& wrapper = ChannelHolder();
    wrapper.reset();
    wrapper = std::make_unique<backend::WebSocketWrapper>(std::move(client));
    return *wrapper;
}

// The channel is left alone; ResetWebSocketWrapper drops that. Replies still in flight for the old
// manager find their weak pointer expired and are ignored.
void MatchmakingManager::ResetForTests() {
    Holder().reset();
    InvitationHolder() = Invitation{};
}

engine::AsyncOperation MatchmakingManager::GetMatchMakingStatus() {
    Log().Info("MatchMakingStatus");
    return WebRequest(k_statusPath, Reply::Status, false);
}

engine::AsyncOperation MatchmakingManager::JoinMatchmaking() {
    Log().Info("JoinMatchmaking");
    return WebRequest(k_joinPath, Reply::Join, true);
}

engine::AsyncOperation MatchmakingManager::CheckStatus(bool justHumans) {
    // Counts polls as they are asked for, both kinds together and whether or not a request goes
    // out. OnPollReply reads the count when a poll fails.
    ++intents;
    Log().Info("UserStatus");
    return WebRequest(justHumans ? k_humansPollPath : k_pollPath, Reply::Poll, true);
}

engine::AsyncOperation MatchmakingManager::LeaveQueue() {
    Log().Info("LeavingLobby");
    return WebRequest(k_leaveQueuePath, Reply::Leave, true);
}

engine::AsyncOperation MatchmakingManager::LeaveMatchmaking() {
    Log().Info("LeavingLobby");
    return WebRequest(k_leaveLobbyPath, Reply::Leave, true);
}

engine::AsyncOperation MatchmakingManager::WebRequest(std::string_view endpoint, Reply reply, bool renewToken) {
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    const std::string token = record != nullptr ? record->Token.value_or("") : std::string();
    // Past this test record is not null, since a null record gives an empty token; the fields
    // below rely on that.
    if (token.empty()) {
        Log().Error("No token stored.");
        return Handed();
    }
    const std::optional<std::string>& base = backend::Constants::MatchmakingURL();
    if (!base) {
        Log().Error("MatchmakingManager: no matchmaking address; nothing sent");
        return Handed();
    }
    const Invitation& invited = invitation();
    const backend::WebRequestHelper::Fields fields{
        {"name", record->Email.value_or("")},
        {"Inviter", invited.Inviter.value_or("")},
        {"Invited", invited.Invited.value_or("")},
    };
    std::weak_ptr<MatchmakingManager> self = Holder();
    auto completion = [self, reply](bool error, std::string text, std::int64_t) {
        const std::shared_ptr<MatchmakingManager> manager = self.lock();
        if (!manager) return;
        switch (reply) {
            case Reply::Status: manager->OnStatusReply(error, text); break;
            case Reply::Join: manager->OnJoinReply(error, text); break;
            case Reply::Poll: manager->OnPollReply(error, text); break;
            case Reply::Leave: manager->OnLeaveReply(error); break;
        }
    };
    backend::WebRequestHelper::POST(*base, endpoint, {{"X-Access-Token", token}}, fields, std::move(completion),
                                    renewToken ? Behaviour::GET_NEW_TOKEN : Behaviour::CONTINUE);
    return Handed();
}

void MatchmakingManager::OnStatusReply(bool error, const std::string& text) {
    // A failed request counts as the service being off, as does a readable status other than OK.
    // An unreadable reply changes nothing.
    if (error) {
        OnMatchMakingStatusOff.Invoke();
        return;
    }
    const std::optional<MatchmakingStatus> reply = ReadMatchmakingStatus(text);
    if (!reply) {
        Log().Warning("MatchMakingStatus: unreadable reply");
        return;
    }
    if (*reply->status == "OK") {
        OnUpdateCurrentPlayers.Invoke(reply->players.value_or(""));
    } else {
        OnMatchMakingStatusOff.Invoke();
    }
}

void MatchmakingManager::OnJoinReply(bool error, const std::string& text) {
    // The text is read before the error flag, so a failed request whose body says Maintenance
    // still signals the service as off, as does a body that cannot be read. Any other error is
    // just logged.
    const std::optional<MatchmakingResponse> reply = ReadMatchmakingResponse(text);
    if (!reply || reply->status == "Maintenance") {
        OnMatchMakingStatusOff.Invoke();
        return;
    }
    if (error) {
        Log().Error("UNHANDLED ERROR");
        return;
    }
    // Set before the event, because the lobby's StartCheckStatus starts its poll timer only when
    // it finds the flag on.
    b_checking = true;
    OnJoined.Invoke();
}

void MatchmakingManager::OnPollReply(bool error, const std::string& text) {
    if (error) {
        // Giving up needs both a failed poll and enough polls asked for; an early failure is
        // passed over.
        if (intents >= k_pollsBeforeGivingUp) OnLeft.Invoke(false);
        return;
    }
    const std::optional<MatchmakingResponse> reply = ReadMatchmakingResponse(text);
    if (!reply) {
        Log().Warning("UserStatus: unreadable reply");
        return;
    }
    Log().Info("UserStatus: " + reply->result);
    if (reply->result != "OK") return;
    if (reply->matchId.empty()) {
        Log().Info("No rival yet...");
        return;
    }
    // Overlapping polls may both report the match; the channel must be opened
    // once, since a second Init would close the fresh one.
    if (!b_checking) {
        Log().Info("Match already found; reply ignored");
        return;
    }
    Log().Info("Found match: " + text);
    // Turned off before the event, so that a later poll reply stops at the test above.
    b_checking = false;
    OnRivalFound.Invoke(*reply);
}

void MatchmakingManager::OnLeaveReply(bool error) {
    // A failed leave keeps the flag as it was, so the lobby's LeaveMatchmaking can be tried again.
    if (!error) b_checking = false;
}

}  // namespace modes
