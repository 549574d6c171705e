#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The closed set of ways a request can end.
enum class HttpError {
    None,
    // The server answered with a status of 400 or above.
    HttpStatus,
    // Refused before anything was sent: bad address, scheme other than http/https,
    // a header that would break the request.
    InvalidRequest,
    CannotResolve,
    CannotConnect,
    TimedOut,
    // The connection broke, or the server closed it without a (complete) answer.
    ConnectionLost,
    SecureChannelFailed,
    ResponseTooLarge,
    Other,
};

// What a completion receives. Any answer with a status below 400 is a success.
struct HttpResponse {
    HttpError error = HttpError::None;
    // 0 when no answer arrived.
    std::int64_t status = 0;
    // The answer's bytes, also on an error status (where callers should not pass
    // them on as the error's text).
    std::string body;
    // Empty on success; the transport's description of the failure otherwise,
    // such as "HTTP/1.1 500 Internal Server Error" or "Request timeout".
    std::string errorText;

    bool Failed() const { return error != HttpError::None; }

    // An answer that arrived. `statusLine` is the server's own first line, kept
    // (bounded, control characters dropped) as an error status's description;
    // when empty, one is built from the status and its usual reason phrase.
    static HttpResponse FromAnswer(std::int64_t status, std::string_view statusLine, std::string body);
    // No usable answer. `detail`, when given, follows the fixed description in brackets.
    static HttpResponse FromFailure(HttpError error, std::string_view detail = {});

    // "Request timeout", "Cannot connect to destination host", ...
    static std::string_view Describe(HttpError error);
    static std::string_view ReasonPhrase(std::int64_t status);
};

}  // namespace platform
