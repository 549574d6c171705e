#pragma once

#include <string_view>

#include "engine/SceneManager.h"
#include "engine/tween/Color.h"

namespace engine {
class Canvas;
class GameObject;
}  // namespace engine

namespace shell {

class LoadingManager;

// Registers the game's scenes with the engine: the loading scene, the settings
// overlay, the menu group, "Game", "Login", "Inventory", "Error", "Update" and
// "Splash". Every scene keeps its screen under one root object named after the
// scene with "Root", which the menu switch shows or hides; "Game", "Login" and
// "Inventory" are still near-empty until their screens land.
class SceneTable {
public:
    // `splash` builds "Splash"; without one it is a bare root object, so the
    // switcher and its tests can use it before the start-up scene exists.
    static void Register(engine::SceneManager& scenes, engine::SceneBuilder splash = {});

    static void BuildLoadingScreen(engine::Scene& scene);
    // A progress bar and loading text on a canvas, driven by the returned manager
    // (the loading scene's and the splash scene's).
    static LoadingManager& AddLoadingBar(engine::GameObject& canvasObject);
    // A menu scene: its page between the top bar and the bottom bar, whose
    // current tab is the scene's own.
    static void BuildMenuScene(engine::Scene& scene);
    // The world map's start-up popup queue (the daily rewards its own popup), the
    // community popup and the mailbox the queue claims mails through.
    static void BuildLobbyPopups(engine::GameObject& root, engine::GameObject& canvasObject);
    // A root object "<scene>Root" holding only a canvas with the scene's name
    // as a centred title, until the scene's screen lands.
    static void BuildEmpty(engine::Scene& scene);

    // The start-up scenes' canvas: screen space, scaled from a 1080 x 1920
    // layout, matching width and height half and half.
    static engine::Canvas& AddCanvas(engine::GameObject& object);
    // Anchors the object's rectangle to fill its parent's.
    static void Stretch(engine::GameObject& object);
    // Buttons of the start-up scenes, so their white labels stand out.
    static constexpr engine::Color k_buttonColor{0.2f, 0.42f, 0.75f, 1.f};
};

}  // namespace shell
