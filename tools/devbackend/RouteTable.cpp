/*
 * Maps a request's method and path to the handler registered for them. Patterns are cut into
 * segments once, when a route is added, and a lookup cuts the path by the same rule and compares
 * the two segment by segment. The route list is shared under one mutex, and a lookup copies the
 * handler's shared pointer into its result, so that handler outlives a later removal or
 * replacement of its route.
 */
#include "devbackend/RouteTable.h"

#include <algorithm>

namespace devbackend {
namespace {

// The parts are views into `path`, whose text must outlive them. Empty parts count: "/a/" gives
// "a" and "", so it does not match "/a".
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    if (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    while (true) {
        const std::size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) {
            return parts;
        }
        path.remove_prefix(slash + 1);
    }
}

}  // namespace

std::vector<RouteTable::Segment> RouteTable::Parse(std::string_view pattern, bool& literal) {
    std::vector<Segment> segments;
    literal = true;
    for (const std::string_view part : Split(pattern)) {
        Segment segment;
        const std::size_t open = part.find('{');
        // A brace that is never closed leaves the part literal. "user-{id}.json" has open 5 and
        // close 8, giving prefix "user-", name "id" and suffix ".json".
        const std::size_t close = open == std::string_view::npos ? open : part.find('}', open);
        if (close == std::string_view::npos) {
            segment.prefix = part;
        } else {
            segment.prefix = part.substr(0, open);
            segment.name = part.substr(open + 1, close - open - 1);
            segment.suffix = part.substr(close + 1);
            literal = false;
        }
        segments.push_back(std::move(segment));
    }
    return segments;
}

bool RouteTable::Matches(const Route& route, std::string_view path, std::map<std::string, std::string>& parameters) {
    const std::vector<std::string_view> parts = Split(path);
    if (parts.size() != route.segments.size()) {
        return false;
    }
    // Collected apart, so `parameters` stays untouched when a later segment fails.
    std::map<std::string, std::string> found;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Segment& segment = route.segments[i];
        const std::string_view part = parts[i];
        if (segment.name.empty()) {
            if (part != segment.prefix) {
                return false;
            }
            continue;
        }
        // The length test demands at least one character for the parameter and keeps prefix and
        // suffix from overlapping: "a-b" is refused by "a-{x}-b" (3 <= 4).
        if (part.size() <= segment.prefix.size() + segment.suffix.size() || !part.starts_with(segment.prefix) ||
            !part.ends_with(segment.suffix)) {
            return false;
        }
        found[segment.name] =
            std::string(part.substr(segment.prefix.size(), part.size() - segment.prefix.size() - segment.suffix.size()));
    }
    parameters = std::move(found);
    return true;
}

void RouteTable::Add(std::string method, std::string pattern, RouteHandler handler) {
    Route route;
    route.segments = Parse(pattern, route.literal);
    route.method = std::move(method);
    route.pattern = std::move(pattern);
    route.handler = std::make_shared<const RouteHandler>(std::move(handler));
    std::lock_guard lock(m_mutex);
    // Patterns are compared as text. The same one replaces its route in place, keeping its rank;
    // "/a/{x}" and "/a/{y}" remain two routes, and the earlier wins.
    const auto existing = std::find_if(m_routes.begin(), m_routes.end(), [&](const Route& other) {
        return other.method == route.method && other.pattern == route.pattern;
    });
    if (existing != m_routes.end()) {
        *existing = std::move(route);
    } else {
        m_routes.push_back(std::move(route));
    }
}

bool RouteTable::Remove(std::string_view method, std::string_view pattern) {
    std::lock_guard lock(m_mutex);
    const auto removed = std::remove_if(m_routes.begin(), m_routes.end(), [&](const Route& route) {
        return route.method == method && route.pattern == pattern;
    });
    // Must be read before the erase, which invalidates `removed`.
    const bool any = removed != m_routes.end();
    m_routes.erase(removed, m_routes.end());
    return any;
}

RouteTable::Match RouteTable::Find(std::string_view method, std::string_view path) const {
    Match match;
    std::lock_guard lock(m_mutex);
    // Literal routes go first, so "/a/b" beats "/a/{x}" whatever the order of registration.
    for (const bool literalPass : {true, false}) {
        for (const Route& route : m_routes) {
            if (route.literal != literalPass) {
                continue;
            }
            std::map<std::string, std::string> parameters;
            if (!Matches(route, path, parameters)) {
                continue;
            }
            // The search goes on, since a later route may fit both path and method; the flag
            // survives only if none does.
            if (route.method != method) {
                match.otherMethod = true;
                continue;
            }
            match.handler = route.handler;
            match.parameters = std::move(parameters);
            match.otherMethod = false;
            return match;
        }
    }
    return match;
}

}  // namespace devbackend
