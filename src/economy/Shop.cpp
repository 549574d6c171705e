/*
 * Logs which pack the scene switcher's hand-over asked for; nothing on the screen moves or
 * changes.
 */
#include "economy/Shop.h"

#include "logging/Logger.h"
#include "shell/ManageScenes.h"

namespace economy {

void Shop::MoveToItem() {
    logging::Logger::Instance().Info("Shop: move to the pack \"" + shell::ManageScenes::HandOver().MoveToPack +
                                     "\" (the shop's packs are not built yet)");
}

}  // namespace economy
