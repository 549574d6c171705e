#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A ws:// or wss:// address taken apart for connecting.
struct WebSocketAddress {
    bool secure = false;
    // A DNS name or an IP literal (an IPv6 one without its brackets).
    std::string host;
    std::uint16_t port = 0;
    // Path and query as written, "/" when the address has none.
    std::string target;

    // Strict: the scheme (any case), a host of letters, digits, '-' and '.' or a
    // bracketed IPv6 literal, an optional port 1-65535 and a target of printable
    // ASCII without '#'. User information, fragments, spaces, control and non-ASCII
    // bytes are refused (the caller percent-encodes what goes into the path), so
    // the request line and the Host header cannot be bent. On refusal `error`, when
    // given, says why.
    static std::optional<WebSocketAddress> Parse(std::string_view url, std::string* error = nullptr);

    // "host", or "host:port" when the port is not the scheme's default.
    std::string HostHeader() const;
    bool HostIsIpLiteral() const;
};

}  // namespace platform
