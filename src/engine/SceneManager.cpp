/*
 * Turns requests to load and unload scenes into queued operations and carries them out in order in
 * a later frame. The asynchronous calls only check and enqueue; ProcessOperations takes entries
 * from the front and passes them to Activate, which builds a scene, or UnloadNow, which tears one
 * down. Both share m_scenes and m_active, and both finish the operation only after the events have
 * been raised. Shutdown fails whatever is still queued and empties the scenes without raising
 * events.
 */
#include "engine/SceneManager.h"

#include <algorithm>
#include <exception>

#include "engine/Engine.h"
#include "logging/Logger.h"

namespace engine {

namespace {

// Hooks may keep making objects in a scene that is going; past this many
// rounds the rest is freed without hooks.
constexpr int k_maximumUnloadPasses = 8;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Logs whatever a listener throws instead of passing it on, so a failing listener cannot cut a
// load or unload short and leave its operation running for good.
template <class Call>
void Guarded(const char* what, Call&& call) {
    try {
        call();
    } catch (const std::exception& exception) {
        logging::Logger::Instance().Exception(std::string(what) + " handler threw: " + exception.what());
    } catch (...) {
        logging::Logger::Instance().Exception(std::string(what) + " handler threw an unknown exception");
    }
}

}  // namespace

SceneManager::SceneManager(Engine& engine) : m_engine(engine) {
    // Held apart from m_scenes, so the persistent scene is not found by name, listed as loaded or
    // counted when the last scene is protected. Plain new is used because Scene's constructor is
    // private and make_unique cannot reach it.
    m_persistent = std::unique_ptr<Scene>(new Scene(engine, k_persistentSceneName, true));
    engine.Register(*m_persistent);
    // Assigned directly rather than through ChangeActive, so the initial scene raises no event.
    m_active = &MakeScene(k_initialSceneName, false);
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, SceneBuilder builder) {
    for (auto& [existing, existingBuilder] : m_builders) {
        if (existing == name) {
            logging::Logger::Instance().Warning("Scene " + Quoted(name) + " registered again; the new builder replaces the old one");
            existingBuilder = std::move(builder);
            return;
        }
    }
    m_builders.emplace_back(std::move(name), std::move(builder));
}

bool SceneManager::IsRegistered(std::string_view name) const { return FindBuilder(name) != nullptr; }

// The pointer leads into m_builders and holds only until the table changes.
const SceneBuilder* SceneManager::FindBuilder(std::string_view name) const {
    for (const auto& [existing, builder] : m_builders) {
        if (existing == name) {
            return &builder;
        }
    }
    return nullptr;
}

// The caller gets an operation that has already failed, so a refusal can be handled like a failure
// that comes later.
AsyncOperation SceneManager::Refuse(const char* call, const std::string& error) {
    logging::Logger::Instance().Error(std::string(call) + ": " + error);
    return AsyncOperation::MakeFailed(error);
}

AsyncOperation SceneManager::Enqueue(PendingOperation pending) {
    pending.operation = AsyncOperation::MakeRunning();
    pending.requestFrame = m_engine.Clock().FrameCount();
    // Copied before pending is moved into the queue; the caller watches progress and the result
    // through this copy.
    AsyncOperation operation = pending.operation;
    m_queue.push_back(std::move(pending));
    return operation;
}

AsyncOperation SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    if (!IsRegistered(name)) {
        return Refuse("LoadSceneAsync", "no scene named " + Quoted(name) + " is registered");
    }
    PendingOperation pending;
    pending.name = std::string(name);
    pending.mode = mode;
    return Enqueue(std::move(pending));
}

AsyncOperation SceneManager::UnloadSceneAsync(std::string_view name) {
    // A queued load is enough. Loading "A" and unloading "A" in the same frame are both accepted,
    // because the load will have run by the time the unload reaches the front.
    const bool queuedLoad = std::any_of(m_queue.begin(), m_queue.end(), [name](const PendingOperation& p) { return p.isLoad && p.name == name; });
    if (GetSceneByName(name) == nullptr && !queuedLoad) {
        return Refuse("UnloadSceneAsync", "no loaded scene named " + Quoted(name));
    }
    PendingOperation pending;
    pending.isLoad = false;
    pending.name = std::string(name);
    return Enqueue(std::move(pending));
}

AsyncOperation SceneManager::UnloadSceneAsync(Scene& scene) {
    if (!scene.IsLoaded() || scene.IsPersistent()) {
        return Refuse("UnloadSceneAsync", "scene " + Quoted(scene.Name()) + " is not a loaded scene");
    }
    PendingOperation pending;
    pending.isLoad = false;
    pending.name = scene.Name();
    // Two loaded scenes may share a name, so the Ref picks out this one and the name serves for
    // messages.
    pending.byScene = true;
    pending.scene = Ref<Scene>(scene);
    return Enqueue(std::move(pending));
}

