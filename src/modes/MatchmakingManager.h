#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/AsyncOperation.h"
#include "engine/Event.h"
#include "modes/MatchmakingResponse.h"

namespace backend {
class WebSocketWrapper;
}  // namespace backend

namespace platform {
class WebSocketClient;
}  // namespace platform

namespace modes {

// The friend the player plays with; every member absent until the friends flow
// sets it, and sent as the empty text then.
struct Invitation {
    std::optional<std::string> Inviter;
    std::optional<std::string> Invited;
    std::optional<std::string> Ts;
    std::optional<std::string> InviterName;
};

// The client of the matchmaking service (the "aeon" base): the service's state,
// joining the lobby queue, polling for a rival and leaving again. Every outcome
// arrives later, from the frame loop, through the callbacks; no operation waits
// for an earlier one, so several polls may be in flight.
//
// Type-wide, for the whole run: the manager, the invitation and the one PvP
// channel, which the lobby connects when a rival is found and the battle only
// subscribes to and sends on. Main thread only.
class MatchmakingManager {
public:
    static constexpr std::string_view k_statusPath = "/mm/matchmakingstatus";
    static constexpr std::string_view k_joinPath = "/mm/joinlobby";
    static constexpr std::string_view k_pollPath = "/mm/userStatus";
    static constexpr std::string_view k_humansPollPath = "/mm/userStatus-humans-only";
    static constexpr std::string_view k_leaveQueuePath = "/mm/leave-queue";
    static constexpr std::string_view k_leaveLobbyPath = "/mm/leavelobby";
    // From this many polls of the run on, a failed poll gives up the search.
    static constexpr std::int32_t k_pollsBeforeGivingUp = 3;

    static MatchmakingManager& Instance();
    // The same manager held weakly: empty once ResetForTests has replaced it.
    static std::weak_ptr<MatchmakingManager> WeakInstance();
    static Invitation& invitation();

    // The channel, made on first use over the platform's WebSocket transport.
    static backend::WebSocketWrapper& WebSocketWrapper();
    // The channel when one was made; null otherwise (for handlers leaving it, which
    // must not make a new one).
    static backend::WebSocketWrapper* ExistingWebSocketWrapper();
    // Drops the channel (closing any connection with it), so that the next
    // use makes a fresh one: the holder outlives every engine, and a wrapper
    // attached to an engine must go before that engine does.
    static void ResetWebSocketWrapper();
    // A fresh channel over `client` in place of the current one (which closes).
    static backend::WebSocketWrapper& UseWebSocketClient(std::unique_ptr<platform::WebSocketClient> client);
    // A new manager and an empty invitation, as at the start of a run; replies
    // still on their way reach nobody.
    static void ResetForTests();

    // Each hands one request to the HTTP helper and answers a finished operation;
    // with no access token nothing is sent and no callback ever follows.
    engine::AsyncOperation GetMatchMakingStatus();
    engine::AsyncOperation JoinMatchmaking();
    // `justHumans`: the poll that never pairs with the backend's bot.
    engine::AsyncOperation CheckStatus(bool justHumans);
    engine::AsyncOperation LeaveQueue();
    engine::AsyncOperation LeaveMatchmaking();

    // The reply handlers, as the HTTP helper's completions call them: (error
    // flag, reply body or the failure's text, HTTP status).
    void OnStatusReply(bool error, const std::string& text);
    void OnJoinReply(bool error, const std::string& text);
    void OnPollReply(bool error, const std::string& text);
    void OnLeaveReply(bool error);

    // Raised when a poll reports a match, once per search.
    engine::Event<const MatchmakingResponse&> OnRivalFound;
    // The service's player count, as the text it sent.
    engine::Event<const std::string&> OnUpdateCurrentPlayers;
    // The service is closed or in maintenance.
    engine::Event<> OnMatchMakingStatusOff;
    // True while the player stands in the queue and polls for a rival.
    bool b_checking = false;
    // Rival polls started in this run; never reset.
    std::int32_t intents = 0;
    engine::Event<> OnJoined;
    // With false when polling has failed too often.
    engine::Event<bool> OnLeft;

private:
    enum class Reply { Status, Join, Poll, Leave };
    engine::AsyncOperation WebRequest(std::string_view endpoint, Reply reply, bool renewToken);

    // Replies hold this weakly: a manager replaced by ResetForTests takes none.
    static std::shared_ptr<MatchmakingManager>& Holder();
};

}  // namespace modes
