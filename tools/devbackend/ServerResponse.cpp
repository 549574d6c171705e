/*
 * Builds the responses that route handlers return, each factory starting from the struct's
 * defaults (status 200, JSON content type, not silent) and changing only what its kind of answer
 * needs.
 */
#include "devbackend/ServerResponse.h"

namespace devbackend {

ServerResponse ServerResponse::Json(std::string json, int status) {
    ServerResponse response;
    response.status = status;
    response.body = std::move(json);
    return response;
}

ServerResponse ServerResponse::Text(std::string text, int status) {
    ServerResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = std::move(text);
    return response;
}

ServerResponse ServerResponse::Bytes(std::string bytes, std::string contentType) {
    ServerResponse response;
    response.contentType = std::move(contentType);
    response.body = std::move(bytes);
    return response;
}

// Sets bodyFile, shared rather than copied, and leaves `body` empty; the status stays 200.
ServerResponse ServerResponse::File(std::shared_ptr<const BodyFile> file, std::string contentType) {
    ServerResponse response;
    response.contentType = std::move(contentType);
    response.bodyFile = std::move(file);
    return response;
}

// The message goes out as plain text, not as JSON.
ServerResponse ServerResponse::Error(int status, std::string message) { return Text(std::move(message), status); }

ServerResponse ServerResponse::Silence() {
    ServerResponse response;
    response.silent = true;
    return response;
}

}  // namespace devbackend
