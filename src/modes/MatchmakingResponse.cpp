/*
 * Both readers parse into a local record and hand it out only when json::Read succeeds, so callers
 * get a filled reply or nullopt.
 */
#include "modes/MatchmakingResponse.h"

#include "json/Json.h"

namespace modes {

std::optional<MatchmakingResponse> ReadMatchmakingResponse(std::string_view text) {
    MatchmakingResponse response;
    if (!json::Read(text, response)) return std::nullopt;
    return response;
}

std::optional<MatchmakingStatus> ReadMatchmakingStatus(std::string_view text) {
    MatchmakingStatus status;
    if (!json::Read(text, status) || !status.status) return std::nullopt;
    return status;
}

}  // namespace modes
