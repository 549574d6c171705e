/*
 * Checks how a world's nodes are spread over tiles, numbered, locked and coloured. Each test
 * builds a WorldMapRig from a list of node counts and a profile placed at some world and node,
 * then reads the StagesScreen of one world through Map. Tests about a node's state call LoadStage
 * first, while the tile tests look at what building the map alone produced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "modes/NodeController.h"
#include "modes/StagesScreen.h"
#include "modes/TileNodeController.h"
#include "worldmap/WorldMapRig.h"

namespace modes {
namespace {

using testing::ProfileAt;
using testing::WorldMapRig;

// Worlds count from 1 and the screens from 0. The world must be one of those the rig was built
// with, as the index isn't checked.
StagesScreen& Map(WorldMapRig& rig, int world) {
    return *rig.screen->m_stagesScreen[static_cast<std::size_t>(world) - 1];
}

// The cast only makes Nodes() callable on a const tile; nothing is changed.
std::vector<std::string> NodeNames(const TileNodeController& tile) {
    std::vector<std::string> names;
    for (const auto& node : const_cast<TileNodeController&>(tile).Nodes()) names.push_back(node->GetGameObject().Name());
    return names;
}

// One world size and the tiles expected from it. Twelve nodes give 2 + 5 + 5, the partial tile
// coming first; ten fill two tiles and leave no partial one.
struct TileCase {
    const char* name;
    int nodes;
    std::vector<int> tileSizes;  // play tiles, node 1's first
};

class StagesScreenTiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(StagesScreenTiles, FullTilesOfFiveAndOnePartialTileHoldTheWorldsNodes) {
    const TileCase& c = GetParam();
    WorldMapRig rig({c.nodes}, ProfileAt({c.nodes}, 1, 1));
    StagesScreen& map = Map(rig, 1);
    EXPECT_EQ(map.Stages().size(), static_cast<std::size_t>(c.nodes));
    std::vector<int> sizes;
    for (const auto& tile : map.NodeTiles()) sizes.push_back(static_cast<int>(tile->Nodes().size()));
    EXPECT_EQ(sizes, c.tileSizes);
    // Finish, play tiles, start: the content stacks them top to bottom.
    EXPECT_EQ(map.m_worldContent->ChildCount(), c.tileSizes.size() + 2);
}

INSTANTIATE_TEST_SUITE_P(WorldSizes, StagesScreenTiles,
                         ::testing::Values(TileCase{"Twelve", 12, {2, 5, 5}}, TileCase{"Ten", 10, {5, 5}},
                                           TileCase{"Three", 3, {3}}, TileCase{"One", 1, {1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tile has five node buttons. With three nodes to hold, buttons 3 and 4 go and button 5 stays as
// the last.
TEST(StagesScreen, APartialTileKeepsItsFirstNodesAndItsLast) {
    WorldMapRig rig({3}, ProfileAt({3}, 1, 1));
    ASSERT_EQ(Map(rig, 1).NodeTiles().size(), 1u);
    EXPECT_EQ(NodeNames(*Map(rig, 1).NodeTiles().front()),
              (std::vector<std::string>{"BTN_Node_1", "BTN_Node_2", "BTN_Node_5"}));
}

// World 1 has 15 nodes, so world 2 starts at 1 + 15 = 16, and its first label shows that number
// and not 1.
TEST(StagesScreen, NodeNumbersCountOnAcrossWorlds) {
    WorldMapRig rig({15, 4}, ProfileAt({15, 4}, 2, 2));
    EXPECT_EQ(StagesScreen::GetStartNode(1), 1);
    EXPECT_EQ(StagesScreen::GetStartNode(2), 16);
    rig.screen->LoadStage(2);
    EXPECT_EQ(Map(rig, 2).Stages().front()->m_nodeNumber->Text(), "16");
}

// The profile stands at node 4, so indexes 0 to 3 are reached and index 3 alone is current. Locked
// nodes differ in the outline and underlay colours of their number.
TEST(StagesScreen, TheCurrentWorldLocksTheNodesAfterTheCurrentOneAndColoursOnlyTheirNumbers) {
    WorldMapRig rig({12}, ProfileAt({12}, 1, 4));
    rig.screen->LoadStage(1);
    const StagesScreen& map = Map(rig, 1);
    ASSERT_TRUE(map.GetGameObject().ActiveInHierarchy());
    for (std::size_t i = 0; i < map.Stages().size(); ++i) {
        NodeController& node = *map.Stages()[i];
        const bool reached = i < 4;
        EXPECT_EQ(node.Button()->IsInteractable(), reached) << "node " << i + 1;
        EXPECT_EQ(node.IsCurrent(), i == 3) << "node " << i + 1;
        const engine::Color expected = reached ? node.m_normalColor : node.m_lockColor;
        EXPECT_EQ(node.m_nodeNumber->FontMaterial()->GetColor("_OutlineColor"), expected) << "node " << i + 1;
        EXPECT_EQ(node.m_nodeNumber->FontMaterial()->GetColor("_UnderlayColor"), expected) << "node " << i + 1;
    }
    // Each number has its own material: no two nodes share one.
    EXPECT_NE(map.Stages()[0]->m_nodeNumber->FontMaterial(), map.Stages()[6]->m_nodeNumber->FontMaterial());

    // A reached node's press starts its level; Play starts the current one.
    map.Stages()[1]->Button()->OnClick().Invoke();
    // The rig has no login, so this log line is the sign that the press got as far as trying to
    // start the level.
    EXPECT_TRUE(rig.log.Contains("No token stored."));
}

// The profile is in world 3, so worlds 1 and 2 lie behind it. All their nodes can be tapped, and
// the last node of world 1 no longer counts as current.
TEST(StagesScreen, ACompletedWorldLeavesEveryNodeTappableAndAOneNodeWorldShowsItsNode) {
    WorldMapRig rig({5, 1, 3}, ProfileAt({5, 1, 3}, 3, 1));
    rig.screen->LoadStage(1);
    for (const auto& node : Map(rig, 1).Stages()) EXPECT_TRUE(node->Button()->IsInteractable());
    EXPECT_FALSE(Map(rig, 1).Stages().back()->IsCurrent());
    // The node before the last of a one-node world is the node itself.
    rig.screen->LoadStage(2);
    ASSERT_EQ(Map(rig, 2).Stages().size(), 1u);
    EXPECT_TRUE(Map(rig, 2).Stages().front()->Button()->IsInteractable());
}

}  // namespace
}  // namespace modes
