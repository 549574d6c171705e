#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devbackend/AccountStore.h"
#include "devbackend/AvatarFriendsHandlers.h"
#include "devbackend/CommandEndpoint.h"
#include "devbackend/DeeplinkHandler.h"
#include "devbackend/FixtureTables.h"
#include "devbackend/HttpServer.h"
#include "devbackend/LevelHandlers.h"
#include "devbackend/LoginEndpoints.h"
#include "devbackend/PaymentHandler.h"
#include "devbackend/ProfileHandlers.h"
#include "devbackend/ProfileStore.h"
#include "devbackend/PvpLobbyHandlers.h"
#include "devbackend/PvpServer.h"
#include "devbackend/RouteTable.h"
#include "devbackend/ServiceEndpoints.h"
#include "devbackend/StateFile.h"
#include "devbackend/WebSocketEndpoint.h"

namespace devbackend {

struct DevBackendOptions {
    // Not an aggregate, so the many callers that give only the first members
    // ({fixtures, 0}) build without missing-initializer warnings.
    DevBackendOptions(std::filesystem::path fixtures = {}, std::uint16_t listenPort = 0,
                      std::filesystem::path state = {})
        : fixturesFolder(std::move(fixtures)), port(listenPort), stateFile(std::move(state)) {}

    // The folder holding tables/ (the game tables and the text tables) and
    // devbackend/ (the mail list and the live-op definitions).
    std::filesystem::path fixturesFolder;
    // 0: an ephemeral port.
    std::uint16_t port = 0;
    // Empty: accounts and profiles live in memory only (tests). Otherwise Start()
    // loads them from this file and every change to one is written back at
    // once (StateFile), so a restarted backend knows its accounts' refresh tokens.
    std::filesystem::path stateFile;
};

// The loopback stand-in for the game's backend. Out of the box it serves:
//   GET  /version/{version}  the gateway: every service address points here,
//                            over http on 127.0.0.1 ("pvp" as ws://.../pvp)
//   GET  /props-client       the game tables (tables/props.json)
//   POST /props-version      {"result":"OK","propsVersion":<the tables' "Version">}
//                            (or the version SetPropsVersion set)
//   GET  /{lang}.json        the text table of a language (tables/texts_<lang>.json)
//   upgrade /pvp/{email}     the PvP WebSocket channel (Sockets())
//   POST /guest, /login, ... the login service (Login(), on Accounts())
//   POST /enqueued-command   the command queue (Commands())
//   /community, /live-ops/definitions, /track-action, /track-notification,
//   /update-token            (ServiceRoutes())
// Later handlers join through Routes(). Every request is kept in a request log
// a test can read. Handlers run on the server's own thread, one at a time.
class DevBackend {
public:
    static constexpr std::size_t k_maxLoggedRequests = 10'000;
    // The request log drops its oldest requests beyond this many bytes (bodies,
    // headers and fields counted), whatever a local process sends; the latest
    // request is always kept.
    static constexpr std::size_t k_maxLoggedBytes = 16u << 20;

    explicit DevBackend(DevBackendOptions options);
    ~DevBackend();
    DevBackend(const DevBackend&) = delete;
    DevBackend& operator=(const DevBackend&) = delete;

    // Answers an error text, empty on success. With a state file, the first
    // Start() loads it, replacing the accounts and profiles the stores held.
    std::string Start();
    void Stop();

    std::uint16_t Port() const { return m_server.Port(); }
    // "http://127.0.0.1:<port>", what the gateway hands out.
    std::string BaseUrl() const;
    const DevBackendOptions& Options() const { return m_options; }

