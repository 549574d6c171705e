#pragma once

#include "json/Record.h"

#include <cstdint>

namespace board {

// The colour of an orb and the element of a creature. Stored and sent as its number.
enum class ElementType : std::int32_t {
    Fire = 0,
    Water = 1,
    Plant = 2,
    Light = 3,
    Shadow = 4,
    Count = 5, // number of elements; never the element of a generated orb, but unknown colour texts map to it
};

} // namespace board

KARVO_JSON_ENUM(board::ElementType, Fire, Water, Plant, Light, Shadow, Count);
