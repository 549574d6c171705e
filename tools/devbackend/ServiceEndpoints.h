#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devbackend/RouteTable.h"

namespace devbackend {

// The smaller routes of the login service and the push-token service:
//   GET  /community             the mail list (devbackend/community.json), access token required
//   GET  /live-ops/definitions  the live-op definitions (devbackend/liveops.json)
//   POST /track-action          a tracked action (form), access token required
//   POST /track-notification    a notification event (form), access token required
//   POST /update-token          a push token (JSON {"id", "provider", "token"}), no access token
// Every accepted tracking or push-token call is recorded in the order received.
// Every method may be called from any thread.
class ServiceEndpoints {
public:
    // The account (user id) whose current access token this is; none otherwise.
    using TokenLookup = std::function<std::optional<std::string>(const std::string& token)>;

    struct Call {
        std::string path;
        // The account of the token; empty for "/update-token".
        std::string userId;
        // The form fields in order; for "/update-token" the members "id",
        // "provider" and "token".
        Fields fields;
    };

    // `fixturesFolder` holds devbackend/ with the two JSON answers.
    ServiceEndpoints(std::filesystem::path fixturesFolder, TokenLookup tokens);

    void Register(RouteTable& routes);

    std::vector<Call> Calls() const;
    void ClearCalls();

private:
    std::optional<std::string> UserOf(const ServerRequest& request) const;
    ServerResponse Fixture(std::string_view fileName) const;
    ServerResponse Track(const ServerRequest& request);
    ServerResponse UpdateToken(const ServerRequest& request);
    void Record(Call call);

    std::filesystem::path m_folder;
    TokenLookup m_tokens;
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

}  // namespace devbackend
