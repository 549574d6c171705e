/*
 * Decides whether a service URL may be used, from its scheme and authority alone; path and query
 * play no part. Split cuts out those two pieces. IsAcceptable passes the secure scheme of the
 * address kind at once, and otherwise needs both the caller's permission and IsLoopback, which
 * matches the whole authority against the loopback forms.
 */
#include "backend/ServiceAddress.h"

#include <cstddef>

#include "json/detail/TextParse.h"

namespace backend {
namespace {

using json::detail::EqualsIgnoreCase;

// Empty text is refused, so an empty address part or a colon with no port after it fails.
bool IsDigits(std::string_view text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// "127.a.b.c", four decimal parts of at most 255.
bool IsLoopbackIpv4(std::string_view host) {
    int parts = 0;
    int first = -1;
    while (true) {
        const std::size_t dot = host.find('.');
        const std::string_view part = host.substr(0, dot);
        // Three digits at most keep value within 999, so the sum below cannot overflow.
        if (!IsDigits(part, 3)) {
            return false;
        }
        int value = 0;
        for (const char c : part) {
            value = value * 10 + (c - '0');
        }
        if (value > 255) {
            return false;
        }
        if (parts++ == 0) {
            first = value;
        }
        if (dot == std::string_view::npos) {
            break;
        }
        host.remove_prefix(dot + 1);
    }
    // Shortened forms are refused: "127.1" has two parts, not four.
    return parts == 4 && first == 127;
}

// Both views point into the text given to Split and are valid only as long as it lives.
struct SplitAddress {
    std::string_view scheme;
    // Between "://" and the first "/", "?" or "#".
    std::string_view authority;
};

// Fails without "://", with an empty scheme or with an empty authority; in the last case out has
// already been written.
bool Split(std::string_view url, SplitAddress& out) {
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0) {
        return false;
    }
    out.scheme = url.substr(0, separator);
    const std::string_view rest = url.substr(separator + 3);
    // When none of the three characters occurs, the search gives npos and substr keeps the whole
    // rest.
    out.authority = rest.substr(0, rest.find_first_of("/?#"));
    return !out.authority.empty();
}

}  // namespace

bool ServiceAddress::IsAcceptable(std::string_view url, AddressKind kind, bool allowLoopbackHttp) {
    SplitAddress address;
    if (!Split(url, address)) {
        return false;
    }
    const bool webSocket = kind == AddressKind::WebSocket;
    if (EqualsIgnoreCase(address.scheme, webSocket ? "wss" : "https")) {
        return true;
    }
    return allowLoopbackHttp && EqualsIgnoreCase(address.scheme, webSocket ? "ws" : "http") && IsLoopback(url);
}

bool ServiceAddress::IsLoopback(std::string_view url) {
    SplitAddress address;
    if (!Split(url, address)) {
        return false;
    }
    // The whole authority must be the host and an optional port of 1 to 5 digits,
    // so user information ("127.0.0.1@example.com") never passes.
    const auto portOk = [](std::string_view afterHost) {
        return afterHost.empty() || (afterHost.front() == ':' && IsDigits(afterHost.substr(1), 5));
    };
    const std::string_view authority = address.authority;
    // Reading front() relies on Split having refused an empty authority. Bracketed hosts are
    // handled apart because their own colons would be mistaken for the port separator further
    // down.
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        // For "[::1]:80" close is 4, so the three characters from index 1 give "::1" and ":80" is
        // left for the port check.
        return close != std::string_view::npos && authority.substr(1, close - 1) == "::1" &&
               portOk(authority.substr(close + 1));
    }
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    const std::string_view afterHost = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
    return (EqualsIgnoreCase(host, "localhost") || IsLoopbackIpv4(host)) && portOk(afterHost);
}

}  // namespace backend
