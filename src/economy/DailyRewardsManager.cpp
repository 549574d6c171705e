/*
 * Hands its turn straight back by running onClose within the call.
 */
#include "economy/DailyRewardsManager.h"

namespace economy {

void DailyRewardsManager::TryShowPopup(std::function<void()> onClose, std::function<void()> onOpen) {
    (void)onOpen;
    if (onClose) onClose();
}

}  // namespace economy
