// The game tables document, as the splash screen hands it to LoadProps.
#include "FuzzSupport.h"

#include "data/PropsData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    data::PropsData& props = data::PropsData::Instance();
    const bool loaded = static_cast<bool>(props.LoadProps(fuzz::AsText(data, size)));
    if (loaded && !props.propsInitialized()) fuzz::Finding("a load that succeeded left the tables uninitialised");
    props.Reset();
    return 0;
}
