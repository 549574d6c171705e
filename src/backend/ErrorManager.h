#pragma once

#include <string_view>

#include "engine/AsyncOperation.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "shell/BaseComponent.h"

namespace backend {

// The component of the "Error" scene: its one button restarts the game at the
// "Splash" scene, which runs the whole start-up again.
class ErrorManager final : public shell::BaseComponent {
public:
    static constexpr std::string_view k_splashScene = "Splash";

    void SetRetryButton(engine::Button* button) { m_retryButton = button; }
    engine::Button* RetryButton() const { return m_retryButton.Get(); }

    // Loads "Splash" alone, replacing every loaded scene. A press while that load
    // is under way is ignored, so the start-up runs once.
    void GoToSplash();

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Ref<engine::Button> m_retryButton;
    engine::AsyncOperation m_splashLoad;
};

}  // namespace backend
