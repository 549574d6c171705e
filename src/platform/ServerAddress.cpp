/*
 * Takes an address apart into scheme, host, port and target, and joins host and port again for a
 * Host header. Parse strips the scheme, cuts the rest at the first '/' or '?', then checks host,
 * port and target in that order, leaving through Refuse at the first fault. The brackets of an
 * IPv6 literal are dropped on the way in, so HostHeader recognises such a host by its colons and
 * puts them back.
 */
#include "platform/ServerAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

constexpr std::size_t k_maxHostBytes = 253;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

bool IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A non-ASCII byte fails on either kind of char: where char is signed it is negative and so below
// the space, where it is unsigned it is above 0x7f.
bool IsTargetChar(char c) { return c > ' ' && c < 0x7f && c != '#'; }

std::optional<ServerAddress> Refuse(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

}  // namespace

std::optional<ServerAddress> ServerAddress::Parse(std::string_view url, const Schemes& schemes, std::string* error) {
    ServerAddress address;
    const std::string securePrefix = std::string(schemes.secure) + "://";
    const std::string plainPrefix = std::string(schemes.plain) + "://";
    if (StartsWithIgnoringCase(url, securePrefix)) {
        address.secure = true;
        url.remove_prefix(securePrefix.size());
    } else if (StartsWithIgnoringCase(url, plainPrefix)) {
        url.remove_prefix(plainPrefix.size());
    } else {
        return Refuse(error, "not a " + plainPrefix + " or " + securePrefix + " address");
    }

    // npos is the largest size_t, so min picks whichever mark is present, or npos when neither is.
    // "host?next=/a" is cut at the '?', not at the later slash.
    const std::size_t authorityEnd = std::min(url.find('/'), url.find('?'));
    std::string_view authority = url.substr(0, authorityEnd);
    const std::string_view target =
        authorityEnd == std::string_view::npos ? std::string_view{} : url.substr(authorityEnd);

    std::string_view host;
    std::string_view port;
    bool hasPort = false;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return Refuse(error, "unclosed IPv6 literal");
        }
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) {
            return Refuse(error, "bad text after the IPv6 literal");
        }
        hasPort = !rest.empty();
        port = hasPort ? rest.substr(1) : rest;
        in6_addr parsed{};
        if (inet_pton(AF_INET6, std::string(host).c_str(), &parsed) != 1) {
            return Refuse(error, "bad IPv6 literal");
        }
    } else {
        // The first colon ends the host, so "user:pw@host" gives the host "user" and the port
        // "pw@host", which the port check refuses; "user@host" already fails on the '@'.
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            hasPort = true;
            port = authority.substr(colon + 1);
        }
        if (!std::all_of(host.begin(), host.end(), IsHostNameChar)) {
            return Refuse(error, "bad character in the host");
        }
    }
    if (host.empty() || host.size() > k_maxHostBytes) {
        return Refuse(error, "no usable host");
    }

    address.port = address.secure ? 443 : 80;
    if (hasPort) {
        unsigned value = 0;
        // The whole text has to be consumed: "80a" stops early, and the empty port of "host:" is
        // an error, not the default.
        const auto [end, status] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (status != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535) {
            return Refuse(error, "bad port");
        }
        address.port = static_cast<std::uint16_t>(value);
    }

    if (!std::all_of(target.begin(), target.end(), IsTargetChar)) {
        return Refuse(error, "bad character in the path");
    }
    address.host = std::string(host);
    // A request line needs a path, so "?a=1" becomes "/?a=1".
    address.target = target.empty() ? "/" : target.starts_with('?') ? "/" + std::string(target) : std::string(target);
    return address;
}

std::string ServerAddress::HostHeader() const {
    const bool ipv6 = host.find(':') != std::string::npos;
    std::string header = ipv6 ? "[" + host + "]" : host;
    // A secure address on 443 gives the bare host, on 8443 "host:8443".
    if (port != (secure ? 443 : 80)) {
        header += ":" + std::to_string(port);
    }
    return header;
}

bool ServerAddress::HostIsIpLiteral() const {
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

}  // namespace platform
