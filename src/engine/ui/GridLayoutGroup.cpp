/*
 * Sizes and places children in a grid of equal cells. The two CalculateLayoutInput methods report
 * how much room the grid wants, and SetCellsAlongAxis later works out rows and columns again from
 * the group's actual size and positions each child. For a flexible grid the wanted height depends
 * on the current width, so the width must be settled before the vertical input is calculated.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

namespace {

// Division rounded up: 5 children at 2 per line need 3 lines. A zero or negative divisor gives 0.
int CeilDiv(int count, int per) { return per <= 0 ? 0 : count / per + (count % per > 0 ? 1 : 0); }

}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(RectChildren().size());
    int minColumns = 0;
    int preferredColumns = 0;
    if (m_constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = m_constraintCount;
    } else if (m_constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(count, m_constraintCount);
    } else {
        minColumns = 1;
        // A flexible grid prefers a roughly square shape: 10 children ask for 4 columns, as the
        // root of 10 is about 3.16.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float padding = static_cast<float>(GetPadding().Horizontal());
    // Each column is counted with a gap after it, then the gap after the last one is taken off: 3
    // columns of 100 with spacing 10 need 330 - 10 = 320 plus padding.
    SetLayoutInputForAxis(padding + (m_cellSize.x + m_spacing.x) * static_cast<float>(minColumns) - m_spacing.x,
                          padding + (m_cellSize.x + m_spacing.x) * static_cast<float>(preferredColumns) - m_spacing.x, -1.f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(RectChildren().size());
    int minRows = 0;
    if (m_constraint == Constraint::FixedColumnCount) {
        minRows = CeilDiv(count, m_constraintCount);
    } else if (m_constraint == Constraint::FixedRowCount) {
        minRows = m_constraintCount;
    } else {
        const float width = OwnSize().x;
        const float step = m_cellSize.x + m_spacing.x;
        // Adding one spacing makes up for the last cell having no gap after it: an inner width of
        // 320 holds 330 / 110 = 3 cells of 100 with spacing 10. The 0.001 keeps float rounding
        // from losing a column on an exact fit.
        const int cellCountX =
            step <= 0.f ? count : std::max(1, static_cast<int>(std::floor((width - static_cast<float>(GetPadding().Horizontal()) + m_spacing.x + 0.001f) / step)));
        minRows = CeilDiv(count, std::max(cellCountX, 1));
    }
    const float minSpace = static_cast<float>(GetPadding().Vertical()) + (m_cellSize.y + m_spacing.y) * static_cast<float>(minRows) - m_spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1.f, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis, bool force) {
    const std::vector<GameObject*> children = Children();
    const int count = static_cast<int>(children.size());
    const Vector2 size = OwnSize();
    int cellCountX = 1;
    int cellCountY = 1;
    if (m_constraint == Constraint::FixedColumnCount) {
        cellCountX = m_constraintCount;
        if (count > cellCountX) {
            cellCountY = CeilDiv(count, cellCountX);
        }
    } else if (m_constraint == Constraint::FixedRowCount) {
        cellCountY = m_constraintCount;
        if (count > cellCountY) {
            cellCountX = CeilDiv(count, cellCountY);
        }
    } else {
        const float stepX = m_cellSize.x + m_spacing.x;
        const float stepY = m_cellSize.y + m_spacing.y;
        // A step of zero or less would make the division meaningless, so the line is treated as
        // endless; the clamps below bring the count back to the number of children.
        cellCountX = stepX <= 0.f ? INT_MAX
                                  : std::max(1, static_cast<int>(std::floor((size.x - static_cast<float>(GetPadding().Horizontal()) + m_spacing.x + 0.001f) / stepX)));
        cellCountY = stepY <= 0.f ? INT_MAX
                                  : std::max(1, static_cast<int>(std::floor((size.y - static_cast<float>(GetPadding().Vertical()) + m_spacing.y + 0.001f) / stepY)));
    }
    // Relies on the declared order of Corner: odd values are on the right, and values from 2 up
    // are at the bottom.
    const int cornerX = static_cast<int>(m_startCorner) % 2;
    const int cornerY = static_cast<int>(m_startCorner) / 2;
    int cellsPerMainAxis = 0;
    int actualCellCountX = 0;
    int actualCellCountY = 0;
    if (m_startAxis == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        actualCellCountX = std::clamp(cellCountX, 1, std::max(count, 1));
        actualCellCountY = std::clamp(cellCountY, 1, std::max(CeilDiv(count, cellsPerMainAxis), 1));
    } else {
        // The unclamped count drives the index arithmetic, while the actual counts cover just the
        // lines in use. Five children with four fixed columns, filled vertically, get 2 rows and
        // so occupy only 3 columns. The inner max keeps the upper bound at 1 or more when there
        // are no children, as std::clamp needs.
        cellsPerMainAxis = cellCountY;
        actualCellCountY = std::clamp(cellCountY, 1, std::max(count, 1));
        actualCellCountX = std::clamp(cellCountX, 1, std::max(CeilDiv(count, cellsPerMainAxis), 1));
    }
    const Vector2 requiredSpace{static_cast<float>(actualCellCountX) * m_cellSize.x + static_cast<float>(actualCellCountX - 1) * m_spacing.x,
                                static_cast<float>(actualCellCountY) * m_cellSize.y + static_cast<float>(actualCellCountY - 1) * m_spacing.y};
    const Vector2 startOffset{StartOffset(0, requiredSpace.x), StartOffset(1, requiredSpace.y)};
    for (int i = 0; i < count; ++i) {
        int positionX = 0;
        int positionY = 0;
        // With 2 cells per line, child 4 lands in column 0, row 2 when filling horizontally, and
        // in column 2, row 0 when filling vertically.
        if (m_startAxis == Axis::Horizontal) {
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        } else {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        // Mirrors within the occupied columns, so in a block of 3 columns, column 0 becomes column
        // 2 and the alignment of the block is unaffected.
        if (cornerX == 1) {
            positionX = actualCellCountX - 1 - positionX;
        }
        if (cornerY == 1) {
            positionY = actualCellCountY - 1 - positionY;
        }
        GameObject& child = *children[static_cast<std::size_t>(i)];
        SetChildAlongAxis(child, 0, startOffset.x + (m_cellSize.x + m_spacing.x) * static_cast<float>(positionX), m_cellSize.x, force);
        // The horizontal step places x with the height known so far; the
        // vertical step, run once the height is final, places both.
        if (axis == 1) {
            SetChildAlongAxis(child, 1, startOffset.y + (m_cellSize.y + m_spacing.y) * static_cast<float>(positionY), m_cellSize.y, force);
        }
    }
}

}  // namespace engine
