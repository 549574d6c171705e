/*
 * Wires the stores, endpoints and command handlers into one loopback HTTP server and answers the
 * fixture routes itself. The constructor registers the handlers and loads the tables, but no
 * request is served until Start, which first loads the state file if there is one. A plain request
 * goes through Dispatch, which matches it, logs it and calls its handler; a WebSocket upgrade goes
 * through Upgrade to m_sockets. The request log and the props version have a mutex each.
 */
#include "devbackend/DevBackend.h"

#include "json/Json.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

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

// What a logged request holds, roughly: its texts and a little for each piece.
std::size_t LoggedBytes(const ServerRequest& request) {
    // An estimate, but it must come out the same when a request enters the log and when it leaves,
    // since Log adds it to m_logBytes and later subtracts it.
    constexpr std::size_t k_perPiece = 32;
    std::size_t bytes = sizeof(ServerRequest) + request.method.size() + request.path.size() + request.query.size() +
                        request.body.size();
    for (const Fields* fields : {&request.headers, &request.form}) {
        for (const auto& [name, value] : *fields) {
            bytes += name.size() + value.size() + k_perPiece;
        }
    }
    for (const auto& [name, value] : request.parameters) {
        bytes += name.size() + value.size() + k_perPiece;
    }
    return bytes;
}

}  // namespace

// Member order matters here: TablesFolder() reads m_options, so that must be built before
// m_fixtureTables, and m_server is built last, after the members its two callbacks use.
DevBackend::DevBackend(DevBackendOptions options)
    : m_options(std::move(options)),
      m_fixtureTables(TablesFolder() / k_tablesFile),
      m_server([this](ServerRequest& request) { return Dispatch(request); },
               [this](ServerRequest& request, WebSocketUpgrade& upgrade) { return Upgrade(request, upgrade); }) {
    AddFixtureRoutes();
    m_login.Register(m_routes);
    m_commands.Register(m_routes);
    m_serviceRoutes.Register(m_routes);
    // Without its fixtures "FillDefaultProfile" refuses (503); the rest still serves.
    if (const std::string error = m_profileHandlers.LoadDefaultProfile(m_options.fixturesFolder); !error.empty()) {
        logging::Logger::Instance().Warning("devbackend: " + error);
    }
    m_profileHandlers.Register(m_commands);
    m_levelHandlers.Register(m_commands);
    m_payments.Register(m_commands);
    // The handlers take their tables from the one parsed copy, and again from every later
    // version of the file. Without game tables "FillDefaultProfile" refuses (503) and every
    // "notify-payment" is answered KO; nothing is granted.
    m_fixtureTables.SetListener([this](const FixtureTables::Snapshot& snapshot) {
        // Runs inside Current() before the new snapshot is published, so the tables come from the
        // argument and not from RuleTables(). The list is built before the loop starts, so both
        // handlers get the tables even when the first reports an error.
        for (const std::string& error :
             {m_profileHandlers.SetTables(*snapshot.tables), m_payments.Load(*snapshot.tables)}) {
            if (!error.empty()) logging::Logger::Instance().Warning("devbackend: " + error);
        }
    });
    (void)m_fixtureTables.Current();
    m_deeplinks.Register(m_commands);
    m_avatarFriends.Register(m_commands);
    m_pvp.Register(m_routes, m_commands);
    m_pvpLobby.Register(m_commands);
    m_sockets.SetTokenCheck(
        [this](const std::string& email, const std::string& token) { return m_accounts.ValidTokenFor(email, token); });
    // A link answer that points at another account carries that account's stored profile.
    m_login.SetProfileText([this](const std::string& userId) {
        const std::optional<data::ProfileData> profile = m_profiles.Get(userId);
        return profile ? json::Write(*profile) : std::string("{}");
    });
    if (!m_options.stateFile.empty()) {
        m_stateFile = std::make_unique<StateFile>(m_options.stateFile, m_accounts, m_profiles);
    }
}

DevBackend::~DevBackend() {
    // The server goes first so that no request changes a store during the teardown. m_stateFile is
    // declared after both stores and so destroyed before them; with the listeners cleared, no late
    // change can call Save on it.
    Stop();
    m_accounts.SetChangeListener(nullptr);
    m_profiles.SetChangeListener(nullptr);
}

std::string DevBackend::Start() {
    if (m_stateFile && !m_stateLoaded) {
        // Kept across Stop, so a second Start goes on with the accounts in memory instead of
        // reading the file over them.
        m_stateLoaded = true;
        m_stateFile->Load();
        // Only now: a save before the load would have overwritten the stored state.
        m_accounts.SetChangeListener([this] { m_stateFile->Save(); });
        m_profiles.SetChangeListener([this] { m_stateFile->Save(); });
    }
    return m_server.Start(m_options.port);
}

