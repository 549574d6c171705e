#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/WebSocketClient.h"

namespace platform {

struct WebSocketClientOptions {
    // Resolving, connecting, TLS and the upgrade together.
    std::chrono::milliseconds connectTimeout{10'000};
    // From sending a close to the peer's answer (and the end of the connection).
    std::chrono::milliseconds closeTimeout{5'000};
    // PEM certificates trusted for wss besides the system's store; empty in the
    // game. A test's own certificate authority goes here.
    std::string extraTrustedCertificatesPem;
};

// WebSocketClient on Boost.Beast over Boost.Asio, with OpenSSL for wss (TLS 1.2
// or later, the peer's certificate chain checked against the trusted roots and
// its name against the address's host, SNI sent for host names). Every
// connection of this client runs on one io_context that Poll runs without
// blocking, so completions happen inside Poll only. Not thread-safe: one thread
// connects, sends and polls. Pings are answered; none are sent, and an idle
// connection is never timed out (the PvP server may stay silent for a while).
class WebSocketBeastClient final : public WebSocketClient {
public:
    explicit WebSocketBeastClient(WebSocketClientOptions options = {});
    ~WebSocketBeastClient() override;
    WebSocketBeastClient(const WebSocketBeastClient&) = delete;
    WebSocketBeastClient& operator=(const WebSocketBeastClient&) = delete;

    std::unique_ptr<WebSocketConnection> CreateConnection() override;
    void Poll() override;

    // Empty when wss can be used; otherwise why every wss connection will fail
    // (no usable trust store, an unreadable extra certificate).
    const std::string& TlsError() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
