/*
 * Borrows the two data singletons when the component wakes; until then both its accessors return
 * null.
 */
#include "backend/BackendManager.h"

#include "data/PlayerProgressController.h"
#include "data/ProfileResolver.h"

namespace backend {

void BackendManager::Awake() {
    m_playerProgress = &data::PlayerProgressController::Instance();
    m_profileResolver = &data::ProfileResolver::Instance();
}

}  // namespace backend
