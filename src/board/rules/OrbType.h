#pragma once

#include "json/Record.h"

#include <cstdint>

namespace board {

// What kind of orb stands in a cell. Stored and sent as its number.
enum class OrbType : std::int32_t {
    BoardOrb = 0,
    SpecialHorizontal = 1, // hits the rest of its row
    SpecialVertical = 2,   // hits the rest of its column
    SpecialCross = 3,      // hits cells in the four straight directions
    SpecialColorBomb = 4,  // hits every cell of its own element
    HighlightOrb = 5,      // presentation only: the picture of a touched orb
    Count = 6,
};

} // namespace board

KARVO_JSON_ENUM(board::OrbType, BoardOrb, SpecialHorizontal, SpecialVertical, SpecialCross, SpecialColorBomb,
                HighlightOrb, Count);
