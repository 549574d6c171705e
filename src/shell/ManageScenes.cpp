/*
 * Replaces the loaded scenes by a target's group of scenes behind a loading scene. Requests go
 * into a queue in a state kept per engine; a driver component takes the front one in its Update
 * and runs it as a coroutine that loads the loading scene, unloads the old scenes and loads the
 * new group. Request ids tie the two ends together: a waiting ChangeScene ends once its id is
 * neither running nor queued. A single load reaches Drop, which stops the coroutine and empties
 * the queue. The remaining scene functions act on the scene manager directly, outside the queue.
 */
#include "shell/ManageScenes.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <stdexcept>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "logging/Logger.h"
#include "shell/AnalyticsHooks.h"
#include "shell/LoadingManager.h"
#include "shell/LocKit.h"

namespace shell {
namespace {

struct SwitchRequest {
    std::uint64_t id = 0;
    std::string target;
    LoadingType type = LoadingType::Default;
};

class SceneSwitchDriver;

// The switcher's state for one engine: lives as long as the engine.
struct SceneSwitchState {
    std::deque<SwitchRequest> queue;
    // Starts at 1 because 0 is taken: it means "none runs" in runningId and "refused" as the
    // result of Enqueue.
    std::uint64_t nextId = 1;
    std::uint64_t runningId = 0;  // 0: none runs
    engine::RoutineHandle routine;
    // The group load that waits for its activation, released when a switch is
    // dropped so that the engine's queue behind it moves on.
    engine::AsyncOperation heldLoad;
    // Both counters are set when a switch starts unloading and are not cleared at its end, so
    // between switches they still show the last one.
    float loadCurrent = 0.f;
    float loadTotal = 0.f;
    // Filled when unloading begins, so it is still empty while the loading scene itself is being
    // loaded.
    std::string scene;
    SceneHandOver handOver;
    engine::Ref<SceneSwitchDriver> driver;
};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The last loaded scene of that name: a switch from "Game" finds the loading
// scene it left behind still loaded beside the new one.
engine::Scene* LastLoadedScene(engine::Engine& engine, std::string_view name) {
    engine::Scene* found = nullptr;
    for (engine::Scene* scene : engine.Scenes().LoadedScenes()) {
        if (scene->Name() == name) {
            found = scene;
        }
    }
    return found;
}

// Declared ahead because the driver calls it, while its body needs the complete driver class.
void Drop(SceneSwitchState& state);

// Runs the queued switches one after another, on an object kept across loads.
class SceneSwitchDriver final : public engine::Component {
public:
    explicit SceneSwitchDriver(SceneSwitchState& state) : m_state(&state) {}

protected:
    void Awake() override {
        // Only single loads count. The switch's own loads are additive, and reacting to those
        // would make it drop itself.
        m_singleLoadToken = GetEngine().Scenes().OnSceneLoaded.Add([this](engine::Scene&, engine::LoadSceneMode mode) {
            if (mode == engine::LoadSceneMode::Single) {
                Drop(*m_state);
            }
        });
    }

    // The handler captures `this`, so it must not stay registered after the component is gone.
    void OnDestroy() override { GetEngine().Scenes().OnSceneLoaded.Remove(m_singleLoadToken); }

