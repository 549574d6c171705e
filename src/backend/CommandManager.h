#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "backend/CommandCaller.h"
#include "backend/WebRequestHelper.h"
#include "backend/WebRequestInfo.h"
#include "data/ProfileResolverResponse.h"
#include "economy/PurchaseCommandSender.h"
#include "engine/LifetimeToken.h"
#include "json/Json.h"

namespace data {
class PlayerProgressController;
class ProfileResolver;
}  // namespace data

namespace engine {
class Engine;
}

namespace shell {
struct CommandQueueEvents;
}

namespace backend {

// The process-wide command queue: every change of the player's state reaches the
// backend as a named command, sent in form POSTs to the login base +
// "/enqueued-command" with one field "queue" (a JSON list of commands).
//
// At most one POST is in flight; commands issued meanwhile wait and go out
// together in the next one. The backend answers a POST with one reply, so a
// batch ends before any command that carries a completion: each completion gets
// the reply to its own POST. Every completion runs exactly once, from the frame
// loop and never inside the call that queued the command: with the reply, with
// (true, "No token stored.", 0) when no access token is stored, or with
// (true, "Queue reset.", 0) when ResetQueue drops the command.
//
// A failed POST is sent once more, with the token read anew and the same
// "X-Request-Id", so the backend can apply a batch only once. Main loop only.
class CommandManager final : public economy::PurchaseCommandSender {
public:
    using Completion = WebRequestHelper::Completion;
    // The stored access token; absent or empty before a login.
    using TokenSource = std::function<std::optional<std::string>()>;
    // A text no other batch of any run carries.
    using RequestIdSource = std::function<std::string()>;

    static constexpr std::string_view k_route = "/enqueued-command";
    static constexpr std::string_view k_communityRoute = "/community";
    static constexpr std::string_view k_queueField = "queue";
    static constexpr std::string_view k_tokenHeader = "X-Access-Token";
    static constexpr std::string_view k_requestIdHeader = "X-Request-Id";
    static constexpr std::string_view k_commandEndpoint = "/v1/command";
    static constexpr std::string_view k_friendsEndpoint = "/v1/friends";
    static constexpr std::string_view k_purchaseEndpoint = "/v1/purchase-command";
    static constexpr std::string_view k_noToken = "No token stored.";
    static constexpr std::string_view k_queueReset = "Queue reset.";

    // `engine` (whose CommandQueueEvents this raises), the resolver and the
    // profile holder must outlive the queue. The first queue alive is Instance().
    CommandManager(engine::Engine& engine, TokenSource accessToken, const data::ProfileResolver& resolver,
                   data::PlayerProgressController& progress);
    CommandManager(engine::Engine& engine, TokenSource accessToken);
    ~CommandManager() override;
    CommandManager(const CommandManager&) = delete;
    CommandManager& operator=(const CommandManager&) = delete;

    // Null when no queue lives.
    static CommandManager* Instance();

    // A locally mirrored command: runs the rule named `rule` on the live profile
    // at once (the live profile takes its result, also a KO), queues it with the
    // checksum of the new profile and answers the rule's response. A rule that
    // throws leaves the profile as it was, queues nothing, and the error reaches
    // the caller; so does a missing profile (data::ProfileError).
    template <class T>
    data::ProfileResolverResponse ProfileCommand(std::string_view rule, const T& value, std::string_view eventText = {},
                                                 Completion onComplete = {}, CommandCaller caller = {}) {
        return ProfileCommandJson(rule, json::Write(value), eventText, std::move(onComplete), std::move(caller));
    }
    data::ProfileResolverResponse ProfileCommandJson(std::string_view rule, std::string argumentJson,
                                                     std::string_view eventText, Completion onComplete,
                                                     CommandCaller caller = {});

    // A server-decided command ("hash" ""). Raises OnBlockingCommandStarted now and
    // OnBlockingCommandEnded once its completion has run (or was skipped).
    template <class T>
    void ProfileBackendCommand(std::string_view command, const T& value, std::string_view eventText = {},
                               Completion onComplete = {}, CommandCaller caller = {}) {
        ProfileBackendCommandJson(command, json::Write(value), eventText, std::move(onComplete), std::move(caller));
    }
    void ProfileBackendCommandJson(std::string_view command, std::string argumentJson, std::string_view eventText,
                                   Completion onComplete, CommandCaller caller = {});

