/*
 * Fills the label once at start with the services' version text; without a label nothing happens.
 */
#include "backend/VersionManager.h"

#include "shell/SplashManager.h"

namespace backend {

void VersionManager::Start() {
    if (engine::Label* label = m_versionText.Get()) {
        label->SetText(shell::SplashManager::ServicesOf(GetEngine()).applicationVersion);
    }
}

}  // namespace backend
