/*
 * Connects the scene's button to the store link; the link is read at each press, so the app may
 * set it after Start.
 */
#include "shell/UpdateManager.h"

#include "engine/Engine.h"
#include "logging/Logger.h"

namespace shell {

UpdateManager::StoreLink& UpdateManager::StoreLinkOf(engine::Engine& engine) {
    return engine.Services().Get<StoreLink>();
}

std::string UpdateManager::StoreUrl(std::string_view applicationId) {
    return "market://details?id=" + std::string(applicationId);
}

void UpdateManager::Start() {
    engine::Button* button = m_retryButton.Get();
    if (button == nullptr) {
        logging::Logger::Instance().Error("UpdateManager: the scene has no update button");
        return;
    }
    // Holding a Ref instead of a bare this lets a press do nothing once the component no longer
    // resolves.
    button->OnClick().AddListener([self = engine::Ref<UpdateManager>(this)] {
        if (UpdateManager* manager = self.Get()) {
            manager->GoToSplash();
        }
    });
}

void UpdateManager::GoToSplash() {
    const StoreLink& link = StoreLinkOf(GetEngine());
    const std::string url = StoreUrl(link.applicationId);
    // Calling an empty std::function would throw std::bad_function_call, so a missing opener ends
    // here with a warning.
    if (!link.openUrl) {
        logging::Logger::Instance().Warning("UpdateManager: no URL opener for " + url);
        return;
    }
    link.openUrl(url);
}

void UpdateManager::DeclareAssetFields(AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_retryButton);
}

}  // namespace shell
