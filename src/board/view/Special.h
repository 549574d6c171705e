#pragma once

#include <vector>

#include "board/rules/OrbType.h"
#include "board/rules/Vector2Integer.h"

namespace board {

// The view-side marker an orb carries while it is a special: it tells that
// the orb is one and which. The cells a special really hits always come from
// the rules; ThrowSpecial only draws the same shapes (a cross reaching one
// cell) for whoever asks. Markers hold no state, so each form has one shared
// instance and an orb points at it.
class Special {
public:
    virtual ~Special() = default;

    // Cells other than `position` itself, all on the board.
    virtual std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount,
                                                     int columnsCount) const = 0;

    // The shared marker of a special orb type; none for any other type.
    static const Special* ForOrbType(OrbType orbType);
};

// The four neighbours, up, down, left, right.
class CrossSpecial final : public Special {
public:
    std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount) const override;
};

// The rest of the row by ascending x.
class HorizontalSpecial final : public Special {
public:
    std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount) const override;
};

// The rest of the column by ascending y.
class VerticalSpecial final : public Special {
public:
    std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount) const override;
};

// Its cells depend on the board's colours, which only the rules know: none here.
class ColorBombSpecial final : public Special {
public:
    std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount) const override;
};

}  // namespace board
