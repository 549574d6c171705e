#pragma once

#include <string>

#include "devbackend/ServerRequest.h"

namespace devbackend {

struct ServerResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    Fields headers;
    // Never answer: the connection stays open until the client gives up (time-out tests).
    bool silent = false;

    static ServerResponse Json(std::string json, int status = 200);
    static ServerResponse Text(std::string text, int status = 200);
    static ServerResponse Bytes(std::string bytes, std::string contentType);
    static ServerResponse Error(int status, std::string message);
    static ServerResponse Silence();
};

}  // namespace devbackend
