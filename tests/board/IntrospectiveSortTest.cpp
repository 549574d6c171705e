#include "board/rules/BoardResolver.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using Cells = std::vector<Vector2Integer>;

// Three items: compare-and-swap (0,1), (0,2), (1,2) on columns only. (4,1) and (4,2) tie,
// (2,0) is swapped to the front past (4,1), which ends last: the order among equal
// columns comes from the algorithm, not from the input.
TEST(IntrospectiveSort, ThreeCellsAreSortedByTheirNetwork) {
    Cells cells{{4, 1}, {4, 2}, {2, 0}};
    BoardResolver::SortByColumn(cells);
    EXPECT_EQ(cells, (Cells{{2, 0}, {4, 2}, {4, 1}}));
}

// After that order the cascade checks column 2 from row 0 up, then column 4 from row 2 up,
// and last (4,1), whose column above is already listed.
TEST(IntrospectiveSort, CascadeChecksFollowTheSortedRemovalOrder) {
    EXPECT_EQ(BoardResolver::CellsToCheckAfter({{2, 0}, {4, 2}, {4, 1}}),
              (Cells{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {4, 2}, {4, 3}, {4, 4}, {4, 1}}));
}

// Seventeen cells of one column, y = input index. Worked by hand: one partition (mid 8;
// no compare swaps on ties; pivot moved to 15; the scans stop on every tie, swapping
// 1-14, 2-13, ..., 7-8; left stops at 8, swapped with 15), then two insertion sorts that
// move nothing among equal keys.
TEST(IntrospectiveSort, MoreThanSixteenEqualColumnsArePartitioned) {
    Cells cells;
    for (int i = 0; i < 17; ++i) cells.emplace_back(3, i);
    BoardResolver::SortByColumn(cells);
    std::vector<int> order;
    for (const Vector2Integer cell : cells) order.push_back(cell.y);
    EXPECT_EQ(order, (std::vector<int>{0, 14, 13, 12, 11, 10, 9, 15, 8, 6, 5, 4, 3, 2, 1, 7, 16}));
}

TEST(IntrospectiveSort, InsertionSortKeepsEqualKeysInOrder) {
    Cells cells{{4, 2}, {3, 2}, {2, 2}, {3, 3}, {3, 1}, {3, 4}, {2, 3}, {4, 3}};
    BoardResolver::SortByColumn(cells);
    EXPECT_EQ(cells, (Cells{{2, 2}, {2, 3}, {3, 2}, {3, 3}, {3, 1}, {3, 4}, {4, 2}, {4, 3}}));
}

} // namespace
} // namespace board
