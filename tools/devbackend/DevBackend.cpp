#include "devbackend/DevBackend.h"

#include <fstream>
#include <sstream>

#include "json/Json.h"

namespace devbackend {
namespace {

constexpr std::uintmax_t k_maxFixtureBytes = 64u << 20;
constexpr std::string_view k_tablesFile = "props.json";

// Language codes as they appear in text-table names ("en", "pt-BR"); nothing
// that could step out of the tables folder.
bool IsLanguageCode(std::string_view code) {
    if (code.empty() || code.size() > 16) {
        return false;
    }
    for (const char c : code) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                             c == '_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> ReadFixture(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > k_maxFixtureBytes) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
}

struct TablesVersion {
    std::string Version;

    static constexpr auto JsonMembers() { return std::tuple{json::Member("Version", &TablesVersion::Version)}; }
};

}  // namespace

DevBackend::DevBackend(DevBackendOptions options)
    : m_options(std::move(options)),
      m_server([this](ServerRequest& request) { return Dispatch(request); },
               [this](ServerRequest& request, WebSocketUpgrade& upgrade) { return Upgrade(request, upgrade); }) {
    AddFixtureRoutes();
}

DevBackend::~DevBackend() { Stop(); }

std::string DevBackend::Start() { return m_server.Start(m_options.port); }

void DevBackend::Stop() { m_server.Stop(); }

std::string DevBackend::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

std::vector<ServerRequest> DevBackend::RequestLog() const {
    std::lock_guard lock(m_logMutex);
    return {m_log.begin(), m_log.end()};
}

void DevBackend::ClearRequestLog() {
    std::lock_guard lock(m_logMutex);
    m_log.clear();
}

void DevBackend::Log(const ServerRequest& request) {
    std::lock_guard lock(m_logMutex);
    m_log.push_back(request);
    if (m_log.size() > k_maxLoggedRequests) {
        m_log.pop_front();
    }
}

std::optional<ServerResponse> DevBackend::Upgrade(ServerRequest& request, WebSocketUpgrade& upgrade) {
    Log(request);
    return m_sockets.Accept(request, upgrade);
}

ServerResponse DevBackend::Dispatch(ServerRequest& request) {
    RouteTable::Match match = m_routes.Find(request.method, request.path);
    request.parameters = match.parameters;
    Log(request);
    if (!match.handler) {
        return match.otherMethod ? ServerResponse::Error(405, "method not allowed")
                                 : ServerResponse::Error(404, "no route for " + request.path);
    }
    return (*match.handler)(request);
}

void DevBackend::AddFixtureRoutes() {
    m_routes.Add("GET", "/version/{version}", [this](const ServerRequest&) {
        const std::string base = BaseUrl();
        json::Writer writer;
        writer.BeginObject();
        writer.Key("login");
        writer.Value(base);
        writer.Key("props");
        writer.Value(base);
        writer.Key("aeon");
        writer.Value(base);
        writer.Key("pvp");
        writer.Value("ws://127.0.0.1:" + std::to_string(Port()) + "/pvp");
        writer.Key("friends");
        writer.Value(base);
        writer.EndObject();
        return ServerResponse::Json(writer.Take());
    });

    m_routes.Add("GET", "/props-client", [this](const ServerRequest&) {
        std::optional<std::string> tables = ReadFixture(TablesFolder() / k_tablesFile);
        if (!tables) {
            return ServerResponse::Error(500, "game tables missing from the fixtures");
        }
        return ServerResponse::Json(std::move(*tables));
    });

    m_routes.Add("POST", "/props-version", [this](const ServerRequest&) {
        std::optional<std::string> tables = ReadFixture(TablesFolder() / k_tablesFile);
        TablesVersion version;
        if (!tables || !json::Read(*tables, version)) {
            return ServerResponse::Error(500, "game tables missing from the fixtures");
        }
        json::Writer writer;
        writer.BeginObject();
        writer.Key("result");
        writer.Value("OK");
        writer.Key("propsVersion");
        writer.Value(version.Version);
        writer.EndObject();
        return ServerResponse::Json(writer.Take());
    });

    m_routes.Add("GET", "/{lang}.json", [this](const ServerRequest& request) {
        const std::string& language = request.Parameter("lang");
        if (!IsLanguageCode(language)) {
            return ServerResponse::Error(404, "no such language");
        }
        std::optional<std::string> texts = ReadFixture(TablesFolder() / ("texts_" + language + ".json"));
        if (!texts) {
            return ServerResponse::Error(404, "no texts for " + language);
        }
        return ServerResponse::Json(std::move(*texts));
    });
}

}  // namespace devbackend
