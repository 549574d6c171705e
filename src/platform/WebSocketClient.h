#pragma once

#include <memory>

#include "platform/WebSocketConnection.h"

namespace platform {

// The device's WebSocket transport, pumped by the main loop: nothing it reports
// happens on a thread of its own. Poll (once per frame) moves every connection
// on and runs the completions that are due, on the calling thread.
class WebSocketClient {
public:
    virtual ~WebSocketClient() = default;

    // A new connection in state None. It must not outlive this client.
    virtual std::unique_ptr<WebSocketConnection> CreateConnection() = 0;
    virtual void Poll() = 0;
};

}  // namespace platform
