#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ServerAddress.h"

namespace platform {

// A ws:// or wss:// address taken apart for connecting.
struct WebSocketAddress : ServerAddress {
    static std::optional<WebSocketAddress> Parse(std::string_view url, std::string* error = nullptr);
};

}  // namespace platform
