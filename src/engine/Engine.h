#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/FrameClock.h"
#include "engine/FrameStage.h"
#include "engine/GameObject.h"
#include "engine/ObjectRegistry.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/ResourceRegistry.h"
#include "engine/RoutineScheduler.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ServiceLocator.h"
#include "engine/TimerScheduler.h"

namespace engine {

// The headless engine: scene objects and components, the frame loop, routines,
// timers, scenes, resources and services. Single-threaded: everything runs on
// the thread that calls Tick. See FrameStage.h for the order of one frame.
//
// Destroy is deferred to the end of the frame. A destroyed object stays
// readable (and its Refs valid) until then; then OnDisable runs for its
// enabled components and OnDestroy for its awoken ones, parents before
// children (OnDisable for the whole subtree first), and the subtree is freed.
class Engine {
public:
    Engine();
    ~Engine();
    // Tears down every scene and every object, the kept ones too, as the
    // destructor does first: for an owner whose services those objects use
    // and which goes before the engine. Ticking afterwards runs an empty world.
    void DestroyAllObjects();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that process-wide services are reached through: the one
    // ticking, else the one made (or made current) last; null when none.
    static Engine* Current();
    void MakeCurrent();

    // Runs one frame of `unscaledDeltaSeconds` real seconds (negative or
    // not-a-number deltas count as 0).
    void Tick(float unscaledDeltaSeconds);

    FrameClock& Clock() { return m_clock; }
    const FrameClock& Clock() const { return m_clock; }
    SceneManager& Scenes() { return *m_scenes; }
    ResourceRegistry& Resources() { return m_resources; }
    ServiceLocator& Services() { return m_services; }

    // --- objects ---
    // A new active object, the last child of `parent`, or else the last root
    // of the scene being built or of the active scene.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // A new subtree from a template, named "<template name>(Clone)", under
    // `parent` (or as a root like CreateObject), with the template's local
    // transform values.
    GameObject& Instantiate(const ObjectTemplate& source, GameObject* parent = nullptr);
    // A copy of a live subtree, named "<name>(Clone)". Under `parent` it keeps
    // the original's local transform; without one it becomes a root at the
    // original's world position. Every component must be copyable (see
    // Component::Clone); otherwise nothing is made, the failure is logged and
    // the answer is null.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Destroys at the end of this frame, or once `delaySeconds` of scaled time
    // have passed. Null is ignored.
    void Destroy(GameObject* object, float delaySeconds = 0.f);
    void Destroy(Component* component);
    // Moves the object's root to the persistent scene, which single loads keep.
    void DontDestroyOnLoad(GameObject& object);

    // --- finding (hierarchy order: loaded scenes in load order, then the
    // persistent scene; each depth first in child order). Objects waiting to be
    // destroyed are never found. ---
    // First object active in the hierarchy with that name.
    GameObject* Find(std::string_view name) const;
    // "A/B/C" from a root ("/A/B/C" too); every object on the way active.
    GameObject* FindPath(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Calls `visit` on every object in hierarchy order until it answers false.
    void VisitObjects(bool includeInactive, const std::function<bool(GameObject&)>& visit) const;

    // --- extension points ---
    EventToken AddStageHandler(FrameStage stage, std::function<void()> handler);
    bool RemoveStageHandler(EventToken token);

    // Queues work from any thread; it runs on the engine's thread at the start
    // of the next frame, in the order posted. The one safe way in from a worker.
    void Post(std::function<void()> work);

    // --- platform notices, delivered to components at the start of the next frame ---
    void NotifyApplicationPause(bool paused);
    void NotifyApplicationFocus(bool focused);

    // Live engine objects (objects, components, scenes, routines): for leak checks in tests.
    std::size_t LiveObjectCount() const { return m_registry->LiveCount(); }

private:
    friend class Component;
    friend class GameObject;
    friend class Scene;
    friend class SceneManager;
    friend class RoutineScheduler;

    enum class Phase { Idle, Input, Start, Fixed, Update, Routines, Timers, Tweens, LateUpdate, Layout, EndOfFrame, Destroy, Scenes };

    struct DelayedDestroy {
        Ref<GameObject> object;
        double due = 0.0;
    };
    struct Notice {
        bool isPause = true;
        bool value = false;
    };

    Phase CurrentPhase() const { return m_phase; }
    bool InTick() const { return m_phase != Phase::Idle; }

    void Register(EngineObject& object) { object.RegisterWith(m_registry); }
    GameObject& MakeObject(std::string name, Scene& scene, GameObject* parent);
    void AttachComponent(GameObject& object, Component& component);

    // Brings every component of the subtree in line with its object's state
    // (Awake, OnEnable, OnDisable), parents first.
    void RefreshSubtree(GameObject& root);
    void RefreshComponent(Component& component);
    void RefreshScene(Scene& scene);
    void QueueStart(Component& component);

    void RunStarts();
    void RunFixedSteps();
    void RunUpdates(bool late);
    void RunStage(FrameStage stage);
    void RunPosted();
    void DeliverNotices();
    void RunDestroys();

    std::vector<Ref<Component>> CollectRunnable() const;

    // Destroy machinery: hooks first (until no new component appears), then free.
    void TeardownSubtree(GameObject& root);
    void FreeObject(GameObject& object);
    void FreeComponent(Component& component);
    void ReleaseComponentWork(Component& component);

    GameObject* CopySubtree(const GameObject& original, GameObject* parent, Scene& scene, bool isTop, CloneMap& map,
                            std::vector<std::pair<const Component*, Component*>>& components, std::string& error);

    std::shared_ptr<ObjectRegistry> m_registry;
    FrameClock m_clock;
    ServiceLocator m_services;
    ResourceRegistry m_resources;
    RoutineScheduler m_routines;
    TimerScheduler m_timers;
    std::unique_ptr<SceneManager> m_scenes;
    Event<> m_stageHandlers[3];
    std::vector<Ref<Component>> m_startQueue;
    std::vector<Ref<EngineObject>> m_destroyQueue;
    std::vector<DelayedDestroy> m_delayedDestroys;
    std::vector<Notice> m_notices;
    std::mutex m_postedMutex;
    std::vector<std::function<void()>> m_posted;
    Phase m_phase = Phase::Idle;
};

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    VisitObjects(includeInactive, [&found](GameObject& object) {
        found = object.GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> result;
    VisitObjects(includeInactive, [&result](GameObject& object) {
        for (T* component : object.GetComponents<T>()) {
            result.push_back(component);
        }
        return true;
    });
    return result;
}

}  // namespace engine
