/*
 * Accepts only the ws and wss schemes, leaves the parsing to ServerAddress and wraps its result.
 */
#include "platform/WebSocketAddress.h"

namespace platform {

std::optional<WebSocketAddress> WebSocketAddress::Parse(std::string_view url, std::string* error) {
    std::optional<ServerAddress> parsed = ServerAddress::Parse(url, {"ws", "wss"}, error);
    if (!parsed) {
        return std::nullopt;
    }
    return WebSocketAddress{std::move(*parsed)};
}

}  // namespace platform