    void Update() override {
        // This test keeps switches from overlapping: while one runs, requests stay in the queue,
        // and they leave it in the order they came.
        if (m_state->runningId != 0 || m_state->queue.empty()) {
            return;
        }
        SwitchRequest request = std::move(m_state->queue.front());
        m_state->queue.pop_front();
        // Set right after the pop, so the id passes from the queue to runningId with no frame
        // between in which a waiting ChangeScene would think its switch had ended.
        m_state->runningId = request.id;
        m_state->routine = StartCoroutine(RunSwitch(std::move(request)), "ChangeScene");
    }

private:
    engine::Routine RunSwitch(SwitchRequest request) {
        engine::Engine& engine = GetEngine();
        SceneSwitchState& state = *m_state;
        // Before anything else loads: these are the scenes to replace.
        const std::vector<std::string> remembered = ManageScenes::GetLoadedScenes();

        co_await engine.Scenes().LoadSceneAsync(ManageScenes::k_loadingScene, engine::LoadSceneMode::Additive);
        // Held as a Ref, like the LoadingManager below, because many frames pass before the last
        // use and the object may be gone by then.
        engine::Ref<engine::Scene> loadingScene;
        if (engine::Scene* scene = LastLoadedScene(engine, ManageScenes::k_loadingScene)) {
            loadingScene = *scene;
        }
        engine::Ref<LoadingManager> loading;
        if (loadingScene) {
            for (engine::GameObject* root : loadingScene->RootObjects()) {
                if (root->Name() == ManageScenes::k_loadingCanvas) {
                    if (LoadingManager* manager = root->GetComponent<LoadingManager>()) {
                        loading = *manager;
                    }
                    break;
                }
            }
        }
        // A missing bar does not stop the switch: Show ignores an empty Ref, and the scenes are
        // replaced all the same.
        if (loading) {
            loading->SetLoadingType(request.type);
            loading->SetText(LocKit::Instance().Get("#splash_loading"));
        } else {
            logging::Logger::Instance().Error("ManageScenes: the loading scene has no \"Canvas_Loading\" with a "
                                              "LoadingManager; switching to \"" +
                                              request.target + "\" without a bar");
        }

        // A deep copy: the table itself is never handed out to be changed.
        const ManageScenes::SceneGroup group = *ManageScenes::FindGroup(request.target);
        co_await UnloadScenes(request.target, remembered, group.size(), loading);
        co_await LoadScenes(request.target, group, loading, loadingScene);
        // Clearing runningId is what ends the switch for everyone else: the waiting ChangeScene
        // sees its id gone, and Update may take the next request.
        state.heldLoad = {};
        state.scene.clear();
        state.runningId = 0;
    }

    engine::Routine UnloadScenes(std::string target, std::vector<std::string> remembered, std::size_t groupSize,
                                 engine::Ref<LoadingManager> loading) {
        SceneSwitchState& state = *m_state;
        state.loadCurrent = 0.f;
        // One step for each old scene, one for each new scene and one for unloading the loading
        // scene. From "Login" to "WorldMap" that is 1 + 5 + 1 = 7.
        state.loadTotal = static_cast<float>(groupSize + remembered.size() + 1);
        state.scene = target;
        for (const std::string& name : remembered) {
            engine::AsyncOperation operation = GetEngine().Scenes().UnloadSceneAsync(name);
            // Polled frame by frame instead of awaited once, so that the bar can follow the
            // operation's progress.
            while (!operation.IsDone()) {
                Show(loading, (state.loadCurrent + operation.Progress()) / state.loadTotal);
                co_await engine::NextFrame{};
            }
            state.loadCurrent += 1.f;
        }
    }

