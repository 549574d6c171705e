#pragma once

#include <functional>

#include "shell/BaseComponent.h"

namespace engine {
class Engine;
}

namespace shell {

// The quit confirmation the back key opens when nothing else is stacked: the
// component sits on the popup's own object, which the scene keeps hidden.
class ExitGamePopup final : public BaseComponent {
public:
    // How the app quits (one per engine, set by the app); without one the
    // request is only logged.
    struct QuitHook {
        std::function<void()> quit;
    };
    static QuitHook& QuitHookOf(engine::Engine& engine);

    void ShowPopup();
    void ClosePopup();
    void ExitGame();
};

}  // namespace shell
