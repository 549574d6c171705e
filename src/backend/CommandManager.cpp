/*
 * Builds backend commands, sends them one batch at a time and hands each answer back to its
 * caller. The public command methods fill a WebRequestInfo, wrap the completion and call
 * EnqueueRequest, which sends at once when m_inFlight is null and otherwise stores the command in
 * m_queue. SendBatch groups commands into a Batch; its answer goes to OnFirstAnswer, which may
 * resend it, and then to FinishBatch, which frees m_inFlight, moves the queue on and completes the
 * batch. ResetQueue can cut in at any point, so the answer paths check the batch's flags and
 * whether it is still m_inFlight.
 */
#include "backend/CommandManager.h"

#include <exception>
#include <utility>
#include <vector>

#include "backend/Constants.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileError.h"
#include "data/ProfileResolver.h"
#include "data/QueuedCommand.h"
#include "economy/PurchaseData.h"
#include "engine/Engine.h"
#include "logging/Logger.h"
#include "shell/CommandQueueEvents.h"

namespace backend {
namespace {

using Behaviour = WebRequestHelper::WebRequestErrorBehaviour;

// Not owned. The first queue constructed while this is null sets it, and only that queue's
// destructor clears it; another queue alive at that moment does not take over.
CommandManager* g_instance = nullptr;

logging::Logger& Log() { return logging::Logger::Instance(); }

// A caller's completion that throws must not stop the queue's own work after it.
void CallGuarded(const CommandManager::Completion& completion, bool error, std::string text, std::int64_t status) {
    if (!completion) {
        return;
    }
    try {
        completion(error, std::move(text), status);
    } catch (const std::exception& exception) {
        Log().Exception(std::string("CommandManager: a command's completion threw: ") + exception.what());
    } catch (...) {
        Log().Exception("CommandManager: a command's completion threw");
    }
}

// Takes the completion out first, so that nothing can run it twice.
void Complete(WebRequestInfo& info, bool error, std::string text, std::int64_t status) {
    CommandManager::Completion completion = std::exchange(info.onComplete, nullptr);
    CallGuarded(completion, error, std::move(text), status);
}

// An empty completion stays empty instead of being wrapped. SendBatch tests for emptiness to
// decide whether a command may join a batch, so a wrapper around nothing would split batches
// needlessly.
CommandManager::Completion Guarded(CommandManager::Completion onComplete, CommandCaller caller) {
    if (!onComplete) {
        return {};
    }
    return [onComplete = std::move(onComplete), caller = std::move(caller)](bool error, std::string text,
                                                                              std::int64_t status) {
        // Asked when the answer arrives, not when the command is queued, because the caller may go
        // away in between.
        if (!caller.IsGone()) {
            onComplete(error, std::move(text), status);
        }
    };
}

// Answers carry whole profiles: the log gets their size only.
std::string Outcome(std::int64_t status, const std::string& text) {
    return "status " + std::to_string(status) + ", " + std::to_string(text.size()) + " bytes";
}

// Serves the log line only: arguments that cannot be parsed give a placeholder, and the command is
// still queued.
std::string TransactionOf(const std::string& argumentsJson) {
    economy::PurchaseData data;
    if (!json::Read(argumentsJson, data)) {
        return "(unreadable)";
    }
    return data.purchasedProduct.transactionID;
}

}  // namespace

// One POST and its state. m_inFlight and the answer callbacks share it, so it stays valid for a
// late answer after ResetQueue has let go of it. The flags tell that answer what has already
// happened.
struct CommandManager::Batch {
    // The first one carries the only completion.
    std::vector<WebRequestInfo> commands;
    // Made once in SendBatch and used again by the resend, which is how both POSTs carry the same
    // id.
    std::string requestId;
    // Serialized once, so the resend carries exactly the text of the first POST.
    std::string queueField;
    // The one resend is on the wire: its answer is sure to come.
    bool resend = false;
    // Completed already (by ResetQueue): the answer reaches no completion.
    bool settled = false;
    // A store payment report, alone in its batch.
    bool purchase = false;
};

CommandManager::CommandManager(engine::Engine& engine, TokenSource accessToken, const data::ProfileResolver& resolver,
                               data::PlayerProgressController& progress)
    : m_engine(engine),
      m_events(engine.Services().Get<shell::CommandQueueEvents>()),
      m_accessToken(std::move(accessToken)),
      m_profileResolver(resolver),
      m_playerProgress(progress),
      m_random(std::random_device{}()) {
    if (g_instance == nullptr) {
        g_instance = this;
    }
}

CommandManager::CommandManager(engine::Engine& engine, TokenSource accessToken)
    : CommandManager(engine, std::move(accessToken), data::ProfileResolver::Instance(),
                     data::PlayerProgressController::Instance()) {}

CommandManager::~CommandManager() {
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

CommandManager* CommandManager::Instance() { return g_instance; }

// A batch holds at least its first command, so front() is valid. The pointer lasts only as long as
// the batch does; do not keep it across frames.
const WebRequestInfo* CommandManager::GetCurrent() const {
    return m_inFlight ? &m_inFlight->commands.front() : nullptr;
}

std::span<const WebRequestInfo> CommandManager::GetInFlight() const {
    if (!m_inFlight) return {};
    return m_inFlight->commands;
}

void CommandManager::ConnectTo(WebRequestHelper& helper) {
    // The helper keeps this callback and may outlive the queue, so the watch is tested before
    // `this` is used.
    engine::LifetimeWatch alive = m_lifetime.Watch();
    helper.SetQueueReset([this, alive] {
        if (alive.Alive()) {
            ResetQueue();
        }
    });
}

// The hash has three forms: a checksum for a mirrored rule, an empty text for a server-decided
// command and nullopt for a purchase. Without a login address, Base is the route alone.
WebRequestInfo CommandManager::MakeInfo(std::string_view endpoint, std::optional<std::string> hash,
                                        std::string_view command, std::string argumentJson,
                                        std::string_view eventText, std::int64_t now) const {
    WebRequestInfo info;
    info.ts = std::to_string(now);
    info.Base = Constants::LoginURL().value_or(std::string()) + std::string(k_route);
    info.Endpoint = std::string(endpoint);
    info.Hash = std::move(hash);
    info.Command = std::string(command);
    info.Arguments = std::move(argumentJson);
    info.Event = std::string(eventText);
    return info;
}

data::ProfileResolverResponse CommandManager::ProfileCommandJson(std::string_view rule, std::string argumentJson,
                                                                 std::string_view eventText, Completion onComplete,
                                                                 CommandCaller caller) {
    // Read once, so the rule and the queued command's ts carry the same time.
    const std::int64_t now = m_playerProgress.GetNormalizedTimestamp();
    std::shared_ptr<data::ProfileData> live = m_playerProgress.ProfileData();
    if (!live) {
        throw data::ProfileError("no profile to apply " + std::string(rule) + " to");
    }
    std::optional<data::ProfileResolver::AppliedCommand> applied;
    // A rule that throws leaves the method here, before anything is logged or queued. On a normal
    // return the callback must have run, since the hash below is read from `applied`.
    data::ProfileResolverResponse response = m_profileResolver.ApplyRule(
        rule, *live, argumentJson, now, eventText,
        [&applied](data::ProfileResolver::AppliedCommand command) { applied = std::move(command); });
    // Logged before MakeInfo, which takes argumentJson by move.
    Log().Info("Enqueuing profile command: " + std::string(rule) + " with arguments: " + argumentJson);
    WebRequestInfo info = MakeInfo(k_commandEndpoint, std::move(applied->Hash), rule, std::move(argumentJson),
                                   eventText, now);
    info.onComplete = Guarded(std::move(onComplete), std::move(caller));
    EnqueueRequest(std::move(info));
    return response;
}

// The returned completion is never empty, even when onComplete is, so the end event is raised for
// commands without a completion too. CallGuarded keeps a throwing completion from skipping that
// event.
CommandManager::Completion CommandManager::Blocking(Completion onComplete, CommandCaller caller) {
    engine::LifetimeWatch alive = m_lifetime.Watch();
    return [this, alive, onComplete = Guarded(std::move(onComplete), std::move(caller))](
               bool error, std::string text, std::int64_t status) {
        CallGuarded(onComplete, error, std::move(text), status);
        // The completion that just ran may have destroyed the queue, and m_events is reached
        // through `this`.
        if (alive.Alive()) {
            m_events.OnBlockingCommandEnded.Invoke();
        }
    };
}

// The start event comes before EnqueueRequest, so it precedes the matching end event. As Blocking
// gives each of these commands a completion, SendBatch never appends one to another command's
// batch; it begins its own.
void CommandManager::QueueBlocking(std::string_view endpoint, std::string_view command, std::string argumentJson,
                                   std::string_view eventText, Completion onComplete, CommandCaller caller) {
    m_events.OnBlockingCommandStarted.Invoke();
    const std::int64_t now = m_playerProgress.GetNormalizedTimestamp();
    Log().Info("Enqueuing profile backend command: " + std::string(command) + " with arguments: " + argumentJson);
    WebRequestInfo info = MakeInfo(endpoint, std::string(), command, std::move(argumentJson), eventText, now);
    info.onComplete = Blocking(std::move(onComplete), std::move(caller));
    EnqueueRequest(std::move(info));
}

void CommandManager::ProfileBackendCommandJson(std::string_view command, std::string argumentJson,
                                               std::string_view eventText, Completion onComplete,
                                               CommandCaller caller) {
    QueueBlocking(k_commandEndpoint, command, std::move(argumentJson), eventText, std::move(onComplete),
                  std::move(caller));
}

void CommandManager::FriendsCommandJson(std::string_view command, std::string argumentJson,
                                        std::string_view eventText, Completion onComplete, CommandCaller caller) {
    QueueBlocking(k_friendsEndpoint, command, std::move(argumentJson), eventText, std::move(onComplete),
                  std::move(caller));
}

// The completion set here is never empty, so the report is not appended to another batch, and
// SendBatch appends nothing to the report's own.
void CommandManager::PurchaseCommand(const std::string& command, const std::string& argumentsJson,
                                     const std::string& eventText,
                                     economy::PurchaseCommandSender::Completion onComplete) {
    const std::int64_t now = m_playerProgress.GetNormalizedTimestamp();
    Log().Info("Enqueuing Purchase command: " + command + " for transaction " + TransactionOf(argumentsJson));
    WebRequestInfo info = MakeInfo(k_purchaseEndpoint, std::nullopt, command, argumentsJson, eventText, now);
    // Never skipped: this completion is where the purchaser drops a confirmed record.
    info.onComplete = [onComplete = std::move(onComplete)](bool error, std::string text, std::int64_t status) {
        if (onComplete) {
            onComplete(error, text, static_cast<int>(status));
        }
    };
    EnqueueRequest(std::move(info));
}

// Goes straight to the helper and never enters m_queue, so ResetQueue neither drops nor completes
// it. Without a stored token the header is sent with an empty value.
void CommandManager::ProfileBackendCommunityCommand(Completion onComplete, CommandCaller caller) {
    m_events.OnBlockingCommandStarted.Invoke();
    WebRequestHelper::GET(k_communityRoute, {{std::string(k_tokenHeader), StoredToken().value_or(std::string())}},
                          Blocking(std::move(onComplete), std::move(caller)), Behaviour::RESTART_APP);
}

void CommandManager::EnqueueRequest(WebRequestInfo info) {
    if (m_inFlight) {
        m_queue.push_back(std::move(info));
        return;
    }
    SendBatch(std::move(info));
}

// Asks the source on each call, so a resend picks up a token renewed since the first POST. An
// empty text counts as no token.
std::optional<std::string> CommandManager::StoredToken() const {
    std::optional<std::string> token = m_accessToken ? m_accessToken() : std::nullopt;
    if (token && token->empty()) {
        token.reset();
    }
    return token;
}

// Unless a source is set, joins 32 random hex digits and a counter: the third id made this way
// ends in "-3". The counter keeps ids apart within one queue even if the random part repeated.
std::string CommandManager::NewRequestId() {
    if (m_requestIds) {
        return m_requestIds();
    }
    static constexpr char k_hex[] = "0123456789abcdef";
    std::string id;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bits = m_random();
        // Takes the lowest four bits first, so a value ending in 0x2A starts with "a2". The order
        // does not matter for an id.
        for (int digit = 0; digit < 16; ++digit, bits >>= 4) {
            id += k_hex[bits & 0xF];
        }
    }
    return id + "-" + std::to_string(++m_batchCount);
}

// Call only while m_inFlight is null, as EnqueueRequest and ContinueQueue check; a batch already
// there would be replaced.
void CommandManager::SendBatch(WebRequestInfo first) {
    const std::optional<std::string> token = StoredToken();
    if (!token) {
        // Everything waiting would need the token too.
        Log().Error(std::string(k_noToken));
        std::deque<WebRequestInfo> dropped;
        dropped.push_back(std::move(first));
        while (!m_queue.empty()) {
            dropped.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        // Deferred to a later frame because the caller may still be inside the call that queued
        // the command, and completions must not run there.
        CompleteLater(std::move(dropped), k_noToken);
        return;
    }

    auto batch = std::make_shared<Batch>();
    // A store payment report travels alone: its failure must not take other commands with it.
    batch->purchase = first.Endpoint == k_purchaseEndpoint;
    batch->commands.push_back(std::move(first));
    // Appends waiting commands up to the first one with a completion. With A and B plain and C
    // carrying one, the batch is first, A, B; C stays in front and begins a later batch. This
    // leaves the first command as the only one that can have a completion, which FinishBatch and
    // ResetQueue rely on when they complete just front().
    while (!batch->purchase && !m_queue.empty() && !m_queue.front().onComplete) {
        batch->commands.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    batch->requestId = NewRequestId();
    batch->queueField = WriteQueue(batch->commands);
    // Set before Send, so a command queued from here on waits instead of starting a second POST.
    m_inFlight = batch;

    engine::LifetimeWatch alive = m_lifetime.Watch();
    // A payment report that fails leaves its record pending for the next start instead
    // of restarting the game: a report the backend keeps refusing would otherwise end
    // every start in the "Error" scene.
    Send(batch, *token, batch->purchase ? Behaviour::CONTINUE : Behaviour::GET_NEW_TOKEN,
         [this, alive, batch](bool error, std::string text, std::int64_t status) {
        if (alive.Alive()) {
            OnFirstAnswer(batch, error, std::move(text), status);
        }
    });
}

// The whole batch goes to the first command's Base; each command's own endpoint travels inside the
// queue field.
void CommandManager::Send(const std::shared_ptr<Batch>& batch, const std::string& token, Behaviour behaviour,
                          Completion completion) {
    WebRequestHelper::Headers headers{{std::string(k_tokenHeader), token},
                                      {std::string(k_requestIdHeader), batch->requestId}};
    WebRequestHelper::POST(batch->commands.front().Base, "", std::move(headers),
                           {{std::string(k_queueField), batch->queueField}}, std::move(completion), behaviour);
}

void CommandManager::OnFirstAnswer(const std::shared_ptr<Batch>& batch, bool error, std::string text,
                                   std::int64_t status) {
    if (!error) {
        FinishBatch(batch, false, std::move(text), status);
        return;
    }
    if (batch->settled) {
        // Reset while on the wire: its callers know already, and the game restarts.
        if (m_inFlight == batch) {
            m_inFlight.reset();
            ContinueLater();
        }
        return;
    }
    // After a renewed token (401) or any other failure, whose reset and "Error"
    // scene follow right after this resend has left.
    Log().Info("Will retry with a new token...");
    const std::optional<std::string> token = StoredToken();
    if (!token) {
        Log().Error(std::string(k_noToken));
        FinishBatch(batch, true, std::string(k_noToken), 0);
        return;
    }
    // Set before the resend leaves: a ResetQueue that follows then keeps the batch in m_inFlight,
    // and the next POST waits for this answer.
    batch->resend = true;
    engine::LifetimeWatch alive = m_lifetime.Watch();
    // A second failure is not retried; either outcome goes to FinishBatch.
    Send(batch, *token, batch->purchase ? Behaviour::CONTINUE : Behaviour::RESTART_APP,
         [this, alive, batch](bool retryError, std::string retryText, std::int64_t retryStatus) {
        if (!alive.Alive()) {
            return;
        }
        Log().Info(std::string("Has there been an error in the retry? ") + (retryError ? "true" : "false"));
        FinishBatch(batch, retryError, std::move(retryText), retryStatus);
    });
}

// Runs once the batch's fate is known. `current` is false when ResetQueue has already released the
// batch; another may then be in flight, so m_inFlight and the queue are left alone.
void CommandManager::FinishBatch(const std::shared_ptr<Batch>& batch, bool error, std::string text,
                                 std::int64_t status) {
    const bool current = m_inFlight == batch;
    if (current) {
        m_inFlight.reset();
    }
    if (!error) {
        Log().Info("Success: " + Outcome(status, text));
        // The next batch is on its way before this one's completion runs.
        if (current) {
            ContinueQueue();
        }
    } else if (current) {
        ContinueLater();
    }
    if (!batch->settled) {
        // Marked before the completion runs, so that nothing the completion triggers can complete
        // the batch again. Complete stays the last step because the completion may destroy the
        // queue.
        batch->settled = true;
        Complete(batch->commands.front(), error, std::move(text), status);
    }
}

// Checks again because a call posted by ContinueLater can find that another batch has started or
// the queue has been emptied meanwhile.
void CommandManager::ContinueQueue() {
    if (m_inFlight || m_queue.empty()) {
        return;
    }
    WebRequestInfo first = std::move(m_queue.front());
    m_queue.pop_front();
    SendBatch(std::move(first));
}

void CommandManager::ContinueLater() {
    engine::LifetimeWatch alive = m_lifetime.Watch();
    m_engine.Post([this, alive] {
        if (alive.Alive()) {
            ContinueQueue();
        }
    });
}

void CommandManager::CompleteLater(std::deque<WebRequestInfo> commands, std::string_view text) {
    auto dropped = std::make_shared<std::deque<WebRequestInfo>>(std::move(commands));
    // Captures no `this`, so these completions still run if the queue is destroyed first. The
    // shared pointer lets the const lambda modify the commands, as Complete empties each
    // completion.
    m_engine.Post([dropped, text = std::string(text)] {
        for (WebRequestInfo& info : *dropped) {
            Complete(info, true, text, 0);
        }
    });
}

void CommandManager::ResetQueue() {
    std::deque<WebRequestInfo> waiting;
    // Emptied before any completion runs: a command queued by one of them lands in the fresh
    // m_queue and is not dropped by this reset.
    waiting.swap(m_queue);
    // This copy keeps the batch alive after m_inFlight is reset below.
    const std::shared_ptr<Batch> batch = m_inFlight;
    // Only a resend is sure to be answered: a first POST whose token renewal failed
    // never is, and must not hold the queue forever.
    if (batch && !batch->resend) {
        m_inFlight.reset();
    }
    if (batch && !batch->settled) {
        batch->settled = true;
        Complete(batch->commands.front(), true, std::string(k_queueReset), 0);
    }
    for (WebRequestInfo& info : waiting) {
        Complete(info, true, std::string(k_queueReset), 0);
    }
}

std::string CommandManager::WriteQueue(std::span<const WebRequestInfo> commands) {
    std::vector<data::QueuedCommand> queue;
    queue.reserve(commands.size());
    for (const WebRequestInfo& info : commands) {
        // The values are matched to QueuedCommand's members by position. Several are texts, so two
        // swapped ones would still compile but end up under the wrong JSON key.
        queue.push_back({info.Command, info.Arguments, info.Hash, info.ClientProfile, info.Event, info.ts,
                         info.Endpoint});
    }
    return json::Write(queue);
}

}  // namespace backend
