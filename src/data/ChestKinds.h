#pragma once

#include "json/Record.h"

#include <cstdint>

namespace data {

// The tier basis of a reward's food amount (a reward box's ChestTier holds its number):
// the chest tier of the furthest level reached, of the level being played, or 1.
enum class ChestTier : std::int32_t { Max = 0, Current = 1, One = 2 };

// The kinds of chest; only Metal and Diamond have a free-chest counter.
enum class ChestType : std::int32_t { Metal = 0, Diamond = 1, ThreeStars = 2 };

} // namespace data

KARVO_JSON_ENUM(data::ChestTier, Max, Current, One);
KARVO_JSON_ENUM(data::ChestType, Metal, Diamond, ThreeStars);