    RouteTable& Routes() { return m_routes; }
    WebSocketEndpoint& Sockets() { return m_sockets; }
    // The accounts behind the login routes; every authenticated route and the
    // PvP channel accept only a current access token of one of them.
    AccountStore& Accounts() { return m_accounts; }
    LoginEndpoints& Login() { return m_login; }
    // "/enqueued-command" (RegisterHandler for server-decided commands) and the
    // routes of ServiceEndpoints, with what they received.
    CommandEndpoint& Commands() { return m_commands; }
    ServiceEndpoints& ServiceRoutes() { return m_serviceRoutes; }
    // The server-decided "FillDefaultProfile" and "GetNewMissions" (their clock, the
    // default profile a new account gets).
    ProfileHandlers& ProfileCommands() { return m_profileHandlers; }
    LevelHandlers& LevelCommands() { return m_levelHandlers; }
    // The server-decided "notify-payment" and what it granted.
    PaymentHandler& Payments() { return m_payments; }
    // The server-decided "ClaimDeeplink": the prizes a test registers and their claims.
    DeeplinkHandler& Deeplinks() { return m_deeplinks; }
    // Matchmaking ("/mm/..."), the PvP lockstep server on Sockets() and the server-decided
    // "GetLastPVPResult", with their settings and test hooks.
    PvpServer& Pvp() { return m_pvp; }
    // The server-decided "OpenPvpChest" of the lobby's league chests.
    PvpLobbyHandlers& PvpLobby() { return m_pvpLobby; }
    // What "/props-version" reports from now on; none: the fixture tables' version.
    void SetPropsVersion(std::optional<std::string> version);
    // The tables the shared rules and the handlers read: the backend's own copy of its
    // fixture tables, never the client's (a developer `karvo` runs the backend in its
    // process). Never null.
    std::shared_ptr<const data::GameTables> RuleTables();
    // Each account's profile, the one its commands run on.
    ProfileStore& Profiles() { return m_profiles; }
    // A logged-in account without the login exchange (tests): `token` is its
    // current access token and `profile` its stored profile.
    void SeedAccount(const std::string& userId, const std::string& token, data::ProfileData profile);

    // Every request answered or held since the start (the latest
    // k_maxLoggedRequests, within k_maxLoggedBytes), oldest first.
    std::vector<ServerRequest> RequestLog() const;
    void ClearRequestLog();

private:
    void AddFixtureRoutes();
    ServerResponse Dispatch(ServerRequest& request);
    std::optional<ServerResponse> Upgrade(ServerRequest& request, WebSocketUpgrade& upgrade);
    void Log(const ServerRequest& request);
    std::optional<std::string> UserOfToken(const std::string& token) const;
    std::filesystem::path TablesFolder() const { return m_options.fixturesFolder / "tables"; }

    static constexpr std::string_view k_tablesFile = "props.json";

    DevBackendOptions m_options;
    // tables/props.json, read and parsed once per version, shared by every route and handler.
    FixtureTables m_fixtureTables;
    RouteTable m_routes;
    mutable std::mutex m_logMutex;
    std::deque<ServerRequest> m_log;
    std::size_t m_logBytes = 0;
    WebSocketEndpoint m_sockets;
    AccountStore m_accounts;
    LoginEndpoints m_login{m_accounts};
    ProfileStore m_profiles;
    CommandEndpoint m_commands{m_profiles, [this](const std::string& token) { return UserOfToken(token); },
                               [this] { return RuleTables(); }};
    ServiceEndpoints m_serviceRoutes{m_options.fixturesFolder,
                                     [this](const std::string& token) { return UserOfToken(token); }};
    ProfileHandlers m_profileHandlers;
    // On the profile handlers' clock, the one a test sets for the whole backend.
    LevelHandlers m_levelHandlers{[this] { return RuleTables(); }, [this] { return m_profileHandlers.Now().ToUnixSeconds(); }};
    PaymentHandler m_payments;
    DeeplinkHandler m_deeplinks;
    AvatarFriendsHandlers m_avatarFriends{[this] { return RuleTables(); }};
    PvpServer m_pvp{m_accounts, m_profiles, m_sockets, [this] { return RuleTables(); }};
    PvpLobbyHandlers m_pvpLobby{[this] { return RuleTables(); }};
    mutable std::mutex m_propsVersionMutex;
    std::optional<std::string> m_propsVersion;
    // None without a state file; loaded once, by the first Start().
    std::unique_ptr<StateFile> m_stateFile;
    bool m_stateLoaded = false;
    // Last: stopped (and its thread joined) before the members its handlers use go away.
    HttpServer m_server;
};

}  // namespace devbackend
