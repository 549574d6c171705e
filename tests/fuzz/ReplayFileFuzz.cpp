// A match file of the replay tool, as a developer or a bug report hands it over.
#include "FuzzSupport.h"

#include "ReplayFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    replay::ReplayFile file;
    if (!json::Read(fuzz::AsText(data, size), file)) return 0;
    const replay::BuiltMatch built = replay::BuildMatch(file);
    if (built.match.has_value() == !built.error.empty()) fuzz::Finding("a match is built and refused at once, or neither");
    for (const replay::MoveForm& move : file.moves) (void)replay::CheckMove(move);
    return 0;
}
