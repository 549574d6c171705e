#pragma once

#include <memory>

namespace backend {
class WebSocketWrapper;
}  // namespace backend

namespace modes {

// Holder of the run's one PvP channel. The matchmaking connects it when a
// rival is found; the battle only subscribes to it and sends on it. Main
// thread only.
class MatchmakingManager {
public:
    // The channel, made on first use over the platform's WebSocket transport.
    static backend::WebSocketWrapper& WebSocketWrapper();
    // Drops the channel (closing any connection with it), so that the next
    // use makes a fresh one: the holder outlives every engine, and a wrapper
    // attached to an engine must go before that engine does.
    static void ResetWebSocketWrapper();
};

}  // namespace modes
