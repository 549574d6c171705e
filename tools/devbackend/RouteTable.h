#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "devbackend/ServerRequest.h"
#include "devbackend/ServerResponse.h"

namespace devbackend {

using RouteHandler = std::function<ServerResponse(const ServerRequest& request)>;

// Method + path -> handler. A pattern is a path whose segments may hold one
// "{name}" part between literal text ("/version/{version}", "/{lang}.json"); a
// part matches one non-empty segment piece without "/". Literal paths win over
// patterns, patterns are tried in the order added, and adding a route for a
// method and pattern already present replaces its handler (tests swap in
// failures). Safe to change while the server runs.
class RouteTable {
public:
    struct Match {
        std::shared_ptr<const RouteHandler> handler;
        std::map<std::string, std::string> parameters;
        // The path exists for another method.
        bool otherMethod = false;
    };

    void Add(std::string method, std::string pattern, RouteHandler handler);
    bool Remove(std::string_view method, std::string_view pattern);
    Match Find(std::string_view method, std::string_view path) const;

private:
    struct Segment {
        std::string prefix;
        std::string name;  // empty: the whole segment is literal (`prefix`)
        std::string suffix;
    };
    struct Route {
        std::string method;
        std::string pattern;
        std::vector<Segment> segments;
        bool literal = true;
        std::shared_ptr<const RouteHandler> handler;
    };

    static std::vector<Segment> Parse(std::string_view pattern, bool& literal);
    static bool Matches(const Route& route, std::string_view path, std::map<std::string, std::string>& parameters);

    mutable std::mutex m_mutex;
    std::vector<Route> m_routes;
};

}  // namespace devbackend
