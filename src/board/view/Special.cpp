/*
 * Supplies the shared markers for special orbs and the cells their shapes cover. ForOrbType picks
 * a marker from a fixed table, and the cross, row and column markers pass their own orb type to
 * RulesShape, which asks the rules for the cells.
 */
#include "board/view/Special.h"

#include <array>

#include "board/rules/SpecialNoView.h"

namespace board {
namespace {

const CrossSpecial k_cross;
const HorizontalSpecial k_horizontal;
const VerticalSpecial k_vertical;
const ColorBombSpecial k_colorBomb;

// The shapes are the rules' own, so the two sides cannot drift apart.
std::vector<Vector2Integer> RulesShape(OrbType orbType, Vector2Integer position, int rowsCount, int columnsCount) {
    // One cell each way: a cross in a corner of the board gets two cells, one in the middle four.
    constexpr int k_crossReach = 1;
    const SpecialNoView* rules = SpecialNoView::ForOrbType(orbType);
    return rules != nullptr ? rules->ThrowSpecial(position, rowsCount, columnsCount, k_crossReach)
                            : std::vector<Vector2Integer>{};
}

}  // namespace

const Special* Special::ForOrbType(OrbType orbType) {
    // By orb type number: BoardOrb, then the four specials.
    static const std::array<const Special*, 5> k_markers = {nullptr, &k_horizontal, &k_vertical, &k_cross,
                                                            &k_colorBomb};
    // Numbers 1 to 4 give a marker and 0 the table's null; 5 or a negative number fails the range
    // test and gives null too.
    const auto index = static_cast<std::size_t>(static_cast<int>(orbType));
    return static_cast<int>(orbType) >= 0 && index < k_markers.size() ? k_markers[index] : nullptr;
}

std::vector<Vector2Integer> CrossSpecial::ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount) const {
    // The orb type passed here alone selects the shape, so it must match the marker's place in the
    // table.
    return RulesShape(OrbType::SpecialCross, position, rowsCount, columnsCount);
}

std::vector<Vector2Integer> HorizontalSpecial::ThrowSpecial(Vector2Integer position, int rowsCount,
                                                            int columnsCount) const {
    return RulesShape(OrbType::SpecialHorizontal, position, rowsCount, columnsCount);
}

std::vector<Vector2Integer> VerticalSpecial::ThrowSpecial(Vector2Integer position, int rowsCount,
                                                          int columnsCount) const {
    return RulesShape(OrbType::SpecialVertical, position, rowsCount, columnsCount);
}

// Skips RulesShape, so an empty list here does not mean the bomb hits nothing.
std::vector<Vector2Integer> ColorBombSpecial::ThrowSpecial(Vector2Integer, int, int) const { return {}; }

}  // namespace board