void DevBackend::Stop() { m_server.Stop(); }

void DevBackend::SeedAccount(const std::string& userId, const std::string& token, data::ProfileData profile) {
    m_accounts.SeedAccount(userId, token);
    m_profiles.Put(userId, std::move(profile));
}

std::optional<std::string> DevBackend::UserOfToken(const std::string& token) const {
    std::optional<Account> account = m_accounts.FindByToken(token);
    return account ? std::optional<std::string>(std::move(account->userId)) : std::nullopt;
}

// Current() compares the file's size and write time on each call, so an edited file takes effect
// without a restart; a version that doesn't parse leaves the last good set in use.
std::shared_ptr<const data::GameTables> DevBackend::RuleTables() { return m_fixtureTables.Current()->tables; }

void DevBackend::SetPropsVersion(std::optional<std::string> version) {
    std::lock_guard lock(m_propsVersionMutex);
    m_propsVersion = std::move(version);
}

std::string DevBackend::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

std::vector<ServerRequest> DevBackend::RequestLog() const {
    std::lock_guard lock(m_logMutex);
    return {m_log.begin(), m_log.end()};
}

void DevBackend::ClearRequestLog() {
    std::lock_guard lock(m_logMutex);
    m_log.clear();
    m_logBytes = 0;
}

void DevBackend::Log(const ServerRequest& request) {
    std::lock_guard lock(m_logMutex);
    m_log.push_back(request);
    m_logBytes += LoggedBytes(request);
    // A request of 20 MiB is over the 16 MiB limit by itself: the older ones are dropped until
    // size() is 1, and it stays.
    while (m_log.size() > 1 && (m_log.size() > k_maxLoggedRequests || m_logBytes > k_maxLoggedBytes)) {
        m_logBytes -= LoggedBytes(m_log.front());
        m_log.pop_front();
    }
}

std::optional<ServerResponse> DevBackend::Upgrade(ServerRequest& request, WebSocketUpgrade& upgrade) {
    Log(request);
    return m_sockets.Accept(request, upgrade);
}

ServerResponse DevBackend::Dispatch(ServerRequest& request) {
    RouteTable::Match match = m_routes.Find(request.method, request.path);
    // Set before Log, which stores a copy, so that the log holds the parameters too; a handler
    // reads them through request.Parameter. Requests without a route are logged as well.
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
        // With port 0 the number is known only once the server has started, so the address is
        // built for each request and not when the route is added.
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
        FixtureTables::Served tables = m_fixtureTables.CurrentWithFile();
        // Only opening the file decides: a props.json that doesn't parse is still served as it
        // stands.
        if (!tables.file) {
            return ServerResponse::Error(500, "game tables missing from the fixtures");
        }
        return ServerResponse::File(std::move(tables.file), "application/json");
    });

    m_routes.Add("POST", "/props-version", [this](const ServerRequest&) {
        std::optional<std::string> overridden;
        {
            std::lock_guard lock(m_propsVersionMutex);
            // Copied under the lock and used after it, so that SetPropsVersion needn't wait while
            // Current() parses a changed file.
            overridden = m_propsVersion;
        }
        std::string version;
        if (overridden) {
            version = std::move(*overridden);
        } else {
            const std::shared_ptr<const FixtureTables::Snapshot> tables = m_fixtureTables.Current();
            // Unset when the file can't be read, or when neither the full load nor the
            // version-only read accepts it. A refused file with a readable version reports that
            // version, while RuleTables() keeps the older set.
            if (!tables->version) {
                return ServerResponse::Error(500, "game tables missing from the fixtures");
            }
            version = *tables->version;
        }
        json::Writer writer;
        writer.BeginObject();
        writer.Key("result");
        writer.Value("OK");
        writer.Key("propsVersion");
        writer.Value(version);
        writer.EndObject();
        return ServerResponse::Json(writer.Take());
    });

    m_routes.Add("GET", "/{lang}.json", [this](const ServerRequest& request) {
        const std::string& language = request.Parameter("lang");
        if (!IsLanguageCode(language)) {
            return ServerResponse::Error(404, "no such language");
        }
        // Read from disk on every request, so an edited file shows at once: "pt-BR" becomes
        // texts_pt-BR.json. The check above has to come before the code is put into a path.
        std::optional<std::string> texts = ReadFixtureFile(TablesFolder() / ("texts_" + language + ".json"));
        if (!texts) {
            return ServerResponse::Error(404, "no texts for " + language);
        }
        return ServerResponse::Json(std::move(*texts));
    });
}

}  // namespace devbackend
