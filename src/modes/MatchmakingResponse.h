#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/Record.h"

namespace modes {

// A matchmaking reply: "OK" in `result` when a poll was answered normally, the
// match's id once a rival is found, and a status text ("Maintenance" in a join
// reply switches the service off).
struct MatchmakingResponse {
    std::string result;
    std::string matchId;
    std::string status;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("result", &MatchmakingResponse::result),
            json::Member("matchId", &MatchmakingResponse::matchId),
            json::Member("status", &MatchmakingResponse::status),
        };
    }
    bool operator==(const MatchmakingResponse&) const = default;
};

// The status reply: whether the service is open and how many play in it.
struct MatchmakingStatus {
    std::optional<std::string> status;
    std::optional<std::string> players;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("matchmaking-status", &MatchmakingStatus::status),
            json::Member("players", &MatchmakingStatus::players),
        };
    }
};

// The replies as the matchmaking service sends them; none when the text is no
// such JSON object. A status reply without "matchmaking-status" is none too.
std::optional<MatchmakingResponse> ReadMatchmakingResponse(std::string_view text);
std::optional<MatchmakingStatus> ReadMatchmakingStatus(std::string_view text);

}  // namespace modes
