// A deep link as the attribution SDK hands it to the game.
#include "FuzzSupport.h"

#include "shell/DeepLink.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    std::string error;
    const std::optional<shell::OnDeepLink> link = shell::OnDeepLink::Parse(text, &error);
    if (!link && error.empty()) fuzz::Finding("a refused link gives no reason");
    if (link) {
        // What the claim sends must be writable and read back the same.
        shell::OnDeepLink again;
        if (!json::Read(json::Write(*link), again) || !(again == *link)) {
            fuzz::Finding("an accepted link does not read back the same");
        }
    }
    // A decoded query value is always UTF-8, so the JSON writer can carry it.
    const std::string decoded = shell::deeplink::DecodeFormComponent(text);
    std::string value;
    if (!json::Read(json::Write(decoded), value) || value != decoded) fuzz::Finding("a decoded value is not UTF-8");
    return 0;
}
