#pragma once

#include "json/Record.h"

#include <cstdint>
#include <type_traits>

namespace data {

// The flag enumerations of mission and event assignment: which area has new content
// (EventType) and of which kind (EventFrequency). Both travel as numbers; a value may
// combine several flags.
struct MissionAssigner {
    enum class EventType : std::int32_t { None = 0, Mission = 1, Titan = 2, Quest = 4, SpecialQuest = 8 };
    enum class EventFrequency : std::int32_t { None = 0, Daily = 1, Weekly = 2, Special = 4 };
};

template <class E>
concept MissionFlags =
    std::is_same_v<E, MissionAssigner::EventType> || std::is_same_v<E, MissionAssigner::EventFrequency>;

template <MissionFlags E>
constexpr E operator|(E a, E b) {
    return static_cast<E>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

template <MissionFlags E>
constexpr E operator&(E a, E b) {
    return static_cast<E>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}

template <MissionFlags E>
constexpr E operator~(E a) {
    return static_cast<E>(~static_cast<std::int32_t>(a));
}

} // namespace data

KARVO_JSON_ENUM(data::MissionAssigner::EventType, None, Mission, Titan, Quest, SpecialQuest);
KARVO_JSON_ENUM(data::MissionAssigner::EventFrequency, None, Daily, Weekly, Special);