    engine::Routine LoadScenes(std::string target, ManageScenes::SceneGroup group, engine::Ref<LoadingManager> loading,
                               engine::Ref<engine::Scene> loadingScene) {
        engine::Engine& engine = GetEngine();
        SceneSwitchState& state = *m_state;
        for (const auto& [name, shown] : group) {
            engine::AsyncOperation operation = engine.Scenes().LoadSceneAsync(name, engine::LoadSceneMode::Additive);
            // With activation held back, progress stops at k_heldLoadProgress. The loop below
            // waits for that value, allows activation and goes on until the operation is done;
            // without that step the load would never finish.
            operation.SetAllowSceneActivation(false);
            state.heldLoad = operation;
            while (!operation.IsDone()) {
                // Scaled so that a load waiting for activation counts as a full step. In the
                // 7-step switch from "Login" to "WorldMap", the third new scene starts at 3, so
                // half of it loaded shows (3 + 0.5) / 7 = 0.5.
                const float share = std::clamp(operation.Progress() / engine::SceneManager::k_heldLoadProgress, 0.f, 1.f);
                Show(loading, (state.loadCurrent + share) / state.loadTotal);
                if (operation.Progress() >= engine::SceneManager::k_heldLoadProgress) {
                    operation.SetAllowSceneActivation(true);
                }
                co_await engine::NextFrame{};
            }
            state.heldLoad = {};
            co_await engine::NextFrame{};
            // Hiding works through the first root object only, the same one ChangeActiveMenuScene
            // switches later. A scene without root objects is left as it is.
            if (engine::Scene* scene = LastLoadedScene(engine, name); scene && scene->RootCount() > 0) {
                scene->RootObjects().front()->SetActive(shown);
            }
            state.loadCurrent += 1.f;
        }

        engine::Scene* active = engine.Scenes().ActiveScene();
        AnalyticsHooks::Action(engine, "section." + Lower(target) + ".open", active ? active->Name() : std::string(),
                               "auto");

        // The loading scene stays loaded on this path, so its step is never counted and the bar is
        // set to full directly.
        if (target == ManageScenes::k_gameScene) {
            // The battle removes the loading scene once its board is ready.
            Show(loading, 1.f);
            co_return;
        }
        // Unloaded through the scene itself, not by name, since an older loading scene of the same
        // name may be loaded too. The bar belongs to this scene and may vanish during the loop,
        // which Show allows for.
        if (loadingScene && loadingScene->IsLoaded()) {
            engine::AsyncOperation operation = engine.Scenes().UnloadSceneAsync(*loadingScene);
            while (!operation.IsDone()) {
                Show(loading, (state.loadCurrent + operation.Progress()) / state.loadTotal);
                co_await engine::NextFrame{};
            }
        }
        Show(loading, 1.f);
    }

    static void Show(const engine::Ref<LoadingManager>& loading, float progress) {
        if (LoadingManager* manager = loading.Get()) {
            manager->SetProgress(progress);
        }
    }

