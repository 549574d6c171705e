#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backend/WebRequestHelper.h"

namespace backend {

// One command waiting for, or travelling in, a queue POST.
struct WebRequestInfo {
    // Server time of issue in whole Unix seconds, decimal.
    std::string ts;
    // The full address of the POST: the login base + "/enqueued-command".
    std::string Base;
    // "/v1/command", "/v1/friends" or "/v1/purchase-command".
    std::string Endpoint;
    // The profile checksum of a locally mirrored command, "" for a server-decided
    // or friends command, absent for a purchase command.
    std::optional<std::string> Hash;
    std::string Command;
    // The JSON text of the command's argument value.
    std::string Arguments;
    // An analytics event as JSON text, or "".
    std::string Event;
    // Never filled: always sent as null.
    std::optional<std::string> ClientProfile;
    // Called exactly once with the reply to the POST that carried this command
    // (only the first command of a POST has one); may be empty.
    WebRequestHelper::Completion onComplete;
};

}  // namespace backend
