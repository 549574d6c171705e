// A reply of the matchmaking service: the poll and join reply and the status reply.
#include "FuzzSupport.h"

#include "json/Json.h"
#include "modes/MatchmakingResponse.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

// The same bytes go to both readers in turn; neither result affects the other, so one input can
// pass both, one or none.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    if (const std::optional<modes::MatchmakingResponse> reply = modes::ReadMatchmakingResponse(text)) {
        const std::optional<modes::MatchmakingResponse> again = modes::ReadMatchmakingResponse(json::Write(*reply));
        // The empty check comes first because comparing through an empty optional would be
        // undefined behaviour.
        if (!again || !(*again == *reply)) fuzz::Finding("an accepted matchmaking reply does not read back the same");
    }
    if (const std::optional<modes::MatchmakingStatus> status = modes::ReadMatchmakingStatus(text)) {
        if (!status->status) fuzz::Finding("a status reply was accepted without its status");
    }
    return 0;
}
