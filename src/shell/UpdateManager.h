#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "shell/BaseComponent.h"

namespace engine {
class Engine;
}

namespace shell {

// The forced-update scene's component: its button opens the game's page in
// the platform's app store.
class UpdateManager final : public BaseComponent {
public:
    // How the store page is opened (one per engine): the URL opener and the
    // application id the link is built from, both set by the app. Without an
    // opener the link is only logged.
    struct StoreLink {
        std::string applicationId;
        std::function<void(const std::string& url)> openUrl;
    };
    static StoreLink& StoreLinkOf(engine::Engine& engine);
    // "market://details?id=" + the application id.
    static std::string StoreUrl(std::string_view applicationId);

    void GoToSplash();

    engine::Ref<engine::Button> m_retryButton;

protected:
    void Start() override;
    void DeclareAssetFields(AssetFields& fields) override;
};

}  // namespace shell
