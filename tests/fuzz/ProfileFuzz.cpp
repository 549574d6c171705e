// The player profile as the backend sends it and the client stores it.
#include "FuzzSupport.h"

#include "data/ProfileData.h"
#include "json/Json.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    data::ProfileData profile;
    if (!json::Read(fuzz::AsText(data, size), profile)) return 0;
    // A profile the client accepted is written back to the backend and to its own files,
    // so its written form must read again.
    data::ProfileData again;
    if (!json::Read(json::Write(profile), again)) fuzz::Finding("an accepted profile does not read back");
    return 0;
}
