#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "devbackend/HttpServer.h"
#include "devbackend/RouteTable.h"
#include "devbackend/WebSocketEndpoint.h"

namespace devbackend {

struct DevBackendOptions {
    // The folder holding tables/ (the game tables and the text tables).
    std::filesystem::path fixturesFolder;
    // 0: an ephemeral port.
    std::uint16_t port = 0;
};

// The loopback stand-in for the game's backend. Out of the box it serves:
//   GET  /version/{version}  the gateway: every service address points here,
//                            over http on 127.0.0.1 ("pvp" as ws://.../pvp)
//   GET  /props-client       the game tables (tables/props.json)
//   POST /props-version      {"result":"OK","propsVersion":<the tables' "Version">}
//   GET  /{lang}.json        the text table of a language (tables/texts_<lang>.json)
//   upgrade /pvp/{email}     the PvP WebSocket channel (Sockets())
// Later handlers join through Routes(). Every request is kept in a request log
// a test can read. Handlers run on the server's own thread, one at a time.
class DevBackend {
public:
    static constexpr std::size_t k_maxLoggedRequests = 10'000;

    explicit DevBackend(DevBackendOptions options);
    ~DevBackend();
    DevBackend(const DevBackend&) = delete;
    DevBackend& operator=(const DevBackend&) = delete;

    // Answers an error text, empty on success.
    std::string Start();
    void Stop();

    std::uint16_t Port() const { return m_server.Port(); }
    // "http://127.0.0.1:<port>", what the gateway hands out.
    std::string BaseUrl() const;
    const DevBackendOptions& Options() const { return m_options; }

    RouteTable& Routes() { return m_routes; }
    WebSocketEndpoint& Sockets() { return m_sockets; }

    // Every request answered or held since the start (the latest
    // k_maxLoggedRequests), oldest first.
    std::vector<ServerRequest> RequestLog() const;
    void ClearRequestLog();

private:
    void AddFixtureRoutes();
    ServerResponse Dispatch(ServerRequest& request);
    std::optional<ServerResponse> Upgrade(ServerRequest& request, WebSocketUpgrade& upgrade);
    void Log(const ServerRequest& request);
    std::filesystem::path TablesFolder() const { return m_options.fixturesFolder / "tables"; }

    DevBackendOptions m_options;
    RouteTable m_routes;
    mutable std::mutex m_logMutex;
    std::deque<ServerRequest> m_log;
    WebSocketEndpoint m_sockets;
    // Last: stopped (and its thread joined) before the members its handlers use go away.
    HttpServer m_server;
};

}  // namespace devbackend
