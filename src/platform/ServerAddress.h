#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A server address (http/https, ws/wss) taken apart for connecting.
struct ServerAddress {
    // The plain and the secure scheme a parse accepts, without "://".
    struct Schemes {
        std::string_view plain;
        std::string_view secure;
    };

    bool secure = false;
    // A DNS name or an IP literal (an IPv6 one without its brackets).
    std::string host;
    std::uint16_t port = 0;
    // Path and query as written, "/" when the address has none.
    std::string target;

    // Strict: one of the two schemes (any case), a host of letters, digits, '-' and
    // '.' or a bracketed IPv6 literal, an optional port 1-65535 (else 80, or 443 when
    // secure) and a target of printable ASCII without '#'. User information,
    // fragments, spaces, control and non-ASCII bytes are refused (the caller
    // percent-encodes what goes into the path), so the request line and the Host
    // header cannot be bent. On refusal `error`, when given, says why.
    static std::optional<ServerAddress> Parse(std::string_view url, const Schemes& schemes,
                                              std::string* error = nullptr);

    // "host", or "host:port" when the port is not the scheme's default.
    std::string HostHeader() const;
    bool HostIsIpLiteral() const;
};

}  // namespace platform
