#include <gtest/gtest.h>

#include <string>

#include "BoardRig.h"
#include "logging/Logger.h"

namespace {

using boardview_test::BoardRig;
using boardview_test::FakeOrb;

constexpr int k_rows = 5;
constexpr int k_columns = 7;
constexpr float k_eps = 1e-5f;

// Gives "2,3" for column 2 and row 3, which is an anchor's whole name and the part in brackets of
// a tile's name.
std::string Cell(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

TEST(BoardView, LaysOutTilesAndAnchorsCentredOnEachCell) {
    BoardRig rig;
    board::BoardView& view = rig.View();
    view.InstantiateCells(k_rows, k_columns);

    // Both values describe one cell: 1 unit on screen, and 2 units in the local space of an
    // anchor, which is where orbs are moved.
    EXPECT_FLOAT_EQ(view.CellHeight(), 1.f);
    EXPECT_FLOAT_EQ(view.CellDistance(), 2.f);

    engine::GameObject& tiles = *view.m_tilesParent;
    engine::GameObject& anchors = *view.m_orbsParent;
    ASSERT_EQ(tiles.ChildCount(), static_cast<std::size_t>(k_rows * k_columns));
    ASSERT_EQ(anchors.ChildCount(), static_cast<std::size_t>(k_rows * k_columns));
    // Rows count upwards, so the children run from the top left cell (0,4) to the bottom right
    // cell (6,0).
    EXPECT_EQ(tiles.Child(0)->Name(), "Tile (0,4)");
    EXPECT_EQ(tiles.Child(tiles.ChildCount() - 1)->Name(), "Tile (6,0)");

    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) {
            SCOPED_TRACE(Cell(x, y));
            engine::GameObject* tile = tiles.FindChild("Tile (" + Cell(x, y) + ")");
            engine::GameObject* anchor = view.GetTile(x, y);
            ASSERT_NE(tile, nullptr);
            ASSERT_NE(anchor, nullptr);
            EXPECT_EQ(anchor->Name(), Cell(x, y));
            EXPECT_EQ(anchor->Parent(), &anchors);
            EXPECT_NEAR(tile->LocalScale().x, 0.5f, k_eps);
            EXPECT_NEAR(tile->LocalScale().y, 0.5f, k_eps);
            for (const engine::GameObject* placed : {tile, anchor}) {
                // The middle cell (3,2) lies on the origin; cell (0,0) is then at (-3,-2) and cell
                // (6,4) at (3,2).
                EXPECT_NEAR(placed->Position().x, static_cast<float>(x - 3), k_eps);
                EXPECT_NEAR(placed->Position().y, static_cast<float>(y - 2), k_eps);
            }
            // The parity of x + y makes a chequered pattern: (0,0) has the sum 0 and is TilePair,
            // (1,0) has the sum 1 and is TileOdd.
            EXPECT_EQ(BoardRig::SpriteName(*tile), (x + y) % 2 == 0 ? "TilePair" : "TileOdd");
            const auto* anchorRenderer = anchor->GetComponent<engine::SpriteRenderer>();
            ASSERT_NE(anchorRenderer, nullptr);
            // The anchor itself draws nothing; what is seen in the cell comes from the orb hung
            // under it.
            EXPECT_EQ(anchorRenderer->GetSprite(), nullptr);
            EXPECT_EQ(anchorRenderer->SortingOrder(), 1);
        }
    }
    // Other parts find a cell by its anchor's name.
    EXPECT_EQ(rig.Engine().Find("0,0"), view.GetTile(0, 0));
    EXPECT_EQ(rig.Engine().Find("Board"), &rig.Board());
}

