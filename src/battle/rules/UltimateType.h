#pragma once

#include "json/Record.h"

#include <cstdint>

namespace battle {

// Which ultimate a creature has. Stored and sent as its number.
enum class UltimateType : std::int32_t {
    AreaAttack = 0,
    SingleAttack = 1,
    AreaHeal = 2,
    SingleHeal = 3,
};

} // namespace battle

KARVO_JSON_ENUM(battle::UltimateType, AreaAttack, SingleAttack, AreaHeal, SingleHeal);