    SceneSwitchState* m_state;
    engine::EventToken m_singleLoadToken{};
};

// Ends the running switch and forgets the queued ones; does nothing when idle. LoadSceneSingle
// calls it before its load and the driver's handler calls it again once that load is in, so a
// switch requested in between is dropped as well.
void Drop(SceneSwitchState& state) {
    if (state.runningId == 0 && state.queue.empty()) {
        return;
    }
    if (!state.queue.empty()) {
        logging::Logger::Instance().Info("ManageScenes: a single load drops " + std::to_string(state.queue.size()) +
                                         " queued scene switch(es)");
    }
    state.queue.clear();
    // The coroutine is stopped before the state is reset, so it cannot go on and write to the
    // state of a later switch.
    if (SceneSwitchDriver* driver = state.driver.Get(); driver && state.routine.IsRunning()) {
        driver->StopCoroutine(state.routine);
    }
    // The stopped coroutine can no longer allow this activation, so it is done here.
    state.heldLoad.SetAllowSceneActivation(true);
    state.heldLoad = {};
    state.routine = {};
    // With the queue empty and this at 0, every ChangeScene still waiting ends. nextId is not
    // reset, so an old id cannot match a later request.
    state.runningId = 0;
    state.scene.clear();
}

SceneSwitchState& StateOf(engine::Engine& engine) {
    SceneSwitchState& state = engine.Services().Get<SceneSwitchState>();
    // The driver is made on the first request, and again if its object has been destroyed since.
    if (!state.driver) {
        engine::GameObject& object = engine.CreateObject("ManageScenes");
        // Without this the object would go with the scene it was created in, and the switch would
        // end while unloading that scene.
        engine.DontDestroyOnLoad(object);
        state.driver = object.AddComponent<SceneSwitchDriver>(state);
    }
    return state;
}

// True while the request waits or runs. It cannot tell a finished switch from a dropped one; both
// give false.
bool IsPending(engine::Engine& engine, std::uint64_t id) {
    const SceneSwitchState* state = engine.Services().Find<SceneSwitchState>();
    if (state == nullptr) {
        return false;
    }
    return state->runningId == id ||
           std::any_of(state->queue.begin(), state->queue.end(), [id](const SwitchRequest& r) { return r.id == id; });
}

std::uint64_t Enqueue(engine::Engine& engine, std::string_view target, LoadingType type) {
    // Tested before StateOf, so a refused request creates no driver and uses up no id.
    if (ManageScenes::FindGroup(target) == nullptr) {
        logging::Logger::Instance().Error("ManageScenes: \"" + std::string(target) +
                                          "\" is no scene group; the switch is refused");
        return 0;
    }
    SceneSwitchState& state = StateOf(engine);
    const std::uint64_t id = state.nextId++;
    if (state.runningId != 0) {
        logging::Logger::Instance().Info("ManageScenes: switch to \"" + std::string(target) +
                                         "\" queued behind the switch to \"" + state.scene + "\"");
    }
    state.queue.push_back({id, std::string(target), type});
    return id;
}

}  // namespace

// Built on the first call and never changed after, so the pointers FindGroup returns stay valid.
// The four menu targets "WorldMap", "SquadScreen", "Shop" and "Battle" load the same five scenes
// and differ in which one comes first and is shown.
const std::vector<std::pair<std::string, ManageScenes::SceneGroup>>& ManageScenes::ScenesInfo() {
    static const std::vector<std::pair<std::string, SceneGroup>> table = {
        {"Splash", {{"Splash", true}}},
        {"Login", {{"Login", true}}},
        {"WorldMap",
         {{"WorldMap", true}, {"SquadScreen", false}, {"Shop", false}, {"Battle", false}, {"HatchScreen", false}}},
        {"SquadScreen",
         {{"SquadScreen", true}, {"WorldMap", false}, {"Shop", false}, {"Battle", false}, {"HatchScreen", false}}},
        {"Shop",
         {{"Shop", true}, {"WorldMap", false}, {"SquadScreen", false}, {"Battle", false}, {"HatchScreen", false}}},
        {"Battle",
         {{"Battle", true}, {"WorldMap", false}, {"Shop", false}, {"SquadScreen", false}, {"HatchScreen", false}}},
        {"Game", {{"Game", true}}},
        {"Inventory", {{"Inventory", true}}},
    };
    return table;
}

// The match is exact, including case: "worldmap" finds nothing.
const ManageScenes::SceneGroup* ManageScenes::FindGroup(std::string_view target) {
    for (const auto& [name, group] : ScenesInfo()) {
        if (name == target) {
            return &group;
        }
    }
    return nullptr;
}

engine::Engine& ManageScenes::CurrentEngine() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) {
        throw std::logic_error("ManageScenes: no engine");
    }
    return *engine;
}

// The name is taken by value because a coroutine outlives the call, and a reference could dangle
// after the first suspension. The engine is fixed at the start, so the wait stays with the engine
// that got the request.
engine::Routine ManageScenes::ChangeScene(std::string sceneToLoad, LoadingType pLoadingType) {
    engine::Engine* engine = &CurrentEngine();
    const std::uint64_t id = Enqueue(*engine, sceneToLoad, pLoadingType);
    if (id == 0) {
        co_return;
    }
    co_await engine::WaitWhile{[engine, id] { return IsPending(*engine, id); }};
}

bool ManageScenes::RequestChangeScene(std::string_view sceneToLoad, LoadingType pLoadingType) {
    return Enqueue(CurrentEngine(), sceneToLoad, pLoadingType) != 0;
}

