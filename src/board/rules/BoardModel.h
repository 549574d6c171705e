#pragma once

#include "board/rules/Vector2Integer.h"

#include <array>

namespace board {

// The fixed board size. The rules also use the same bounds as literal limits.
struct BoardModel {
    static constexpr int k_rowCount = 5;
    static constexpr int k_columnCount = 7;

    int RowCount() const { return k_rowCount; }
    int ColumnCount() const { return k_columnCount; }

    static constexpr bool Contains(Vector2Integer cell) {
        return cell.x >= 0 && cell.x < k_columnCount && cell.y >= 0 && cell.y < k_rowCount;
    }
};

// Every grid of the board is indexed [x][y], column first, 7 by 5.
template <class T>
using BoardGrid = std::array<std::array<T, BoardModel::k_rowCount>, BoardModel::k_columnCount>;

} // namespace board
