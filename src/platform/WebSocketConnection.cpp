/*
 * Maps a connection state to a string literal, so the returned view stays valid for the whole run;
 * a value outside the enum falls past the switch and gives "Unknown".
 */
#include "platform/WebSocketConnection.h"

namespace platform {

std::string_view WebSocketStateName(WebSocketState state) {
    switch (state) {
        case WebSocketState::None: return "None";
        case WebSocketState::Connecting: return "Connecting";
        case WebSocketState::Open: return "Open";
        case WebSocketState::CloseSent: return "CloseSent";
        case WebSocketState::CloseReceived: return "CloseReceived";
        case WebSocketState::Closed: return "Closed";
        case WebSocketState::Aborted: return "Aborted";
    }
    return "Unknown";
}

}  // namespace platform