bool SceneManager::SetActiveScene(Scene& scene) {
    // A scene being unloaded is already marked as not loaded, so a hook of its teardown cannot
    // make it active again.
    if (!scene.IsLoaded() || scene.IsPersistent()) {
        logging::Logger::Instance().Error("SetActiveScene: scene " + Quoted(scene.Name()) + " is not a loaded scene");
        return false;
    }
    ChangeActive(&scene);
    return true;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> result;
    result.reserve(m_scenes.size());
    for (const auto& scene : m_scenes) {
        if (scene->m_loaded) {
            result.push_back(scene.get());
        }
    }
    return result;
}

// With several scenes of one name, the one loaded first is found.
Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& scene : m_scenes) {
        if (scene->m_loaded && scene->m_name == name) {
            return scene.get();
        }
    }
    return nullptr;
}

// The innermost running builder comes first, so its objects land in the scene being built even
// while another is active. The persistent scene is the fallback when none is active.
Scene& SceneManager::TargetSceneForNewObjects() {
    if (!m_buildStack.empty()) {
        return *m_buildStack.back();
    }
    return m_active != nullptr ? *m_active : *m_persistent;
}

Scene& SceneManager::MakeScene(std::string name, bool persistent) {
    auto scene = std::unique_ptr<Scene>(new Scene(m_engine, std::move(name), persistent));
    m_engine.Register(*scene);
    // The reference outlives growth of m_scenes because the scene itself is held by pointer.
    Scene& result = *scene;
    m_scenes.push_back(std::move(scene));
    return result;
}

void SceneManager::ChangeActive(Scene* next) {
    Scene* previous = m_active;
    if (previous == next) {
        return;
    }
    // Set before the event, so a listener asking for the active scene gets the new one. Either
    // argument of the event can be null.
    m_active = next;
    Guarded("OnActiveSceneChanged", [&] { OnActiveSceneChanged.Invoke(previous, next); });
}

void SceneManager::ProcessOperations() {
    const std::int64_t frame = m_engine.Clock().FrameCount();
    while (!m_queue.empty()) {
        PendingOperation& front = m_queue.front();
        // Never in the frame that asked; and what comes later waits behind.
        if (front.requestFrame >= frame) {
            return;
        }
        if (front.operation.IsDone()) {
            m_queue.pop_front();
            continue;
        }
        if (front.isLoad) {
            front.operation.SetProgress(k_heldLoadProgress);
            // A load that may not activate yet stays at the front and holds back everything queued
            // after it, unloads included.
            if (!front.operation.AllowSceneActivation()) {
                return;
            }
        }
        // Taken off the queue before it runs, since hooks, builders and listeners may enqueue
        // more. Such requests carry the current frame number and so wait for a later frame.
        PendingOperation pending = std::move(front);
        m_queue.pop_front();
        if (pending.isLoad) {
            Activate(pending);
            continue;
        }
        // Resolved now rather than at the request: the scene may have gone in between, or have
        // been loaded by an entry ahead of this one.
        Scene* scene = pending.byScene ? pending.scene.Get() : GetSceneByName(pending.name);
        std::string error;
        if (scene == nullptr || !scene->IsLoaded()) {
            error = "scene " + Quoted(pending.name) + " is not loaded";
        } else if (LoadedScenes().size() == 1) {
            // With only A and B loaded and both unloads queued, A goes while two are counted; B is
            // then the only one left, so its operation fails and it stays.
            error = "scene " + Quoted(pending.name) + " is the last loaded scene and stays";
        }
        if (!error.empty()) {
            logging::Logger::Instance().Error("UnloadSceneAsync: " + error);
            pending.operation.Fail(error);
            continue;
        }
        UnloadNow(*scene, pending.operation);
    }
}

