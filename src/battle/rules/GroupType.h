#pragma once

#include "json/Record.h"

#include <cstdint>

namespace battle {

// The side of a squad. Stored and sent as its number.
enum class GroupType : std::int32_t {
    Ally = 0,
    Enemy = 1,
};

} // namespace battle

KARVO_JSON_ENUM(battle::GroupType, Ally, Enemy);
