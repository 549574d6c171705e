#pragma once

#include "json/Record.h"

#include <cstdint>

namespace battle {

// The kind of battle. Stored and sent as its number.
enum class GameMode : std::int32_t {
    PVE = 0,
    PVP = 1,
};

// Which battle controller runs a match. Stored and sent as its number.
enum class GameType : std::int32_t {
    Normal = 0,
    Titan = 1,
    Quest = 2,
};

} // namespace battle

KARVO_JSON_ENUM(battle::GameMode, PVE, PVP);
KARVO_JSON_ENUM(battle::GameType, Normal, Titan, Quest);
