#include "board/view/Special.h"

#include "board/rules/SpecialNoView.h"

namespace board {
namespace {

const CrossSpecial k_cross;
const HorizontalSpecial k_horizontal;
const VerticalSpecial k_vertical;
const ColorBombSpecial k_colorBomb;

// The shapes are the rules' own, so the two sides cannot drift apart.
std::vector<Vector2Integer> RulesShape(OrbType orbType, Vector2Integer position, int rowsCount, int columnsCount) {
    constexpr int k_crossReach = 1;
    const SpecialNoView* rules = SpecialNoView::ForOrbType(orbType);
    return rules != nullptr ? rules->ThrowSpecial(position, rowsCount, columnsCount, k_crossReach)
                            : std::vector<Vector2Integer>{};
}

}  // namespace

const Special* Special::ForOrbType(OrbType orbType) {
    switch (orbType) {
    case OrbType::SpecialHorizontal: return &k_horizontal;
    case OrbType::SpecialVertical: return &k_vertical;
    case OrbType::SpecialCross: return &k_cross;
    case OrbType::SpecialColorBomb: return &k_colorBomb;
    default: return nullptr;
    }
}

std::vector<Vector2Integer> CrossSpecial::ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount) const {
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

std::vector<Vector2Integer> ColorBombSpecial::ThrowSpecial(Vector2Integer, int, int) const { return {}; }

}  // namespace board
