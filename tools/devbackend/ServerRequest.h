#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devbackend {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One request as a route handler sees it, and as the request log keeps it.
struct ServerRequest {
    std::string method;  // "GET", "POST", ...
    // Without the query; exactly as sent (not percent-decoded).
    std::string path;
    std::string query;
    // In the order received.
    Fields headers;
    std::string body;
    // The decoded fields of a URL-encoded form body, in order; empty otherwise.
    Fields form;
    // The {name} parts of the route pattern that matched.
    std::map<std::string, std::string> parameters;

    // First header of that name (ignoring ASCII case) / first form field of that name.
    const std::string* Header(std::string_view name) const;
    const std::string* Field(std::string_view name) const;
    const std::string& Parameter(const std::string& name) const;
};

}  // namespace devbackend
