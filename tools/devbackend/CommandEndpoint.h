#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/schema/StringifiedEvent.h"
#include "data/ProfileResolver.h"
#include "data/ProfileResolverResponse.h"
#include "data/QueuedCommand.h"
#include "devbackend/RouteTable.h"
#include "json/Json.h"

namespace devbackend {

class ProfileStore;

using data::QueuedCommand;

// POST "/enqueued-command": the backend's end of the client's command queue.
//
// The "X-Access-Token" must be a current token (401 otherwise). The "queue" field
// is applied as a whole to a copy of the account's stored profile, command by
// command in order, and stored back only when every command went through; one
// that cannot be applied refuses the whole batch (400, or the status its handler
// chose) and changes nothing. A command with a handler runs it; otherwise a
// command with a shared profile rule runs that rule at the command's own "ts", and
// a locally mirrored one has its "hash" compared with the checksum of the profile
// the rule left (a difference is recorded; the backend's profile still wins).
//
// The answer is a profile reply: the first command's result, meta and events,
// with the profile after the whole batch. A batch that carries an "X-Request-Id"
// is applied once: a repeat of the same id from the same account gets the stored
// answer again.
//
// Handlers run on the server's thread; every method may be called from any thread.
class CommandEndpoint {
public:
    static constexpr std::string_view k_route = "/enqueued-command";
    static constexpr std::size_t k_maxStoredReplies = 1000;

    // The account (user id) whose current access token this is; none otherwise.
    using TokenLookup = std::function<std::optional<std::string>(const std::string& token)>;

    // What a server-decided command's handler works on.
    struct Context {
        const std::string& userId;
        const std::string& command;
        // The argument's JSON text ("null" when none was sent).
        const std::string& arguments;
        // The command's server time, Unix seconds.
        std::int64_t now;
        // The account's profile as the batch has left it so far; change it in place.
        data::ProfileData& profile;
        // False for an account that had no stored profile before this batch (its
        // profile then starts empty).
        bool profileStored;
        // Work to do only once the batch is stored (a handler's own memory of what the
        // profile now holds): dropped when a later command refuses the batch. Null when a
        // handler is called directly: AfterCommit then runs the work at once.
        std::vector<std::function<void()>>* afterCommit = nullptr;
        // Tells the batches apart (0 when called directly); batches run one at a time.
        std::uint64_t batch = 0;

        void AfterCommit(std::function<void()> work) const {
            if (afterCommit != nullptr) {
                afterCommit->push_back(std::move(work));
            } else {
                work();
            }
        }
    };
    struct Outcome {
        data::ProfileResolverResult result = data::ProfileResolverResult::OK;
        std::optional<std::string> meta;
        std::vector<analytics::StringifiedEvent> es;
    };
    // Throw CommandRefused (or any exception, answered 400) to refuse the batch.
    using Handler = std::function<Outcome(Context& context)>;

    class CommandRefused : public std::runtime_error {
    public:
        CommandRefused(int status, const std::string& message) : std::runtime_error(message), m_status(status) {}
        int Status() const { return m_status; }

    private:
        int m_status;
    };

    // A locally mirrored command whose checksum differed from the backend's.
    struct ChecksumMismatch {
        std::string userId;
        std::string command;
        std::optional<std::string> clientHash;
        std::string backendHash;
    };
    // One command applied (in a batch that went through), in order.
    struct AppliedCommand {
        std::string userId;
        std::string command;
        std::string arguments;
        std::string requestId;
    };

    // `profiles` must outlive the endpoint. `tables` feeds the shared rules.
    CommandEndpoint(ProfileStore& profiles, TokenLookup tokens, data::ProfileResolver::TablesSource tables);

    void Register(RouteTable& routes);
    // Adds or replaces the handler of a command name; it wins over a shared rule of that name.
    void RegisterHandler(std::string command, Handler handler);

    std::vector<ChecksumMismatch> Mismatches() const;
    std::vector<AppliedCommand> Applied() const;

    ServerResponse Handle(const ServerRequest& request);

private:
    ServerResponse Apply(const std::string& userId, const std::string& requestId, const std::string& queue);
    struct Batch {
        std::uint64_t id = 0;
        std::vector<std::function<void()>> afterCommit;
    };
    Outcome ApplyOne(const std::string& userId, const QueuedCommand& command, data::ProfileData& profile,
                     bool profileStored, std::vector<ChecksumMismatch>& mismatches, Batch& batch);
    void StoreReply(const std::string& userId, const std::string& requestId, const ServerResponse& response);

    ProfileStore& m_profiles;
    TokenLookup m_tokens;
    data::ProfileResolver m_resolver;

    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const Handler>> m_handlers;
    // (user id, request id) -> the answer given, oldest first for eviction.
    std::map<std::pair<std::string, std::string>, ServerResponse> m_replies;
    std::deque<std::pair<std::string, std::string>> m_replyOrder;
    std::vector<ChecksumMismatch> m_mismatches;
    std::vector<AppliedCommand> m_applied;
    std::uint64_t m_batches = 0;
};

}  // namespace devbackend
