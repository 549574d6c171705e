// A script of the test driver, as a test or a developer hands it over.
#include "FuzzSupport.h"

#include "DriverScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto steps = pvpdriver::ReadDriverScript(fuzz::AsText(data, size), error);
    if (steps.has_value() == !error.empty()) fuzz::Finding("a script is read and refused at once, or neither");
    if (steps && steps->size() > pvpdriver::k_maxSteps) fuzz::Finding("more steps than a script may hold");
    return 0;
}
