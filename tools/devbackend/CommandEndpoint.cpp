/*
 * Turns a queue of client commands into one all-or-nothing change of a stored profile. Handle
 * checks the token, answers a repeated request id from the stored replies, and otherwise passes
 * the queue to Apply. Apply runs the commands through ApplyOne on a working copy, stores that copy
 * once the loop has finished, then records what was applied and runs the deferred work. The mutex
 * guards the handler map, replies, records and batch counter, and is released while handlers and
 * rules run, so these may call back into the endpoint.
 */
#include "devbackend/CommandEndpoint.h"

#include <charconv>
#include <exception>

#include "data/CommandTable.h"
#include "devbackend/ProfileStore.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

constexpr std::size_t k_maxCommandsPerBatch = 1000;

// The whole text must be one integer: for "12.5" parsing stops at the dot, next differs from end,
// and the batch is refused. A value too large for 64 bits is refused through the error code.
std::int64_t ParseSeconds(const std::optional<std::string>& text) {
    std::int64_t value = 0;
    if (!text || text->empty()) {
        throw CommandEndpoint::CommandRefused(400, "a command without \"ts\"");
    }
    const char* end = text->data() + text->size();
    const auto [next, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || next != end) {
        throw CommandEndpoint::CommandRefused(400, "\"ts\" is not whole seconds: " + *text);
    }
    return value;
}

// Each kind travels on its own route; a rule the client never sends goes as a plain command.
std::string_view ExpectedEndpoint(data::CommandKind kind) {
    return kind == data::CommandKind::Local ? data::CommandTable::Endpoint(data::CommandKind::Mirrored)
                                            : data::CommandTable::Endpoint(kind);
}

}  // namespace

CommandEndpoint::CommandEndpoint(ProfileStore& profiles, TokenLookup tokens,
                                 data::ProfileResolver::TablesSource tables)
    // No rule the client sends reads the device clock; the one that would is refused.
    : m_profiles(profiles), m_tokens(std::move(tokens)), m_resolver(std::move(tables), {}) {}

void CommandEndpoint::Register(RouteTable& routes) {
    routes.Add("POST", std::string(k_route), [this](const ServerRequest& request) { return Handle(request); });
}

void CommandEndpoint::RegisterHandler(std::string command, Handler handler) {
    std::lock_guard lock(m_mutex);
    // ApplyOne copies this pointer under the lock and calls the handler after releasing it, so
    // replacing a handler doesn't destroy one that is still running.
    m_handlers.insert_or_assign(std::move(command), std::make_shared<const Handler>(std::move(handler)));
}

std::vector<CommandEndpoint::ChecksumMismatch> CommandEndpoint::Mismatches() const {
    std::lock_guard lock(m_mutex);
    return m_mismatches;
}

std::vector<CommandEndpoint::AppliedCommand> CommandEndpoint::Applied() const {
    std::lock_guard lock(m_mutex);
    return m_applied;
}

ServerResponse CommandEndpoint::Handle(const ServerRequest& request) {
    const std::string* token = request.Header("X-Access-Token");
    const std::optional<std::string> userId = token != nullptr && m_tokens ? m_tokens(*token) : std::nullopt;
    if (!userId) {
        return ServerResponse::Error(401, "the access token is missing or not current");
    }
    const std::string* queue = request.Field("queue");
    if (queue == nullptr) {
        return ServerResponse::Error(400, "no \"queue\" field");
    }
    const std::string* requestIdHeader = request.Header("X-Request-Id");
    const std::string requestId = requestIdHeader != nullptr ? *requestIdHeader : std::string();
    // Without a request id nothing is looked up or stored, so sending the same queue again applies
    // it again.
    if (!requestId.empty()) {
        std::lock_guard lock(m_mutex);
        if (const auto stored = m_replies.find({*userId, requestId}); stored != m_replies.end()) {
            return stored->second;
        }
    }
    ServerResponse response = Apply(*userId, requestId, *queue);
    if (!requestId.empty()) {
        // Error answers from Apply are kept too: repeating the id of a refused batch returns the
        // same refusal without another try.
        StoreReply(*userId, requestId, response);
    }
    return response;
}