    // As ProfileBackendCommand, to "/v1/friends".
    template <class T>
    void FriendsCommand(std::string_view command, const T& value, std::string_view eventText = {},
                        Completion onComplete = {}, CommandCaller caller = {}) {
        FriendsCommandJson(command, json::Write(value), eventText, std::move(onComplete), std::move(caller));
    }
    void FriendsCommandJson(std::string_view command, std::string argumentJson, std::string_view eventText,
                            Completion onComplete, CommandCaller caller = {});

    // A store payment report ("hash" null, "/v1/purchase-command"). Raises no
    // blocking event; the purchaser's completion removes the pending record and
    // raises the purchase events. Logs the command's name and transaction id only:
    // the arguments carry the receipt.
    void PurchaseCommand(const std::string& command, const std::string& argumentsJson, const std::string& eventText,
                         economy::PurchaseCommandSender::Completion onComplete) override;

    // The mail list: a GET of the login base + "/community" with the access token,
    // behaviour RESTART_APP, beside the queue (it may run while a POST is in flight).
    // Blocking events as for a server-decided command.
    void ProfileBackendCommunityCommand(Completion onComplete, CommandCaller caller = {});

    void EnqueueRequest(WebRequestInfo info);
    // Drops every waiting command and the batch in flight, completing each with
    // (true, "Queue reset.", 0) at once. A resend already on the wire is still
    // awaited before the next POST goes out; its answer reaches no completion.
    void ResetQueue();

    // A queue POST is in flight.
    bool IsBusy() const { return m_inFlight != nullptr; }
    const std::deque<WebRequestInfo>& GetQueue() const { return m_queue; }
    // The first command of the POST in flight; null when idle.
    const WebRequestInfo* GetCurrent() const;
    // Every command of the POST in flight, in order; empty when idle.
    std::span<const WebRequestInfo> GetInFlight() const;

    // Makes `helper` empty this queue before every load of the "Error" scene.
    void ConnectTo(WebRequestHelper& helper);
    void SetRequestIdSource(RequestIdSource source) { m_requestIds = std::move(source); }

    // The "queue" field of a batch: a compact JSON list, one object per command
    // with "command", "arguments", "hash", "ClientProfile", "evnt", "ts" and
    // "endPoint" in this order, every value a string or null.
    static std::string WriteQueue(std::span<const WebRequestInfo> commands);

private:
    struct Batch;

    WebRequestInfo MakeInfo(std::string_view endpoint, std::optional<std::string> hash, std::string_view command,
                            std::string argumentJson, std::string_view eventText, std::int64_t now) const;
    // The caller's part (skipped once the caller is gone), then OnBlockingCommandEnded.
    Completion Blocking(Completion onComplete, CommandCaller caller);
    void QueueBlocking(std::string_view endpoint, std::string_view command, std::string argumentJson,
                       std::string_view eventText, Completion onComplete, CommandCaller caller);
    void SendBatch(WebRequestInfo first);
    void Send(const std::shared_ptr<Batch>& batch, const std::string& token,
              WebRequestHelper::WebRequestErrorBehaviour behaviour, Completion completion);
    void OnFirstAnswer(const std::shared_ptr<Batch>& batch, bool error, std::string text, std::int64_t status);
    void FinishBatch(const std::shared_ptr<Batch>& batch, bool error, std::string text, std::int64_t status);
    // Sends what waits when nothing is in flight.
    void ContinueQueue();
    // The same, on the next frame: after the failure behaviour that follows a failed answer.
    void ContinueLater();
    // Completes each command on the next frame.
    void CompleteLater(std::deque<WebRequestInfo> commands, std::string_view text);
    std::optional<std::string> StoredToken() const;
    std::string NewRequestId();

    engine::Engine& m_engine;
    shell::CommandQueueEvents& m_events;
    TokenSource m_accessToken;
    const data::ProfileResolver& m_profileResolver;
    data::PlayerProgressController& m_playerProgress;
    RequestIdSource m_requestIds;
    std::mt19937_64 m_random;
    std::uint64_t m_batchCount = 0;
    // Guards the completions handed to the helper and the engine against a queue that is gone.
    engine::LifetimeToken m_lifetime;

    std::shared_ptr<Batch> m_inFlight;
    std::deque<WebRequestInfo> m_queue;
};

}  // namespace backend