void SceneManager::Activate(PendingOperation& pending) {
    // A copy: the builder may register scenes and move the table.
    const SceneBuilder* found = FindBuilder(pending.name);
    const SceneBuilder builder = found != nullptr ? *found : SceneBuilder{};
    // The new scene is listed before the old ones go, so a single load never leaves the manager
    // without a loaded scene.
    Scene& scene = MakeScene(pending.name, false);
    Ref<Scene> ref(scene);
    scene.m_building = true;
    if (pending.mode == LoadSceneMode::Single) {
        // Activated before the others go, so UnloadNow finds none of them active. With A active
        // and B loaded, a single load of C raises one change, from A to C, and A still exists when
        // listeners hear of it.
        ChangeActive(&scene);
        // LoadedScenes returns a copy, so UnloadNow may erase from m_scenes during this loop.
        for (Scene* other : LoadedScenes()) {
            if (other != &scene) {
                UnloadNow(*other, AsyncOperation{});
            }
        }
    }
    std::string error;
    m_buildStack.push_back(&scene);
    try {
        if (builder) {
            builder(scene);
        }
    } catch (const std::exception& exception) {
        error = exception.what();
    } catch (...) {
        error = "unknown exception";
    }
    // Reached after a throwing builder too, so the stack stays balanced and later objects do not
    // land in this scene by mistake.
    m_buildStack.pop_back();
    scene.m_building = false;
    if (m_active == nullptr) {
        ChangeActive(&scene);
    }
    // Comes after m_building is cleared, since hooks are withheld while it is set.
    m_engine.RefreshScene(scene);
    if (!error.empty()) {
        // The scene stays with what was built; the operation says it failed.
        error = "builder of scene " + Quoted(pending.name) + " threw: " + error;
        logging::Logger::Instance().Exception("LoadSceneAsync: " + error);
    }
    // The event needs a scene that still exists; the operation is ended below either way.
    if (ref) {
        Guarded("OnSceneLoaded", [&] { OnSceneLoaded.Invoke(scene, pending.mode); });
    }
    if (error.empty()) {
        pending.operation.Complete();
    } else {
        pending.operation.Fail(error);
    }
}

// The scene must be one of m_scenes, as its entry is used without a check. It is freed on return,
// so callers must not touch it afterwards.
void SceneManager::UnloadNow(Scene& scene, const AsyncOperation& operation) {
    // Cleared first, so that hooks running below no longer find the scene by name or in
    // LoadedScenes.
    scene.m_loaded = false;
    // Hooks may add roots, so this repeats until none are left. Passes 0 to 7 run hooks, pass 8
    // logs the error once, and from then on roots are only freed.
    for (int pass = 0; !scene.m_roots.empty(); ++pass) {
        std::vector<Ref<GameObject>> roots;
        for (GameObject* root : scene.RootObjects()) {
            roots.emplace_back(root);
        }
        if (pass < k_maximumUnloadPasses) {
            // Every hook of the scene runs before anything of it is freed.
            for (const Ref<GameObject>& root : roots) {
                if (GameObject* object = root.Get()) {
                    m_engine.TeardownSubtree(*object);
                }
            }
        } else if (pass == k_maximumUnloadPasses) {
            logging::Logger::Instance().Error("Unload of scene " + Quoted(scene.m_name) + ": hooks keep making objects; freeing them without hooks");
        }
        for (const Ref<GameObject>& root : roots) {
            GameObject* object = root.Get();
            // A hook may have moved the object to another scene or under a parent; it is then no
            // longer a root of this scene to free here.
            if (object != nullptr && &object->GetScene() == &scene && object->Parent() == nullptr) {
                m_engine.FreeObject(*object);
            }
        }
    }
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&scene](const auto& p) { return p.get() == &scene; });
    // Off the list but kept alive to the end of the function, because both events below still hand
    // the scene to listeners.
    std::unique_ptr<Scene> gone = std::move(*it);
    m_scenes.erase(it);
    if (m_active == &scene) {
        const std::vector<Scene*> remaining = LoadedScenes();
        // The earliest loaded of the remaining scenes takes over.
        ChangeActive(remaining.empty() ? nullptr : remaining.front());
    }
    Guarded("OnSceneUnloaded", [&] { OnSceneUnloaded.Invoke(scene); });
    operation.Complete();
}

void SceneManager::Shutdown() {
    for (PendingOperation& pending : m_queue) {
        // Ends the operations, so nobody is left waiting on a queue that will not run again.
        pending.operation.Fail("the engine shut down");
    }
    m_queue.clear();
    // Hooks run one last time; no scene events, their listeners are going too.
    for (int pass = 0; pass < k_maximumUnloadPasses; ++pass) {
        std::vector<Ref<GameObject>> roots;
        for (const auto& scene : m_scenes) {
            for (GameObject* root : scene->RootObjects()) {
                roots.emplace_back(root);
            }
        }
        // The persistent roots join the same list, so the hooks of all scenes run before anything
        // is freed.
        for (GameObject* root : m_persistent->RootObjects()) {
            roots.emplace_back(root);
        }
        // If hooks keep making objects through all eight passes, what is left goes with the
        // scenes' own destructors.
        if (roots.empty()) {
            return;
        }
        for (const Ref<GameObject>& root : roots) {
            if (GameObject* object = root.Get()) {
                m_engine.TeardownSubtree(*object);
            }
        }
        for (const Ref<GameObject>& root : roots) {
            GameObject* object = root.Get();
            // An object that a hook put under a parent is left to that parent. Its scene does not
            // matter here, as all of them are being emptied.
            if (object != nullptr && object->Parent() == nullptr) {
                m_engine.FreeObject(*object);
            }
        }
    }
}

}  // namespace engine
