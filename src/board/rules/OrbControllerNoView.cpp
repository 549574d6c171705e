/*
 * Keeps an orb's type and its unfired special in step when the orb is set, and lets the special
 * fire once. The special is a pointer to a shared instance, so identity tests tell its kind.
 */
#include "board/rules/OrbControllerNoView.h"

namespace board {

void OrbControllerNoView::Set(board::ElementType elementType, board::OrbType orbType) {
    m_orbModel.elementType = elementType;
    m_orbModel.orbType = orbType;
    SetSpecial(orbType);
}

void OrbControllerNoView::SetSpecial(board::OrbType orbType) {
    if (orbType == OrbType::BoardOrb) {
        m_special = nullptr;
    } else if (const SpecialNoView* special = SpecialNoView::ForOrbType(orbType)) {
        m_special = special;
    }
}

// Compares the unfired special, not the orb type, so this turns false once the bomb has fired.
bool OrbControllerNoView::IsColorBomb() const { return m_special == SpecialNoView::ForOrbType(OrbType::SpecialColorBomb); }

bool OrbControllerNoView::IsSpecialCross() const { return m_special == SpecialNoView::ForOrbType(OrbType::SpecialCross); }

std::vector<Vector2Integer> OrbControllerNoView::ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount,
                                                              int crossCellsExplosion) {
    if (m_special == nullptr) return {};
    const SpecialNoView* special = m_special;
    // Dropped before firing, so a second call answers an empty list.
    m_special = nullptr;
    return special->ThrowSpecial(position, rowsCount, columnsCount, crossCellsExplosion);
}

} // namespace board