ServerResponse CommandEndpoint::Apply(const std::string& userId, const std::string& requestId,
                                      const std::string& queue) {
    std::vector<QueuedCommand> commands;
    if (const json::Result read = json::Read(queue, commands); !read) {
        return ServerResponse::Error(400, "the queue is not a list of commands: " + read.Message());
    }
    // Refusing an empty queue also guarantees that first is set when the reply is built below.
    if (commands.empty() || commands.size() > k_maxCommandsPerBatch) {
        return ServerResponse::Error(400, "a queue holds 1 to " + std::to_string(k_maxCommandsPerBatch) + " commands");
    }

    std::optional<data::ProfileData> stored = m_profiles.Get(userId);
    const bool profileStored = stored.has_value();
    data::ProfileData working = stored ? std::move(*stored) : data::ProfileData{};
    std::vector<ChecksumMismatch> mismatches;
    std::optional<Outcome> first;
    Batch batch;
    {
        std::lock_guard lock(m_mutex);
        // Counting before use makes the first id 1, which leaves 0 for handlers called directly. A
        // batch refused later still uses up its number.
        batch.id = ++m_batches;
    }
    try {
        for (const QueuedCommand& command : commands) {
            Outcome outcome = ApplyOne(userId, command, working, profileStored, mismatches, batch);
            // Later outcomes are dropped, but their changes to working stay.
            if (!first) {
                first = std::move(outcome);
            }
        }
    } catch (const CommandRefused& refused) {
        return ServerResponse::Error(refused.Status(), refused.what());
    } catch (const std::exception& error) {
        return ServerResponse::Error(400, std::string("the command failed: ") + error.what());
    }

    data::ProfileResolverResponse reply;
    reply.result = first->result;
    // Copied here because the next step moves working into the store.
    reply.profile = working;
    reply.meta = std::move(first->meta);
    reply.es = std::move(first->es);
    m_profiles.Put(userId, std::move(working));
    {
        std::lock_guard lock(m_mutex);
        // Mismatches are gathered locally and published only now, so a refused batch leaves no
        // record of them.
        for (ChecksumMismatch& mismatch : mismatches) {
            logging::Logger::Instance().Warning("devbackend: checksum of " + mismatch.command + " differs: client " +
                                                mismatch.clientHash.value_or("null") + ", backend " +
                                                mismatch.backendHash);
            m_mismatches.push_back(std::move(mismatch));
        }
        for (const QueuedCommand& command : commands) {
            // The name can be dereferenced because ApplyOne has already thrown for a command
            // without one.
            m_applied.push_back({userId, *command.command, command.arguments.value_or("null"), requestId});
        }
    }
    // Outside the lock: the work takes the handlers' own locks.
    for (const std::function<void()>& work : batch.afterCommit) work();
    return ServerResponse::Json(json::Write(reply));
}

CommandEndpoint::Outcome CommandEndpoint::ApplyOne(const std::string& userId, const QueuedCommand& command,
                                                   data::ProfileData& profile, bool profileStored,
                                                   std::vector<ChecksumMismatch>& mismatches, Batch& batch) {
    if (!command.command || command.command->empty()) {
        throw CommandRefused(400, "a command without a name");
    }
    const std::string& name = *command.command;
    const std::string arguments = command.arguments.value_or("null");
    // Parsed before the handler is looked up, so a command with its own handler needs a valid "ts"
    // as well.
    const std::int64_t now = ParseSeconds(command.ts);
    const std::optional<data::CommandKind> kind = data::CommandTable::Find(name);
    // Names missing from the command table skip this check, and a missing endpoint counts as empty
    // text.
    if (kind && command.endPoint.value_or(std::string()) != ExpectedEndpoint(*kind)) {
        throw CommandRefused(400, name + " does not go to " + command.endPoint.value_or("null"));
    }

    std::shared_ptr<const Handler> handler;
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_handlers.find(name); found != m_handlers.end()) {
            handler = found->second;
        }
    }
    if (handler) {
        // The context refers to locals of this call, such as arguments. Work deferred with
        // AfterCommit runs after they are gone, so it must capture copies.
        Context context{userId, name, arguments, now, profile, profileStored, &batch.afterCommit, batch.id};
        return (*handler)(context);
    }
    if (data::ProfileResolver::FindRule(name) == nullptr) {
        throw CommandRefused(501, "no handler for " + name);
    }

    std::string backendHash;
    data::ProfileResolverResponse response =
        m_resolver.ApplyRule(name, profile, arguments, now, command.evnt.value_or(std::string()),
                             [&backendHash](data::ProfileResolver::AppliedCommand applied) {
                                 backendHash = std::move(applied.Hash);
                             });
    // A missing client hash compares unequal to any string, so it is recorded as a mismatch. The
    // command still counts as applied.
    if (kind == data::CommandKind::Mirrored && command.hash != backendHash) {
        mismatches.push_back({userId, name, command.hash, backendHash});
    }
    return {response.result, std::move(response.meta), std::move(response.es)};
}

void CommandEndpoint::StoreReply(const std::string& userId, const std::string& requestId,
                                 const ServerResponse& response) {
    std::lock_guard lock(m_mutex);
    const std::pair<std::string, std::string> key{userId, requestId};
    // False means the key was already stored: the answer is replaced, but the key keeps its place
    // in the eviction order and isn't queued twice.
    if (!m_replies.insert_or_assign(key, response).second) {
        return;
    }
    m_replyOrder.push_back(key);
    // Map and queue hold the same keys and shrink together: with a limit of 1000, storing the
    // 1001st id forgets the oldest, whose repeat would then be applied as a new batch.
    if (m_replyOrder.size() > k_maxStoredReplies) {
        m_replies.erase(m_replyOrder.front());
        m_replyOrder.pop_front();
    }
}

}  // namespace devbackend
