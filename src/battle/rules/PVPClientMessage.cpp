/*
 * Validates a client message before it is applied, answering the first problem found as text;
 * actions other than "move" and "ultimate" pass unchecked.
 */
#include "battle/rules/PVPClientMessage.h"

#include "board/rules/BoardModel.h"

namespace battle {

namespace {

std::string CellText(board::Vector2Integer cell) {
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

} // namespace

std::optional<std::string> PVPClientMessage::Check(std::size_t squadSize) const {
    if (action == "move") {
        if (!orb1 || !orb2) return std::string("a move needs both cells");
        for (const board::Vector2Integer cell : {*orb1, *orb2}) {
            if (!board::BoardModel::Contains(cell)) return "the cell " + CellText(cell) + " is off the board";
        }
        const board::Vector2Integer step = *orb2 - *orb1;
        // The squared distance is 0 for a double tap and 1 for a side neighbour; a diagonal step
        // gives 2 and is refused.
        if (step.sqrMagnitude() > 1) {
            return "the cells " + CellText(*orb1) + " and " + CellText(*orb2) + " are not next to each other";
        }
        return std::nullopt;
    }
    if (action == "ultimate") {
        // The sign is tested before the cast, which would turn a negative position into a huge
        // one.
        if (alienPosition < 0 || static_cast<std::size_t>(alienPosition) >= squadSize) {
            return "the creature position " + std::to_string(alienPosition) + " is outside the squad of " +
                   std::to_string(squadSize);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace battle
