// A message of the PvP server, and the peer's move it may carry.
#include "FuzzSupport.h"

#include "battle/rules/PVPClientMessage.h"
#include "battle/rules/PVPMessage.h"
#include "json/Json.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

// Tries the same text as both kinds of message, so a refusal by the first reader does not end the
// run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    battle::PVPMessage message;
    if (json::Read(text, message)) {
        battle::PVPMessage again;
        // Only readability is checked here, whereas the move below must also compare equal to what
        // was written.
        if (!json::Read(json::Write(message), again)) fuzz::Finding("an accepted server message does not read back");
    }
    battle::PVPClientMessage move;
    if (json::Read(text, move)) {
        battle::PVPClientMessage again;
        if (!json::Read(json::Write(move), again) || !(again == move)) {
            fuzz::Finding("an accepted move does not read back the same");
        }
    }
    return 0;
}
