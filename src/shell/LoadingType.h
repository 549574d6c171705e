#pragma once

#include <cstdint>
#include <string_view>

namespace shell {

// The loading-screen look of a scene change.
enum class LoadingType : std::int32_t {
    Default = 0,
    Splash = 1,
    PVE = 2,
    Quest = 3,
    Titan = 4,
    PVP = 5,
    Worldmap = 6,
};

// "Default" .. "Worldmap"; the keys of the loading-tip table.
constexpr std::string_view LoadingTypeName(LoadingType type) {
    switch (type) {
        case LoadingType::Default: return "Default";
        case LoadingType::Splash: return "Splash";
        case LoadingType::PVE: return "PVE";
        case LoadingType::Quest: return "Quest";
        case LoadingType::Titan: return "Titan";
        case LoadingType::PVP: return "PVP";
        case LoadingType::Worldmap: return "Worldmap";
    }
    return "Default";
}

}  // namespace shell
