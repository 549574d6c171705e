/*
 * Cuts a path tile down to the nodes a world needs.
 */
#include "modes/TileNodeController.h"

#include "logging/Logger.h"
#include "modes/NodeController.h"

namespace modes {

void TileNodeController::RemoveUnnecessaryNodes(int visibleNodes) {
    const int count = static_cast<int>(m_nodes.size());
    if (visibleNodes < 1 || visibleNodes > count) {
        logging::Logger::Instance().Error("TileNodeController: cannot keep " + std::to_string(visibleNodes) + " of " +
                                          std::to_string(count) + " nodes");
        return;
    }
    // Keeping 3 of 5 erases indices 2 and 3 and leaves 0, 1 and 4; keeping all 5 erases nothing.
    m_nodes.erase(m_nodes.begin() + (visibleNodes - 1), m_nodes.begin() + (count - 1));
}

}  // namespace modes
