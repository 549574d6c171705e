/*
 * Builds small containers with layout groups, rebuilds them and compares where the children end up
 * with rectangles worked out by hand. Two tables cover grids and single rows or columns, and
 * separate tests cover fitting a container to its content, sharing spare width and the moment at
 * which layout runs. The tests either force a rebuild, which places children at once, or step the
 * harness and let the end of the frame do it. Expected rectangles are in the container's space,
 * with the origin at its centre, y pointing up and x, y naming the lower left corner.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestNames.h"
#include "UiTestSupport.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"

namespace {

using engine::GameObject;
using engine::GridLayoutGroup;
using engine::Rect;
using engine::Vector2;

// A child's rectangle in its parent's space, for comparing placements.
Rect InParent(const GameObject& child) {
    // The local position is that of the pivot and the local rectangle is measured from the pivot,
    // so their sum gives the lower left corner in the parent's space.
    const engine::Vector3 p = child.LocalPosition();
    const Rect local = child.LocalUiRect();
    return {p.x + local.x, p.y + local.y, local.width, local.height};
}

// The expected list holds one rectangle for each child, in the order in which the children are
// created.
struct GridCase {
    const char* name;
    GridLayoutGroup::Constraint constraint;
    int constraintCount;
    int children;
    std::vector<Rect> expected;  // in the container's space: container is 400 x 300 centred, so top left is (-200, 150)
};

class GridLayout : public ::testing::TestWithParam<GridCase> {};

// Cells start as 1 x 1 rectangles at the centre, so both the size and the place compared below
// must come from the grid.
TEST_P(GridLayout, PlacesCellsFromTheTopLeft) {
    const GridCase& c = GetParam();
    uitest::UiScene scene;
    GameObject& container = scene.Rect("Grid", {}, {400.f, 300.f}, nullptr, false);
    auto& grid = container.AddComponent<GridLayoutGroup>();
    grid.SetCellSize({100.f, 50.f});
    grid.SetSpacing({10.f, 5.f});
    // The order is left, right, top, bottom, so this is 20 on the left and 10 at the top.
    grid.SetPadding({20, 0, 10, 0});
    grid.SetConstraint(c.constraint);
    grid.SetConstraintCount(c.constraintCount);
    std::vector<GameObject*> cells;
    for (int i = 0; i < c.children; ++i) {
        cells.push_back(&scene.Rect("Cell" + std::to_string(i), {}, {1.f, 1.f}, &container));
    }
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(container);
    // Stops on a row whose list has the wrong length before the loop indexes past its end.
    ASSERT_EQ(cells.size(), c.expected.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(InParent(*cells[i]), c.expected[i]) << c.name << " cell " << i;
    }
}

// Cell (column, row) from the top left: x = -200 + 20 + 110 column, top = 150 - 10 - 55 row.
Rect Cell(int column, int row) {
    // The last 50 goes from the top edge of the cell to its lower one, because rectangles are kept
    // by their lower corner. Cell (0, 1) has its top at 85 and so gets y = 35.
    return {-180.f + 110.f * static_cast<float>(column), 140.f - 55.f * static_cast<float>(row) - 50.f, 100.f, 50.f};
}

// Three cells in two rows need two columns, and filling goes across first, so that row matches the
// two-column one. In the flexible row 380 remains after the padding: three cells take 320 with
// their gaps, while a fourth would need 430.
INSTANTIATE_TEST_SUITE_P(Table, GridLayout,
                         ::testing::Values(GridCase{"two columns", GridLayoutGroup::Constraint::FixedColumnCount, 2, 3,
                                                    {Cell(0, 0), Cell(1, 0), Cell(0, 1)}},
                                           GridCase{"two rows", GridLayoutGroup::Constraint::FixedRowCount, 2, 3,
                                                    {Cell(0, 0), Cell(1, 0), Cell(0, 1)}},
                                           GridCase{"flexible fits three across 400", GridLayoutGroup::Constraint::Flexible, 1, 4,
                                                    {Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(0, 1)}}),
                         testnames::RowName());

// Seven cells in three columns make three rows, the last with a single cell. The container starts
// only 10 high, so the final height has to come from the grid's preferred size.
TEST(GridLayout, PreferredHeightFollowsRowCountForContentSizeFitter) {
    uitest::UiScene scene;
    GameObject& container = scene.Rect("Grid", {}, {400.f, 10.f}, nullptr, false);
    auto& grid = container.AddComponent<GridLayoutGroup>();
    grid.SetCellSize({100.f, 50.f});
    grid.SetSpacing({0.f, 10.f});
    grid.SetPadding({0, 0, 5, 5});
    grid.SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid.SetConstraintCount(3);
    // The fitter sets only the height. The fixed column count keeps the number of rows independent
    // of the height being worked out.
    container.AddComponent<engine::ContentSizeFitter>().SetVerticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 7; ++i) {
        scene.Rect("Cell", {}, {1.f, 1.f}, &container);
    }
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(container);
    // Three rows: 5 + 50 + 10 + 50 + 10 + 50 + 5.
    EXPECT_FLOAT_EQ(container.UiRectSize().y, 180.f);
}

// The first expected rectangle belongs to child A and the second to child B. With controlSize set,
// the group sizes the children itself instead of keeping their rectangles.
struct LineCase {
    const char* name;
    bool vertical;
    engine::TextAlignment alignment;
    bool controlSize;
    std::vector<Rect> expected;
};

class LineLayout : public ::testing::TestWithParam<LineCase> {};

// Container 300 x 200 centred (top left at (-150, 100)), padding 10 left, 20
// top, 30 right, 40 bottom, spacing 5; children 50 x 20 and 70 x 30 with no
// flexible size and no forced expansion.
TEST_P(LineLayout, PaddingSpacingAndAlignment) {
    const LineCase& c = GetParam();
    uitest::UiScene scene;
    GameObject& container = scene.Rect("Line", {}, {300.f, 200.f}, nullptr, false);
    // Rows and columns are separate component types with a common base, so only the creation
    // branches and the settings below are shared through this pointer.
    engine::HorizontalOrVerticalLayoutGroup* group = nullptr;
    if (c.vertical) {
        group = &container.AddComponent<engine::VerticalLayoutGroup>();
    } else {
        group = &container.AddComponent<engine::HorizontalLayoutGroup>();
    }
    // Given as left, right, top, bottom, which differs from the clockwise order in which the sides
    // are often listed.
    group->SetPadding({10, 30, 20, 40});
    group->SetSpacing(5.f);
    group->SetChildAlignment(c.alignment);
    group->SetChildControlWidth(c.controlSize);
    group->SetChildControlHeight(c.controlSize);
    group->SetChildForceExpandWidth(false);
    group->SetChildForceExpandHeight(false);
    GameObject& a = scene.Rect("A", {}, {50.f, 20.f}, &container);
    GameObject& b = scene.Rect("B", {}, {70.f, 30.f}, &container);
    // A group that controls sizes asks for preferred sizes rather than reading the rectangles, so
    // each child gets a layout element repeating its own size. The tuples hold pointers so that
    // the loop works on the real objects.
    if (c.controlSize) {
        for (auto [object, width, height] : {std::tuple{&a, 50.f, 20.f}, std::tuple{&b, 70.f, 30.f}}) {
            auto& element = object->AddComponent<engine::LayoutElement>();
            element.SetPreferredWidth(width);
            element.SetPreferredHeight(height);
        }
    }
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(container);
    EXPECT_EQ(InParent(a), c.expected[0]) << c.name;
    EXPECT_EQ(InParent(b), c.expected[1]) << c.name;
}

// The second child follows from the first. In the top left row B starts at -140 + 50 + 5 = -85,
// and its lower edge is 80 - 30 = 50. In the column its top is 5 below A's lower edge, so 55 - 30
// = 25. At the bottom right B rests on -60, and A sits at -60 + 30 + 5 = -25, with left edges at
// 120 - 70 and 120 - 50.
INSTANTIATE_TEST_SUITE_P(
    Table, LineLayout,
    ::testing::Values(
        // Horizontal, top left: x from -150 + 10, tops at 100 - 20.
        LineCase{"row top left", false, engine::TextAlignment::TopLeft, false, {{-140.f, 60.f, 50.f, 20.f}, {-85.f, 50.f, 70.f, 30.f}}},
        // Row centred: inner width 260, used 125, start -140 + 67.5; inner height 140, centre y = 100 - 20 - 70 = 10.
        LineCase{"row centred", false, engine::TextAlignment::Center, false, {{-72.5f, 0.f, 50.f, 20.f}, {-17.5f, -5.f, 70.f, 30.f}}},
        // Column top left: y from 100 - 20 down, 5 apart.
        LineCase{"column top left", true, engine::TextAlignment::TopLeft, false, {{-140.f, 60.f, 50.f, 20.f}, {-140.f, 25.f, 70.f, 30.f}}},
        // Column bottom right: used height 55 ends at the bottom padding (-100 + 40); right edge 150 - 30.
        LineCase{"column bottom right", true, engine::TextAlignment::BottomRight, false, {{70.f, -25.f, 50.f, 20.f}, {50.f, -60.f, 70.f, 30.f}}},
        // Controlled sizes from layout elements give the same placement as the sizes they replace.
        LineCase{"row controlled", false, engine::TextAlignment::TopLeft, true, {{-140.f, 60.f, 50.f, 20.f}, {-85.f, 50.f, 70.f, 30.f}}}),
    testnames::RowName());

// The fixed child takes its preferred 100 of the 300, and the remaining 200 goes to the one child
// with a flexible width.
TEST(LineLayout, FlexibleChildrenShareTheSurplus) {
    uitest::UiScene scene;
    GameObject& container = scene.Rect("Row", {}, {300.f, 100.f}, nullptr, false);
    auto& row = container.AddComponent<engine::HorizontalLayoutGroup>();
    // Forced expansion would give the fixed child a claim on the spare width too, so it is
    // switched off for the width only.
    row.SetChildForceExpandWidth(false);
    GameObject& fixed = scene.Rect("Fixed", {}, {1.f, 1.f}, &container);
    fixed.AddComponent<engine::LayoutElement>().SetPreferredWidth(100.f);
    GameObject& stretchy = scene.Rect("Stretchy", {}, {1.f, 1.f}, &container);
    stretchy.AddComponent<engine::LayoutElement>().SetFlexibleWidth(1.f);
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(container);
    EXPECT_FLOAT_EQ(fixed.UiRectSize().x, 100.f);
    EXPECT_FLOAT_EQ(stretchy.UiRectSize().x, 200.f);
    EXPECT_FLOAT_EQ(stretchy.UiRectSize().y, 100.f);  // force-expanded height fills the row
}

// A 200 x 400 column of two 50-high rows that keep their own heights.
struct TwoRowColumn {
    // Members are initialised in the order of declaration, and each one below uses those above it,
    // so the order must stay. The references point to objects of this scene and are valid only
    // while it lives.
    uitest::UiScene scene;
    GameObject& container = scene.Rect("Column", {}, {200.f, 400.f}, nullptr, false);
    // The call adds the layout group before it creates the row, so the group is in place before
    // either child and First comes ahead of Second.
    GameObject& first = AddRows();
    GameObject& second = scene.Rect("Second", {}, {200.f, 50.f}, &container);

    GameObject& AddRows() {
        auto& column = container.AddComponent<engine::VerticalLayoutGroup>();
        column.SetChildControlHeight(false);
        column.SetChildForceExpandHeight(false);
        return scene.Rect("First", {}, {200.f, 50.f}, &container);
    }
};

// Activating a child does not move its siblings by itself. The second row stays at the top until
// the forced rebuild puts the first one back there and pushes it down by 50.
TEST(LayoutRebuild, ForcedRebuildPlacesAChildActivatedThisFrame) {
    TwoRowColumn layout;
    // The names bind to the fixture's own members, so nothing is copied.
    auto& [scene, container, first, second] = layout;
    first.SetActive(false);
    // The step lets the layout close the gap. The column is 400 high and centred, so its top edge
    // is at 200.
    scene.harness.Step();
    EXPECT_FLOAT_EQ(InParent(second).Max().y, 200.f);  // alone at the top

    first.SetActive(true);
    EXPECT_FLOAT_EQ(InParent(second).Max().y, 200.f);  // not yet laid out
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(container);
    EXPECT_FLOAT_EQ(InParent(first).Max().y, 200.f);
    EXPECT_FLOAT_EQ(InParent(second).Max().y, 150.f);
}

// The end of the frame must not put a child back merely because its position differs from the
// computed one, or code that moves a child would be undone every frame. A change in the layout
// itself does place it again.
TEST(LayoutRebuild, EndOfFrameKeepsAChildMovedByCodeUntilItsPlaceChanges) {
    TwoRowColumn layout;
    auto& [scene, container, first, second] = layout;
    // The first step does the initial placing, so the position saved next is the one chosen by the
    // group and not the one given at creation.
    scene.harness.Step();
    const Vector2 placed = first.UiRect().anchoredPosition;

    first.UiRect().anchoredPosition = placed + Vector2{30.f, 0.f};  // as a tween would
    scene.harness.Step();
    EXPECT_EQ(first.UiRect().anchoredPosition, (placed + Vector2{30.f, 0.f}));

    // Both rows are active again before the step. What lasts is the sibling order, now Second then
    // First, so the two swap places and the shift of 30 no longer decides anything.
    second.SetActive(false);  // the layout changes: the group places its children again
    first.SetAsLastSibling();
    second.SetActive(true);
    scene.harness.Step();
    EXPECT_FLOAT_EQ(InParent(second).Max().y, 200.f);
    EXPECT_FLOAT_EQ(InParent(first).Max().y, 150.f);
}

// The label supplies the preferred size and the fitter on the same object applies it on both axes,
// replacing the initial 10 x 10.
TEST(LayoutRebuild, LabelSizesAContentSizeFitter) {
    uitest::UiScene scene;
    GameObject& object = scene.Rect("Price", {}, {10.f, 10.f}, nullptr, false);
    auto& label = object.AddComponent<engine::Label>();
    label.SetFontSize(20.f);
    // Only "1 200" is visible, and its space counts as a character: 5 x 10 = 50 wide and 20 x 1.2
    // = 24 high.
    label.SetText("<b>1 200</b>");
    auto& fitter = object.AddComponent<engine::ContentSizeFitter>();
    fitter.SetHorizontalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    fitter.SetVerticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(object);
    // Five characters at half the font size; one line of 1.2 font sizes; tags take no room.
    EXPECT_FLOAT_EQ(object.UiRectSize().x, 50.f);
    EXPECT_FLOAT_EQ(object.UiRectSize().y, 24.f);
}

}  // namespace
