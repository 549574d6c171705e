#pragma once

#include <vector>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace modes {

class NodeController;

// A tile of a stage map's path: its nodes in path order.
class TileNodeController : public shell::BaseComponent {
public:
    std::vector<engine::Ref<NodeController>>& Nodes() { return m_nodes; }
    // Keeps the first visibleNodes - 1 nodes and the last one; the others stay in the
    // tile as made but are no play nodes. Nothing for a count outside 1 .. size.
    void RemoveUnnecessaryNodes(int visibleNodes);

    std::vector<engine::Ref<NodeController>> m_nodes;
};

}  // namespace modes
