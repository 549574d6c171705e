/*
 * Builds the result a request's completion receives, either from an answer that arrived or from a
 * failure without a usable one. Both builders leave errorText empty unless the error is set, and
 * both pass text from outside through the same filter before it goes in. When that text is missing
 * or filters down to nothing, the fixed tables of descriptions and reason phrases supply the
 * wording.
 */
#include "platform/HttpResponse.h"

namespace platform {
namespace {

constexpr std::size_t k_maxDescriptionBytes = 256;

// Server text that reaches a log line: one line, bounded.
std::string Sanitised(std::string_view text) {
    // The limit counts bytes kept, not bytes read, so dropped characters use none of it. Control
    // characters vanish without a replacement: "a", tab, "b" becomes "ab". Text of nothing but
    // spaces and control characters comes out empty, which both callers test for.
    std::string clean;
    for (const char c : text) {
        if (clean.size() == k_maxDescriptionBytes) {
            break;
        }
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would be dropped as control characters.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            clean += c;
        }
    }
    while (!clean.empty() && clean.back() == ' ') {
        clean.pop_back();
    }
    return clean;
}

}  // namespace

std::string_view HttpResponse::Describe(HttpError error) {
    switch (error) {
        case HttpError::None: return "";
        case HttpError::HttpStatus: return "HTTP error status";
        case HttpError::InvalidRequest: return "Invalid request";
        case HttpError::CannotResolve: return "Cannot resolve destination host";
        case HttpError::CannotConnect: return "Cannot connect to destination host";
        case HttpError::TimedOut: return "Request timeout";
        case HttpError::ConnectionLost: return "Connection lost";
        case HttpError::SecureChannelFailed: return "Unable to complete SSL connection";
        case HttpError::ResponseTooLarge: return "Response too large";
        case HttpError::Other: return "Request failed";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator lacks a case.
    return "Request failed";
}

std::string_view HttpResponse::ReasonPhrase(std::int64_t status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

HttpResponse HttpResponse::FromAnswer(std::int64_t status, std::string_view statusLine, std::string body) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    // Codes below 100 are not valid HTTP statuses, so 0 counts as an error too. A 304 passes as a
    // success with an empty errorText. The body is kept in either case.
    if (status >= 400 || status < 100) {
        response.error = HttpError::HttpStatus;
        response.errorText = Sanitised(statusLine);
        if (response.errorText.empty()) {
            // A 503 without a status line gives "HTTP/1.1 503 Service Unavailable". A code missing
            // from the table, such as 418, gives "HTTP/1.1 418" with no trailing space.
            response.errorText = "HTTP/1.1 " + std::to_string(status);
            if (const std::string_view reason = ReasonPhrase(status); !reason.empty()) {
                response.errorText += " " + std::string(reason);
            }
        }
    }
    return response;
}

HttpResponse HttpResponse::FromFailure(HttpError error, std::string_view detail) {
    HttpResponse response;
    // A failure must never carry None, or Failed() would report it as a success. The status stays
    // 0 because no answer is recorded.
    response.error = error == HttpError::None ? HttpError::Other : error;
    response.errorText = Describe(response.error);
    // TimedOut with the detail "after 30 s" gives "Request timeout (after 30 s)". A detail that
    // filters down to nothing adds no empty brackets.
    if (const std::string clean = Sanitised(detail); !clean.empty()) {
        response.errorText += " (" + clean + ")";
    }
    return response;
}

}  // namespace platform
