/*
 * Connects the scene's retry button to a load of the start scene and keeps the handle of that
 * load, which GoToSplash consults before it begins another.
 */
#include "backend/ErrorManager.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "logging/Logger.h"
#include "shell/ManageScenes.h"

namespace backend {

void ErrorManager::Start() {
    engine::Button* button = m_retryButton.Get();
    if (button == nullptr) {
        logging::Logger::Instance().Error("ErrorManager: the scene has no retry button");
        return;
    }
    // The listener holds a Ref and tests it at each press instead of relying on a raw `this`.
    button->OnClick().AddListener([self = engine::Ref<ErrorManager>(this)] {
        if (ErrorManager* manager = self.Get()) {
            manager->GoToSplash();
        }
    });
}

void ErrorManager::GoToSplash() {
    // The handle is not valid before the first press, so that press goes through.
    if (m_splashLoad.IsValid() && !m_splashLoad.IsDone()) {
        return;
    }
    m_splashLoad = shell::ManageScenes::LoadSceneSingle(k_splashScene);
}

void ErrorManager::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_retryButton);
}

}  // namespace backend
