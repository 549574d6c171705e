/*
 * Works out which cells each kind of special hits, from its position and the board's size alone.
 * ForOrbType picks the shared stateless instance whose ThrowSpecial builds the list, and
 * CrossReachFromTable turns a table value into the reach the cross takes.
 */
#include "board/rules/SpecialNoView.h"

#include "board/rules/BoardModel.h"

namespace board {

namespace {
// Orbs point at these objects and compare their addresses, so each kind must keep a single
// instance.
const HorizontalSpecialNoView k_horizontal;
const VerticalSpecialNoView k_vertical;
const CrossSpecialNoView k_cross;
const ColorBombSpecialNoView k_colorBomb;
} // namespace

const SpecialNoView* SpecialNoView::ForOrbType(OrbType orbType) {
    switch (orbType) {
    case OrbType::SpecialHorizontal: return &k_horizontal;
    case OrbType::SpecialVertical: return &k_vertical;
    case OrbType::SpecialCross: return &k_cross;
    case OrbType::SpecialColorBomb: return &k_colorBomb;
    default: return nullptr;
    }
}

std::vector<Vector2Integer> HorizontalSpecialNoView::ThrowSpecial(Vector2Integer position, int, int columnsCount,
                                                                  int) const {
    std::vector<Vector2Integer> cells;
    for (int i = 0; i < columnsCount; ++i) {
        if (i != position.x) cells.emplace_back(i, position.y);
    }
    return cells;
}

std::vector<Vector2Integer> VerticalSpecialNoView::ThrowSpecial(Vector2Integer position, int rowsCount, int,
                                                                int) const {
    std::vector<Vector2Integer> cells;
    for (int i = 0; i < rowsCount; ++i) {
        if (i != position.y) cells.emplace_back(position.x, i);
    }
    return cells;
}

std::vector<Vector2Integer> CrossSpecialNoView::ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount,
                                                             int crossCellsExplosion) const {
    std::vector<Vector2Integer> cells;
    const Vector2Integer directions[] = {Vector2Integer::up(), Vector2Integer::down(), Vector2Integer::left(),
                                         Vector2Integer::right()};
    // Works outward one distance at a time, so nearer cells come first. From (0, 0) with reach 2
    // on a 7 by 5 board the list is (0, 1), (1, 0), (0, 2), (2, 0).
    for (int d = 1; d <= crossCellsExplosion; ++d) {
        for (const Vector2Integer direction : directions) {
            const Vector2Integer cell = position + direction * d;
            if (cell.x >= 0 && cell.x < columnsCount && cell.y >= 0 && cell.y < rowsCount) cells.push_back(cell);
        }
    }
    return cells;
}

// Empty because no board is passed in to search for matching elements.
std::vector<Vector2Integer> ColorBombSpecialNoView::ThrowSpecial(Vector2Integer, int, int, int) const { return {}; }

int CrossReachFromTable(float value) {
    constexpr int k_maxUsefulReach = BoardModel::k_columnCount;
    // The negated test catches NaN, for which every ordered comparison is false.
    if (!(value >= 1.0f)) return 0; // also NaN
    // Bounded before the cast, since converting a float too large for int is undefined. With 7
    // columns, 2.9 gives 2 and 50 gives 7.
    if (value >= static_cast<float>(k_maxUsefulReach)) return k_maxUsefulReach;
    return static_cast<int>(value);
}

} // namespace board
