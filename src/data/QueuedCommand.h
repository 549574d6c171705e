#pragma once

#include "json/Json.h"

#include <optional>
#include <string>
#include <tuple>

namespace data {

// One command of the command queue's "queue" array, as the client writes it and the
// backend reads it: seven members, each a string or null. The client fills every member
// but "hash" (commands without a checksum) and "ClientProfile"; a reader keeps null or
// missing members absent.
struct QueuedCommand {
    std::optional<std::string> command;
    std::optional<std::string> arguments;
    std::optional<std::string> hash;
    std::optional<std::string> ClientProfile;
    std::optional<std::string> evnt;
    std::optional<std::string> ts;
    std::optional<std::string> endPoint;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("command", &QueuedCommand::command),
            json::Member("arguments", &QueuedCommand::arguments),
            json::Member("hash", &QueuedCommand::hash),
            json::Member("ClientProfile", &QueuedCommand::ClientProfile),
            json::Member("evnt", &QueuedCommand::evnt),
            json::Member("ts", &QueuedCommand::ts),
            json::Member("endPoint", &QueuedCommand::endPoint),
        };
    }
};

} // namespace data
