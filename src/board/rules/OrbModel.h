#pragma once

#include "board/rules/BoardModel.h"
#include "board/rules/ElementType.h"
#include "board/rules/OrbType.h"

#include <optional>
#include <string>

namespace board {

// One orb value; a fixed board to load is a grid of these.
struct OrbModel {
    ElementType elementType = ElementType::Fire;
    OrbType orbType = OrbType::BoardOrb;

    OrbModel() = default;
    OrbModel(ElementType element, OrbType type) : elementType(element), orbType(type) {}

    bool operator==(const OrbModel&) const = default;
};

// What may stand on a board or in a colour bag that comes from outside (a level's fixed
// board, a server snapshot): one of the five elements or Count, and a plain or special orb
// type. A bag may hold Count (unknown colour texts become it), and a refill then drops it
// onto the board as an orb of no creature's element, so boards and snapshots the rules
// made themselves hold it too. Values outside these ranges are refused before they reach
// the rules.
constexpr bool IsBoardElement(ElementType element) {
    return static_cast<int>(element) >= 0 && static_cast<int>(element) <= static_cast<int>(ElementType::Count);
}
constexpr bool IsBoardOrbType(OrbType type) {
    return static_cast<int>(type) >= 0 && static_cast<int>(type) <= static_cast<int>(OrbType::SpecialColorBomb);
}

// Answers the first cell that is not a valid board orb, as an error text, or nothing.
template <class Cell, class ElementOf, class TypeOf>
std::optional<std::string> FindInvalidCell(const BoardGrid<Cell>& grid, ElementOf elementOf, TypeOf typeOf) {
    for (int x = 0; x < BoardModel::k_columnCount; ++x) {
        for (int y = 0; y < BoardModel::k_rowCount; ++y) {
            const Cell& cell = grid[x][y];
            const int element = static_cast<int>(elementOf(cell));
            const int type = static_cast<int>(typeOf(cell));
            if (!IsBoardElement(static_cast<ElementType>(element)) || !IsBoardOrbType(static_cast<OrbType>(type))) {
                return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") holds element " +
                       std::to_string(element) + " and orb type " + std::to_string(type) +
                       " (expected elements 0 to 5 and orb types 0 to 4)";
            }
        }
    }
    return std::nullopt;
}

} // namespace board
