#pragma once

#include "board/rules/OrbModel.h"
#include "board/rules/SpecialNoView.h"

#include <vector>

namespace board {

// The orb the rules keep in one cell: its element and orb type, and the special it
// still carries. A plain value; the resolver copies orbs from cell to cell as they fall.
class OrbControllerNoView {
public:
    OrbControllerNoView() = default;
    OrbControllerNoView(board::ElementType elementType, board::OrbType orbType) { Set(elementType, orbType); }

    board::ElementType ElementType() const { return m_orbModel.elementType; }
    board::OrbType OrbType() const { return m_orbModel.orbType; }

    void Set(board::ElementType elementType, board::OrbType orbType);
    void Set(const OrbModel& orbModel) { Set(orbModel.elementType, orbModel.orbType); }
    // BoardOrb clears the special, a special type gives a new unfired one, and any other
    // value (HighlightOrb, Count) keeps whatever the orb carried.
    void SetSpecial(board::OrbType orbType);

    bool HasSpecial() const { return m_special != nullptr; }
    // Same element, orb type and special still to fire.
    bool operator==(const OrbControllerNoView&) const = default;
    bool IsColorBomb() const;
    bool IsSpecialCross() const;

    // Fires the special: answers its reach and drops it. The orb type stays, so a fired
    // special still reports it but never fires again.
    std::vector<Vector2Integer> ThrowSpecial(Vector2Integer position, int rowsCount, int columnsCount,
                                             int crossCellsExplosion);

private:
    OrbModel m_orbModel;
    const SpecialNoView* m_special = nullptr;
};

} // namespace board
