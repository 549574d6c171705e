#pragma once

#include <string_view>

#include "engine/SceneManager.h"

namespace shell {

class LoadingManager;

// Registers the game's scenes with the engine: the loading scene, the settings
// overlay, the menu group, "Game", "Login", "Inventory", "Error", "Update" and
// "Splash". Most are still near-empty builders (a root object named after the
// scene with "Root", which the switcher shows or hides); their screens fill them.
class SceneTable {
public:
    // `splash` builds "Splash"; without one it is a bare root object, so the
    // switcher and its tests can use it before the start-up scene exists.
    static void Register(engine::SceneManager& scenes, engine::SceneBuilder splash = {});

    static void BuildLoadingScreen(engine::Scene& scene);
    // A progress bar and loading text on a canvas, driven by the returned manager
    // (the loading scene's and the splash scene's).
    static LoadingManager& AddLoadingBar(engine::GameObject& canvasObject);
    // A root object "<scene>Root" and nothing else.
    static void BuildEmpty(engine::Scene& scene);
};

}  // namespace shell
