#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class HttpMethod { Get, Post };

// Names and values in the order they were added, which is the order sent.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
// An absent value is sent as the empty text.
using HttpFormFields = std::vector<std::pair<std::string, std::optional<std::string>>>;

// One request as the transport sends it. Bodies and answers are bytes: an image
// download is a GET whose answer body holds the image file.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    // POST only.
    std::string body;
    std::string contentType;
    // Largest answer body accepted, in bytes; 0 takes the client's limit.
    std::size_t maxResponseBytes = 0;

    static HttpRequest Get(std::string url, HttpHeaders headers = {});
    // A standard URL-encoded form, UTF-8, one field per entry in order.
    static HttpRequest PostForm(std::string url, const HttpFormFields& fields, HttpHeaders headers = {});
    static HttpRequest PostJson(std::string url, std::string json, HttpHeaders headers = {});

    // "a=1&b=x+y&c=%C3%A9&d=": letters, digits and "-._*" stay, a space becomes
    // "+", every other byte is %XX with upper-case hex digits.
    static std::string EncodeForm(const HttpFormFields& fields);
    // The value of the first header of this name (compared ignoring ASCII case).
    const std::string* FindHeader(std::string_view name) const;
};

}  // namespace platform
