#pragma once

#include "board/rules/OrbType.h"
#include "board/rules/Vector2Integer.h"

#include <vector>

namespace board {

// The headless special an orb carries. Specials hold no state, so each class has one
// shared instance and an orb points at it while its special is unfired.
class SpecialNoView {
public:
    virtual ~SpecialNoView() = default;

    // The cells hit when the special fires at `position`, never its own cell. The cross
    // reach (in cells per direction, already truncated) is the tables' tuning value; the
    // other specials ignore it.
    virtual std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount,
                                                     int crossCellsExplosion) const = 0;

    // The shared instance for a special orb type, or none for any other type.
    static const SpecialNoView* ForOrbType(OrbType orbType);
};

class HorizontalSpecialNoView final : public SpecialNoView {
public:
    std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount,
                                             int crossCellsExplosion) const override;
};

class VerticalSpecialNoView final : public SpecialNoView {
public:
    std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount,
                                             int crossCellsExplosion) const override;
};

class CrossSpecialNoView final : public SpecialNoView {
public:
    std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount,
                                             int crossCellsExplosion) const override;
};

// Its reach is every cell of its element, which only the resolver can see.
class ColorBombSpecialNoView final : public SpecialNoView {
public:
    std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount,
                                             int crossCellsExplosion) const override;
};

// The tables hold the cross reach as a number; it is truncated toward zero, and since
// a reach beyond the board adds nothing, it is bounded so that no value (NaN, huge,
// negative) can overflow the conversion or loop for long.
int CrossReachFromTable(float value);

} // namespace board
