#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Routine.h"
#include "shell/LoadingType.h"

namespace engine {
class Engine;
}

namespace shell {

// Intentions handed from one screen to the next across a switch; the arriving
// screen reads and resets them.
struct SceneHandOver {
    int LoadCustomNode = -1;   // -1: none
    int LoadCustomWorld = -1;  // -1: none
    bool LoadTitan = false;
    std::string MoveToPack;  // empty: none
};

// The scene switcher. `ChangeScene` replaces every loaded scene by the target's
// group behind the additive "LoadingScreen" scene and its progress bar; inside
// the loaded menu group `ChangeActiveMenuScene` only swaps which scene shows.
//
// One switch runs at a time: a switch asked for while another runs waits in a
// queue and starts when the running one has ended. The switch itself runs on a
// component kept across scene loads, so neither the caller's scene nor the
// loading scene has to outlive it. A single load ("Error", "Update", "Splash")
// through `LoadSceneSingle` (or any single load the engine performs) ends the
// running switch and drops the queued ones: the scenes they were heading from
// are gone.
//
// Every operation works on the current engine (engine::Engine::Current()).
class ManageScenes {
public:
    // (scene name, shown) in load order.
    using SceneGroup = std::vector<std::pair<std::string, bool>>;

    static constexpr std::string_view k_loadingScene = "LoadingScreen";
    static constexpr std::string_view k_loadingCanvas = "Canvas_Loading";
    static constexpr std::string_view k_gameScene = "Game";

    // Target name to its group, in table order.
    static const std::vector<std::pair<std::string, SceneGroup>>& ScenesInfo();
    // Null for a name that is no target ("HatchScreen" is reached with
    // ChangeActiveMenuScene only).
    static const SceneGroup* FindGroup(std::string_view target);

    // A routine for the caller to start on one of its components; it ends when
    // the switch has ended (or was dropped by a single load). A target without
    // a group is refused at once, with a log line, before anything loads.
    static engine::Routine ChangeScene(std::string sceneToLoad, LoadingType pLoadingType);
    // The same without a routine: false (logged) when the target has no group.
    static bool RequestChangeScene(std::string_view sceneToLoad, LoadingType pLoadingType);

    // Loads a scene alone, replacing every loaded one, and drops the running and
    // queued switches. For "Error", "Update" and "Splash".
    static engine::AsyncOperation LoadSceneSingle(std::string_view sceneName);

    // True when a loaded scene has that name, shown or not.
    static bool IsSceneActived(std::string_view sceneName);
    // Hides the first root object of the active scene, makes the named (loaded)
    // scene active and shows its first root object. False (logged) when the
    // scene is not loaded.
    static bool ChangeActiveMenuScene(std::string_view sceneToLoad);
    static engine::AsyncOperation AddSceneToCurrentScene(std::string_view sceneName);
    static engine::AsyncOperation UnLoadScene(std::string_view sceneName);
    static std::vector<std::string> GetLoadedScenes();
    // Starts unloading every loaded scene except "LoadingScreen".
    static void UnloadCurrentScenes();

    static SceneHandOver& HandOver();

    // The running switch: operations finished and in all, and its target
    // (empty when none runs).
    static float LoadCurrent();
    static float LoadTotal();
    static std::string CurrentTarget();
    static bool IsSwitching();
    static std::size_t QueuedSwitches();

private:
    static engine::Engine& CurrentEngine();
};

}  // namespace shell
