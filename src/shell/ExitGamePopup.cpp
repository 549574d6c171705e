/*
 * Shows and hides the quit confirmation and passes a confirmed exit on to the engine's quit hook.
 */
#include "shell/ExitGamePopup.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "logging/Logger.h"

namespace shell {

ExitGamePopup::QuitHook& ExitGamePopup::QuitHookOf(engine::Engine& engine) { return engine.Services().Get<QuitHook>(); }

void ExitGamePopup::ShowPopup() { GetGameObject().SetActive(true); }

void ExitGamePopup::ClosePopup() { GetGameObject().SetActive(false); }

void ExitGamePopup::ExitGame() {
    const QuitHook& hook = QuitHookOf(GetEngine());
    // Calling an empty std::function throws std::bad_function_call, so an unset hook ends here
    // with a warning.
    if (!hook.quit) {
        logging::Logger::Instance().Warning("ExitGamePopup: no way to quit the app is installed");
        return;
    }
    hook.quit();
}

}  // namespace shell
