#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "devbackend/ServerRequest.h"
#include "devbackend/ServerResponse.h"

namespace devbackend {

struct WebSocketUpgrade;

// An HTTP/1.1 server on 127.0.0.1 only (never another address), with keep-alive,
// running its own I/O thread from Start to Stop. Every request is handed to the
// dispatcher on that thread, one at a time. Requests are bounded: a header
// block or a chunked body's trailer above 16 KiB, or a body above
// `k_maxBodyBytes`, is refused (431 / 413) and the connection closed. An
// exception that escapes a handler on the I/O thread closes that one
// connection and is logged; the server serves on. When accepting fails (no
// descriptor left), the listener waits a growing while before it tries again.
class HttpServer {
public:
    static constexpr std::size_t k_maxHeaderBytes = 16u << 10;
    static constexpr std::size_t k_maxBodyBytes = 4u << 20;

    using Dispatcher = std::function<ServerResponse(ServerRequest& request)>;
    // Offered every WebSocket upgrade request (on the I/O thread) instead of the
    // dispatcher: answers nothing once it has taken the connection over, or the
    // refusal to send. Without one, upgrades go to the dispatcher like any request.
    using UpgradeHandler =
        std::function<std::optional<ServerResponse>(ServerRequest& request, WebSocketUpgrade& upgrade)>;

    explicit HttpServer(Dispatcher dispatcher, UpgradeHandler upgradeHandler = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // 0 asks for an ephemeral port. Answers an error text, empty on success.
    std::string Start(std::uint16_t port);
    // Closes the listener and every connection, and joins the I/O thread. Idempotent.
    void Stop();

    bool Running() const { return m_thread.joinable(); }
    std::uint16_t Port() const { return m_port; }

private:
    struct State;

    Dispatcher m_dispatcher;
    UpgradeHandler m_upgradeHandler;
    std::unique_ptr<State> m_state;
    std::thread m_thread;
    std::uint16_t m_port = 0;
};

}  // namespace devbackend
