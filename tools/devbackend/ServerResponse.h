#pragma once

#include <memory>
#include <string>

#include "devbackend/BodyFile.h"
#include "devbackend/ServerRequest.h"

namespace devbackend {

struct ServerResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // When set, the body is this file's bytes instead of `body`.
    std::shared_ptr<const BodyFile> bodyFile;
    Fields headers;
    // Never answer: the connection stays open until the client gives up (time-out tests).
    bool silent = false;

    static ServerResponse Json(std::string json, int status = 200);
    static ServerResponse Text(std::string text, int status = 200);
    static ServerResponse Bytes(std::string bytes, std::string contentType);
    static ServerResponse File(std::shared_ptr<const BodyFile> file, std::string contentType);
    static ServerResponse Error(int status, std::string message);
    static ServerResponse Silence();
};

}  // namespace devbackend
