/*
 * Answers a handful of small routes from two sources: JSON files in the fixtures folder, and an
 * in-memory log of accepted POST calls. Register ties each path to a handler. The tracking
 * handlers first resolve the access token to an account, the push-token handler first parses its
 * JSON, and both then go through Record. Calls and ClearCalls read and reset that log, which is
 * the only member changed after construction and is guarded by m_mutex.
 */
#include "devbackend/ServiceEndpoints.h"

#include <fstream>
#include <sstream>

#include "json/Json.h"

namespace devbackend {
namespace {

constexpr std::uintmax_t k_maxFixtureBytes = 16u << 20;
// Once this many calls are held, Record drops further ones while the client still gets its OK;
// ClearCalls makes room again.
constexpr std::size_t k_maxRecordedCalls = 10'000;

// The members are optional so that UpdateToken can tell one that was left out from one that is an
// empty string, which it accepts.
struct PushToken {
    std::optional<std::string> id;
    std::optional<std::string> provider;
    std::optional<std::string> token;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("id", &PushToken::id), json::Member("provider", &PushToken::provider),
                          json::Member("token", &PushToken::token)};
    }
};

ServerResponse Accepted() { return ServerResponse::Json(R"({"result":"OK"})"); }

}  // namespace

ServiceEndpoints::ServiceEndpoints(std::filesystem::path fixturesFolder, TokenLookup tokens)
    : m_folder(std::move(fixturesFolder)), m_tokens(std::move(tokens)) {}

// The handlers capture `this`, so this object must outlive every use of the routes added here.
void ServiceEndpoints::Register(RouteTable& routes) {
    routes.Add("GET", "/community", [this](const ServerRequest& request) {
        if (!UserOf(request)) {
            return ServerResponse::Error(401, "the access token is missing or not current");
        }
        return Fixture("community.json");
    });
    routes.Add("GET", "/live-ops/definitions", [this](const ServerRequest&) { return Fixture("liveops.json"); });
    routes.Add("POST", "/track-action", [this](const ServerRequest& request) { return Track(request); });
    routes.Add("POST", "/track-notification", [this](const ServerRequest& request) { return Track(request); });
    routes.Add("POST", "/update-token", [this](const ServerRequest& request) { return UpdateToken(request); });
}

std::vector<ServiceEndpoints::Call> ServiceEndpoints::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void ServiceEndpoints::ClearCalls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

// Yields no account when the header is absent or no lookup was given; calling an empty
// std::function would throw.
std::optional<std::string> ServiceEndpoints::UserOf(const ServerRequest& request) const {
    const std::string* token = request.Header("X-Access-Token");
    return token != nullptr && m_tokens ? m_tokens(*token) : std::nullopt;
}

// Reads the file anew on each call, so an edited fixture shows without a restart. The size query
// reports through `error` instead of throwing, and a failure becomes a 500 answer.
ServerResponse ServiceEndpoints::Fixture(std::string_view fileName) const {
    const std::filesystem::path path = m_folder / "devbackend" / fileName;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || size > k_maxFixtureBytes || !file) {
        return ServerResponse::Error(500, std::string(fileName) + " missing from the fixtures");
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return ServerResponse::Json(std::move(bytes).str());
}

ServerResponse ServiceEndpoints::Track(const ServerRequest& request) {
    std::optional<std::string> userId = UserOf(request);
    if (!userId) {
        return ServerResponse::Error(401, "the access token is missing or not current");
    }
    // The path is stored because both tracking routes share this method and only it tells them
    // apart in the log.
    Record({request.path, std::move(*userId), request.form});
    return Accepted();
}

ServerResponse ServiceEndpoints::UpdateToken(const ServerRequest& request) {
    PushToken token;
    if (const json::Result read = json::Read(request.body, token); !read) {
        return ServerResponse::Error(400, "not a push token: " + read.Message());
    }
    if (!token.id || !token.provider || !token.token) {
        return ServerResponse::Error(400, "a push token needs \"id\", \"provider\" and \"token\"");
    }
    Record({request.path, std::string(), {{"id", *token.id}, {"provider", *token.provider}, {"token", *token.token}}});
    return Accepted();
}

void ServiceEndpoints::Record(Call call) {
    std::lock_guard lock(m_mutex);
    if (m_calls.size() < k_maxRecordedCalls) {
        m_calls.push_back(std::move(call));
    }
}

}  // namespace devbackend