TEST(BoardView, InstantiatesAnOrbMaskedAtItsAnchor) {
    BoardRig rig;
    board::BoardView& view = rig.View();
    view.InstantiateCells(k_rows, k_columns);

    FakeOrb* orb = view.InstantiateOrb<FakeOrb>(2, 3);
    ASSERT_NE(orb, nullptr);
    engine::GameObject& object = orb->GetGameObject();
    EXPECT_EQ(object.Parent(), view.GetTile(2, 3));
    EXPECT_EQ(view.GetTile(2, 3)->Child(0), &object);
    EXPECT_EQ(object.LocalPosition(), (engine::Vector3{0.f, 0.f, 0.f}));
    EXPECT_EQ(object.LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
    EXPECT_EQ(object.GetComponent<engine::SpriteRenderer>()->MaskInteraction(),
              engine::SpriteMaskInteraction::VisibleInsideMask);
    // One cell above its anchor in the anchor's units is one cell on screen.
    object.SetLocalPosition({0.f, view.CellDistance(), 0.f});
    // The orb of row 3 was moved up by 2 local units, which is 1 on screen, so it reaches row 4 at
    // height 4 - 2 = 2.
    EXPECT_NEAR(object.Position().y, view.GetTile(2, 4)->Position().y, k_eps);
}

TEST(BoardView, CellsOffTheBoardAreNoneAndLogged) {
    BoardRig rig;
    board::BoardView& view = rig.View();
    logging::ScopedLogCapture log;
    EXPECT_EQ(view.GetTile(0, 0), nullptr);  // before the layout
    view.InstantiateCells(k_rows, k_columns);
    // Each of these lies one step past an edge, as columns run from 0 to 6 and rows from 0 to 4.
    for (const board::Vector2Integer cell : {board::Vector2Integer{-1, 0}, {7, 0}, {0, 5}, {0, -1}}) {
        EXPECT_EQ(view.GetTile(cell), nullptr) << cell.x << "," << cell.y;
        EXPECT_EQ(view.InstantiateOrb<FakeOrb>(cell.x, cell.y), nullptr);
    }
    EXPECT_TRUE(log.Contains("BoardView: no cell 7,0"));
}

struct MaskRow {
    const char* name;
    float aspect;
    engine::Vector3 scale;
};

class BoardViewMasks : public testing::TestWithParam<MaskRow> {};

// The scale is read after the layout, with the camera's aspect already set by the rig.
TEST_P(BoardViewMasks, NarrowOnlyOnScreensTallerThanTheBoardWasMadeFor) {
    BoardRig rig(GetParam().aspect);
    board::BoardView& view = rig.View();
    ASSERT_EQ(view.m_masks.size(), 1u);
    view.InstantiateCells(k_rows, k_columns);
    const engine::Vector3 scale = view.m_masks[0]->LocalScale();
    EXPECT_NEAR(scale.x, GetParam().scale.x, k_eps);
    EXPECT_NEAR(scale.y, GetParam().scale.y, k_eps);
    EXPECT_NEAR(scale.z, GetParam().scale.z, k_eps);
}

// An aspect of 0.5 is below 0.56, so the height shrinks to 5 x 0.5 / 0.56, about 4.46, while the
// width stays 7 and the depth becomes 0. An aspect of 0.5625 is just above 0.56 and leaves the
// scale at 7, 5, 1.
INSTANTIATE_TEST_SUITE_P(Aspects, BoardViewMasks,
                         testing::Values(MaskRow{"9_18", 0.5f, {7.f, 5.f * 0.5f / 0.56f, 0.f}},
                                         MaskRow{"9_16", 0.5625f, {7.f, 5.f, 1.f}}),
                         [](const testing::TestParamInfo<MaskRow>& info) { return std::string(info.param.name); });

TEST(BoardView, HighlightShowsTheSpriteAtThePositionUntilItEnds) {
    BoardRig rig;
    board::BoardView& view = rig.View();
    engine::GameObject& glow = *view.m_orbGlow;
    EXPECT_FALSE(glow.ActiveSelf());
    auto sprite = std::make_shared<engine::Sprite>("HighlightOrb_Fire", nullptr, engine::Rect{0.f, 0.f, 100.f, 100.f});
    // The position is taken in world units, as the checks on the glow's own world position show.
    view.HighlightOrbStart({1.f, -2.f, 0.f}, sprite);
    EXPECT_TRUE(glow.ActiveSelf());
    EXPECT_EQ(glow.GetComponent<engine::SpriteRenderer>()->GetSprite(), sprite);
    EXPECT_NEAR(glow.Position().x, 1.f, k_eps);
    EXPECT_NEAR(glow.Position().y, -2.f, k_eps);
    view.HighlightOrbEnd();
    // Read without running a frame, so the end of the highlight hides the glow within the call.
    EXPECT_FALSE(glow.ActiveSelf());
}

}  // namespace
