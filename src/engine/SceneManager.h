#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace engine {

class Engine;

enum class LoadSceneMode {
    Single,    // replaces every loaded scene (persistent objects stay)
    Additive,  // joins the loaded scenes
};

// Creates the scene's objects and components. New objects made while it runs
// (Engine::CreateObject without a parent included) go to this scene.
using SceneBuilder = std::function<void(Scene& scene)>;

// The scene table (name to builder) and the loaded scenes.
//
// Loads and unloads are operations queued in order and worked from the scene
// stage at the end of a frame, never in the frame that asked for them. A load
// reaches progress 0.9, then activates when its activation is allowed: the
// builder runs, Awake and OnEnable run for the new objects, and Start follows
// at the next frame. While a load holds at 0.9 the operations behind it wait.
// There is always one loaded scene: the engine starts with an empty scene
// "Untitled", a single load replaces every scene, and unloading the last one
// is refused.
class SceneManager {
public:
    static constexpr float k_heldLoadProgress = 0.9f;
    static constexpr const char* k_initialSceneName = "Untitled";
    static constexpr const char* k_persistentSceneName = "DontDestroyOnLoad";

    explicit SceneManager(Engine& engine);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // A second registration of a name replaces the first (logged).
    void Register(std::string name, SceneBuilder builder);
    bool IsRegistered(std::string_view name) const;

    // An unregistered name gives a failed operation and a log line.
    AsyncOperation LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads the first loaded scene of that name (or one queued to load before
    // this call). A name that is neither gives a failed operation and a log line.
    AsyncOperation UnloadSceneAsync(std::string_view name);
    AsyncOperation UnloadSceneAsync(Scene& scene);

    // Where new objects go. When the active scene is unloaded, the first
    // remaining loaded scene becomes active.
    Scene* ActiveScene() const { return m_active; }
    // Refused (false) for a scene that is not loaded.
    bool SetActiveScene(Scene& scene);
    // In load order; the persistent scene is not among them.
    std::vector<Scene*> LoadedScenes() const;
    std::size_t SceneCount() const { return m_scenes.size(); }
    Scene* GetSceneByName(std::string_view name) const;
    Scene& PersistentScene() { return *m_persistent; }

    Event<Scene&, LoadSceneMode> OnSceneLoaded;
    // The scene is empty and no longer loaded, but still readable.
    Event<Scene&> OnSceneUnloaded;
    // Previous (null if none) and new active scene.
    Event<Scene*, Scene*> OnActiveSceneChanged;

private:
    friend class Engine;

    struct PendingOperation {
        bool isLoad = true;
        std::string name;
        LoadSceneMode mode = LoadSceneMode::Single;
        bool byScene = false;  // unload of the given scene, not of a name
        Ref<Scene> scene;
        AsyncOperation operation;
        std::int64_t requestFrame = 0;
    };

    AsyncOperation Enqueue(PendingOperation pending);
    static AsyncOperation Refuse(const char* call, const std::string& error);
    // The scene stage of the frame loop.
    void ProcessOperations();
    // Teardown at engine shutdown: every scene's objects, then the scenes.
    void Shutdown();
    Scene& TargetSceneForNewObjects();

    Scene& MakeScene(std::string name, bool persistent);
    void Activate(PendingOperation& pending);
    void UnloadNow(Scene& scene, const AsyncOperation& operation);
    void ChangeActive(Scene* next);
    const SceneBuilder* FindBuilder(std::string_view name) const;

    Engine& m_engine;
    std::vector<std::pair<std::string, SceneBuilder>> m_builders;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_persistent;
    Scene* m_active = nullptr;
    std::vector<Scene*> m_buildStack;
    std::deque<PendingOperation> m_queue;
};

}  // namespace engine