engine::AsyncOperation ManageScenes::LoadSceneSingle(std::string_view sceneName) {
    engine::Engine& engine = CurrentEngine();
    // Dropped before the load is started, so the old switch adds no more scenes meanwhile. Find is
    // used because without a state there is nothing to drop.
    if (SceneSwitchState* state = engine.Services().Find<SceneSwitchState>()) {
        Drop(*state);
    }
    return engine.Scenes().LoadSceneAsync(sceneName, engine::LoadSceneMode::Single);
}

bool ManageScenes::IsSceneActived(std::string_view sceneName) {
    return CurrentEngine().Scenes().GetSceneByName(sceneName) != nullptr;
}

bool ManageScenes::ChangeActiveMenuScene(std::string_view sceneToLoad) {
    engine::SceneManager& scenes = CurrentEngine().Scenes();
    engine::Scene* next = scenes.GetSceneByName(sceneToLoad);
    // Checked before anything is hidden, so a failed change leaves the current menu scene visible.
    if (next == nullptr) {
        logging::Logger::Instance().Error("ManageScenes: \"" + std::string(sceneToLoad) +
                                          "\" is not loaded; the menu scene stays");
        return false;
    }
    // Hiding comes before showing. If the named scene is already active, its root is switched off
    // and on again and ends up visible; in the other order it would end up hidden.
    if (engine::Scene* active = scenes.ActiveScene(); active && active->RootCount() > 0) {
        active->RootObjects().front()->SetActive(false);
    }
    scenes.SetActiveScene(*next);
    if (next->RootCount() > 0) {
        next->RootObjects().front()->SetActive(true);
    }
    return true;
}

// Bypasses the queue, so it neither waits for a running switch nor stops one.
engine::AsyncOperation ManageScenes::AddSceneToCurrentScene(std::string_view sceneName) {
    return CurrentEngine().Scenes().LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
}

engine::AsyncOperation ManageScenes::UnLoadScene(std::string_view sceneName) {
    return CurrentEngine().Scenes().UnloadSceneAsync(sceneName);
}

std::vector<std::string> ManageScenes::GetLoadedScenes() {
    std::vector<std::string> names;
    for (engine::Scene* scene : CurrentEngine().Scenes().LoadedScenes()) {
        names.push_back(scene->Name());
    }
    return names;
}

// Returns without waiting, and the operations are not kept, so the scenes may still be loaded when
// the caller goes on.
void ManageScenes::UnloadCurrentScenes() {
    engine::SceneManager& scenes = CurrentEngine().Scenes();
    for (engine::Scene* scene : scenes.LoadedScenes()) {
        if (scene->Name() != k_loadingScene) {
            scenes.UnloadSceneAsync(*scene);
        }
    }
}

// Drop does not touch these values, so what a screen leaves here also survives a single load.
SceneHandOver& ManageScenes::HandOver() { return CurrentEngine().Services().Get<SceneSwitchState>().handOver; }

// Find keeps a mere question from creating the state; before the first request the answer is 0.
float ManageScenes::LoadCurrent() {
    const SceneSwitchState* state = CurrentEngine().Services().Find<SceneSwitchState>();
    return state ? state->loadCurrent : 0.f;
}

float ManageScenes::LoadTotal() {
    const SceneSwitchState* state = CurrentEngine().Services().Find<SceneSwitchState>();
    return state ? state->loadTotal : 0.f;
}

std::string ManageScenes::CurrentTarget() {
    const SceneSwitchState* state = CurrentEngine().Services().Find<SceneSwitchState>();
    return state ? state->scene : std::string();
}

// False for a request that is only queued: right after RequestChangeScene succeeds on an idle
// switcher, this stays false until the driver's next Update.
bool ManageScenes::IsSwitching() {
    const SceneSwitchState* state = CurrentEngine().Services().Find<SceneSwitchState>();
    return state && state->runningId != 0;
}

// The running switch has already left the queue and is not counted.
std::size_t ManageScenes::QueuedSwitches() {
    const SceneSwitchState* state = CurrentEngine().Services().Find<SceneSwitchState>();
    return state ? state->queue.size() : 0;
}

}  // namespace shell
