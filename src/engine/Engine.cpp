/*
 * Drives scene objects and their components from creation to freeing, frame by frame. Creating,
 * enabling and moving objects all lead to RefreshComponent, which compares a component's flags
 * with the state of its object and delivers Awake, OnEnable or OnDisable to match. Enabling also
 * queues the component for RunStarts, and the update passes collect only components that have
 * started. Destroy merely marks and queues; RunDestroys later delivers the closing hooks and then
 * frees. Because hooks may change the hierarchy, the loops that call them walk snapshots of
 * handles and look up each component again before its call.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

#include "engine/CloneMap.h"
#include "logging/Logger.h"

namespace engine {

namespace {

// Hooks may keep adding components to a dying subtree; past this many rounds
// the engine gives up on running their hooks and frees what is there.
constexpr int k_maximumTeardownPasses = 8;
// Rounds of the destroy stage (an OnDestroy destroying more objects).
constexpr int k_maximumDestroyRounds = 64;

Engine* s_current = nullptr;
// A function-local static is built on first use, so an engine constructed during static
// initialisation finds the list ready. Engines are appended as they are made, so the back is the
// newest one alive.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}

// Call this only from inside a catch block: the bare rethrow needs an exception in flight, and
// without one the program terminates.
std::string DescribeCurrentException() {
    try {
        throw;
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Reads the object's path, so the component must already be attached to an object.
std::string Describe(const Component& component) {
    return "'" + component.GetGameObject().Path() + "' (" + component.TypeName() + ")";
}

// Objects of a subtree, parents before children, as handles: hooks run while
// walking them may move or destroy any of them.
void CollectSubtree(GameObject& root, std::vector<Ref<GameObject>>& out) {
    // Depth first: a root R with children A and B, where A has a child A1, gives R, A, A1, B. No
    // hook runs during the walk itself, so indexing the children is stable here.
    out.emplace_back(root);
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        CollectSubtree(*root.Child(i), out);
    }
}

// A snapshot: components that a hook adds while the caller walks the result are not in it.
// TeardownSubtree makes further passes for that reason.
std::vector<Ref<Component>> ComponentsOf(const GameObject& object) {
    std::vector<Ref<Component>> result;
    result.reserve(object.ComponentCount());
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        result.emplace_back(object.ComponentAt(i));
    }
    return result;
}

// Makes an engine the current one for the length of a scope, so hooks run by Tick that ask for the
// current engine get the one that is ticking, even when several are alive.
class PhaseScope {
public:
    PhaseScope(Engine*& current, Engine* engine) : m_current(current), m_previous(current) { m_current = engine; }
    // If no engine was current before, the ticking one stays current instead of the pointer going
    // back to null.
    ~PhaseScope() { m_current = m_previous ? m_previous : m_current; }

private:
    Engine*& m_current;
    Engine* m_previous;
};

// A hook that throws is logged with its object and type; the frame goes on.
template <class Call>
bool CallHookImpl(Component& component, const char* hookName, Call&& call) {
    // Callers set their state flags before coming here, so a hook that throws counts as delivered
    // and is not tried again. The component must still exist after the call, because the log line
    // describes it; deferred destruction provides that.
    try {
        call();
        return true;
    } catch (...) {
        logging::Logger::Instance().Exception(std::string("Exception in ") + hookName + " of " + Describe(component) + ": " +
                                              DescribeCurrentException());
        return false;
    }
}

}  // namespace

// A new engine becomes the current one at once. The scene manager is made in the body, when the
// members it may reach through the engine have been constructed.
Engine::Engine()
    : m_registry(std::make_shared<ObjectRegistry>()), m_resources(m_clock), m_routines(*this), m_timers(m_clock) {
    m_scenes = std::make_unique<SceneManager>(*this);
    LiveEngines().push_back(this);
    s_current = this;
}

// Empties the scenes but keeps the services and the engine itself. The queues are cleared after
// Shutdown, so entries added by hooks during the shutdown go as well. The engine is current only
// meanwhile; the earlier one is put back.
void Engine::DestroyAllObjects() {
    Engine* previous = s_current;
    s_current = this;
    m_scenes->Shutdown();
    m_startQueue.clear();
    m_destroyQueue.clear();
    m_delayedDestroys.clear();
    s_current = previous;
}

Engine::~Engine() {
    Engine* previous = s_current;
    s_current = this;  // teardown hooks and service destructors reach this engine
    m_scenes->Shutdown();
    m_services.Clear();
    m_scenes->Shutdown();  // whatever the services' destructors made
    m_startQueue.clear();
    m_destroyQueue.clear();
    m_delayedDestroys.clear();
    // Released by hand while this engine is still current and listed, rather than with the other
    // members after the body has ended.
    m_scenes.reset();
    std::erase(LiveEngines(), this);
    // With engines A and then B alive and B current, destroying B makes A current again, while
    // destroying A leaves B in place. With none left the pointer becomes null, so it never refers
    // to this engine afterwards.
    if (previous != this) {
        s_current = previous;
    } else {
        s_current = LiveEngines().empty() ? nullptr : LiveEngines().back();
    }
}

Engine* Engine::Current() { return s_current; }

void Engine::MakeCurrent() { s_current = this; }

// ---------------------------------------------------------------- frame loop

void Engine::Tick(float unscaledDeltaSeconds) {
    // A nested call, say from an Update hook, would advance the clock and walk the queues in the
    // middle of their own loops.
    if (InTick()) {
        logging::Logger::Instance().Error("Engine::Tick called from inside a frame; ignored");
        return;
    }
    // The negated comparison also catches NaN, for which every ordered comparison is false. An
    // input of NaN, -0.1 or infinity becomes 0, and the frame still runs all its stages.
    if (!(unscaledDeltaSeconds >= 0.f) || !std::isfinite(unscaledDeltaSeconds)) {
        unscaledDeltaSeconds = 0.f;
    }
    PhaseScope current(s_current, this);
    // Resets the phase on every way out of the function, an exception included, so a frame that
    // ended early does not leave the engine marked as busy.
    struct IdleOnExit {
        Phase& phase;
        ~IdleOnExit() { phase = Phase::Idle; }
    } idleOnExit{m_phase};

    m_clock.BeginFrame(unscaledDeltaSeconds);
    m_phase = Phase::Input;
    // Comes before the starts: a component added to an active object by posted work is enabled and
    // queued here, and so gets its Start and first Update in this same frame.
    RunPosted();
    DeliverNotices();
    RunStage(FrameStage::Input);
    m_phase = Phase::Start;
    RunStarts();
    m_phase = Phase::Fixed;
    RunFixedSteps();
    m_phase = Phase::Update;
    RunUpdates(false);
    m_phase = Phase::Routines;
    m_routines.ResumeReady();
    m_phase = Phase::Timers;
    m_timers.FireDue();
    m_phase = Phase::Tweens;
    RunStage(FrameStage::Tweens);
    m_phase = Phase::LateUpdate;
    RunUpdates(true);
    m_phase = Phase::Layout;
    RunStage(FrameStage::Layout);
    m_phase = Phase::EndOfFrame;
    // Ahead of the destroy stage, so routines resumed here can still use objects marked for
    // destruction during this frame.
    m_routines.ResumeEndOfFrame();
    m_phase = Phase::Destroy;
    RunDestroys();
    m_phase = Phase::Scenes;
    // Scene operations come after the destroys and outside the update passes, so they do not
    // change the scene list under a pass that is walking it.
    m_scenes->ProcessOperations();
    m_resources.ProcessRequests();
}

// Returns handles in hierarchy order, loaded scenes first and the persistent scene last. No hook
// runs during the walk, so raw pointers are enough inside it; the result needs handles because its
// callers do run hooks.
std::vector<Ref<Component>> Engine::CollectRunnable() const {
    std::vector<Ref<Component>> result;
    // Run two or three times a frame over every object of every scene: depth first, parents
    // before children, through one stack kept per thread rather than a call per object.
    // Inactive and dying subtrees are skipped whole.
    thread_local std::vector<const GameObject*> pending;
    auto walk = [&](const GameObject& root) {
        pending.assign(1, &root);
        while (!pending.empty()) {
            // The reference is to the scene object and not to the stack slot, so it stays good
            // after the pop and when later pushes reallocate the stack.
            const GameObject& object = *pending.back();
            pending.pop_back();
            if (!object.m_activeSelf || object.m_suspended || object.m_destroyPending) {
                continue;
            }
            for (const auto& component : object.m_components) {
                if (component->m_enabledState && component->m_started && !component->m_destroyPending) {
                    result.emplace_back(component.get());
                }
            }
            // Pushed in reverse so that the first child is popped first. For children A, B, C the
            // stack receives C, B, A; A comes off next, and its own children are handled before B.
            for (auto child = object.m_children.rbegin(); child != object.m_children.rend(); ++child) {
                pending.push_back(child->get());
            }
        }
    };
    for (Scene* scene : m_scenes->LoadedScenes()) {
        // A scene still being built is left out, so its components get no updates before it is
        // complete.
        if (!scene->m_building) {
            for (const auto& root : scene->m_roots) {
                walk(*root);
            }
        }
    }
    for (const auto& root : m_scenes->PersistentScene().m_roots) {
        walk(*root);
    }
    return result;
}

// May be called from any thread; the mutex guards the list. Empty functions are dropped here, so
// RunPosted can call each entry without checking.
void Engine::Post(std::function<void()> work) {
    if (work) {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        m_posted.push_back(std::move(work));
    }
}

// The list is swapped out under the lock and run after the lock is released. Work that posts again
// therefore does not deadlock on the mutex; the new entry lands in the emptied list and waits for
// the next frame.
void Engine::RunPosted() {
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        posted.swap(m_posted);
    }
    for (const auto& work : posted) {
        try {
            work();
        } catch (...) {
            logging::Logger::Instance().Exception("Exception in work posted to the main thread: " + DescribeCurrentException());
        }
    }
}

void Engine::DeliverNotices() {
    if (m_notices.empty()) {
        return;
    }
    // Taken out first, so a notice raised by one of these hooks is delivered in the next frame
    // instead of growing the list being walked. The clear puts the moved-from vector into a known
    // empty state.
    std::vector<Notice> notices = std::move(m_notices);
    m_notices.clear();
    // Targets are gathered anew for each notice, so a component enabled in response to the first
    // one hears the second.
    for (const Notice& notice : notices) {
        // Not-yet-started components hear it too: the notice is about the app, not the frame.
        std::vector<Ref<Component>> targets;
        VisitObjects(false, [&targets](GameObject& object) {
            for (const auto& component : object.m_components) {
                if (component->m_enabledState && !component->m_destroyPending) {
                    targets.emplace_back(component.get());
                }
            }
            return true;
        });
        for (const Ref<Component>& target : targets) {
            Component* component = target.Get();
            // An earlier hook for the same notice may have disabled this component, or its handle
            // may have gone null since the targets were gathered.
            if (component == nullptr || !component->m_enabledState) {
                continue;
            }
            if (notice.isPause) {
                CallHookImpl(*component, "OnApplicationPause", [&] { component->OnApplicationPause(notice.value); });
            } else {
                CallHookImpl(*component, "OnApplicationFocus", [&] { component->OnApplicationFocus(notice.value); });
            }
        }
    }
}

// The exception stops here, so a throwing handler does not keep Tick from its later phases.
void Engine::RunStage(FrameStage stage) {
    try {
        m_stageHandlers[static_cast<int>(stage)].Invoke();
    } catch (...) {
        logging::Logger::Instance().Exception("Exception in a frame stage handler: " + DescribeCurrentException());
    }
}

void Engine::RunStarts() {
    // A Start may enable further components; they start in this same stage,
    // still before any update. The queue grows while it is walked.
    for (std::size_t i = 0; i < m_startQueue.size(); ++i) {
        Component* component = m_startQueue[i].Get();
        if (component == nullptr) {
            continue;
        }
        // Cleared before the checks so that a skipped component can be queued again. One that was
        // enabled and then disabled before this stage is dropped unstarted, and its next OnEnable
        // puts it back in the queue.
        component->m_startQueued = false;
        if (component->m_started || !component->m_enabledState || component->IsDestroyPending()) {
            continue;
        }
        // Set before the call: a Start that throws is not repeated, and a disable and enable
        // inside Start does not queue the component again.
        component->m_started = true;
        CallHookImpl(*component, "Start", [component] { component->Start(); });
    }
    m_startQueue.clear();
}

// The clock decides how many steps this frame owes, and that can be none. The runnable set is
// collected again for each step, so what one step disables or destroys is gone from the next.
void Engine::RunFixedSteps() {
    const int steps = m_clock.TakeFixedSteps();
    for (int step = 0; step < steps; ++step) {
        m_clock.BeginFixedStep();
        for (const Ref<Component>& ref : CollectRunnable()) {
            Component* component = ref.Get();
            if (component != nullptr && component->m_enabledState && !component->IsDestroyPending()) {
                CallHookImpl(*component, "FixedUpdate", [component] { component->FixedUpdate(); });
            }
        }
        m_clock.EndFixedStep();
    }
}

// Serves both Update and LateUpdate. Each call collects its own set, so a component disabled in
// Update is absent from the late pass.
void Engine::RunUpdates(bool late) {
    // The set is taken before the pass: a component made or started during it
    // waits for the next frame.
    for (const Ref<Component>& ref : CollectRunnable()) {
        Component* component = ref.Get();
        // The state may have changed since the set was taken: an earlier component in the pass can
        // disable or destroy a later one, which is then skipped.
        if (component == nullptr || !component->m_enabledState || component->IsDestroyPending()) {
            continue;
        }
        if (late) {
            CallHookImpl(*component, "LateUpdate", [component] { component->LateUpdate(); });
        } else {
            CallHookImpl(*component, "Update", [component] { component->Update(); });
        }
    }
}

// First turns delayed destroys that have come due into ordinary ones, then empties the queue in
// rounds. Each round delivers the closing hooks for its batch and then frees it; whatever those
// hooks destroy forms the next round.
void Engine::RunDestroys() {
    const double now = m_clock.TimeAsDouble();
    for (auto it = m_delayedDestroys.begin(); it != m_delayedDestroys.end();) {
        if (it->due <= now + FrameClock::k_timeEpsilon) {
            // Adds to the destroy queue and not to the list being walked, so the iterator stays
            // valid. An object that has already gone gives null, which Destroy ignores.
            Destroy(it->object.Get());
            it = m_delayedDestroys.erase(it);
        } else {
            ++it;
        }
    }
    for (int round = 0; !m_destroyQueue.empty(); ++round) {
        // Rounds 0 to 63 run. If the queue is still not empty after them, it is left as it is and
        // the next frame's destroy stage takes it up again.
        if (round == k_maximumDestroyRounds) {
            logging::Logger::Instance().Error("Destroy stage: OnDestroy hooks keep destroying objects; the rest waits for the next frame");
            return;
        }
        std::vector<Ref<EngineObject>> batch = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        // Every hook of the batch runs before anything is freed, so an
        // OnDestroy can still read the other objects destroyed this frame.
        for (const Ref<EngineObject>& ref : batch) {
            EngineObject* target = ref.Get();
            if (auto* object = dynamic_cast<GameObject*>(target)) {
                TeardownSubtree(*object);
            } else if (auto* component = dynamic_cast<Component*>(target)) {
                // Marks the component as dying, so the refresh can deliver OnDisable but neither
                // Awake nor OnEnable.
                component->m_tearingDown = true;
                RefreshComponent(*component);
                // Already set when the component's object was torn down earlier in the same batch;
                // the flag keeps OnDestroy from running twice.
                if (!component->m_destroyHooked) {
                    component->m_destroyHooked = true;
                    ReleaseComponentWork(*component);
                    if (component->m_awoken) {
                        CallHookImpl(*component, "OnDestroy", [component] { component->OnDestroy(); });
                    }
                }
            }
        }
        // When a batch holds both a parent and its child, freeing the parent frees the child too.
        // The child's handle is then null, both casts give null and the entry is passed over.
        for (const Ref<EngineObject>& ref : batch) {
            EngineObject* target = ref.Get();
            if (auto* object = dynamic_cast<GameObject*>(target)) {
                FreeObject(*object);
            } else if (auto* component = dynamic_cast<Component*>(target)) {
                FreeComponent(*component);
            }
        }
    }
}

// ---------------------------------------------------------------- lifecycle

GameObject& Engine::MakeObject(std::string name, Scene& scene, GameObject* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, scene, std::move(name)));
    Register(*object);
    // Taken before the pointer is moved into the owning list. The object lives on the heap, so
    // this reference survives the move and later growth of the list.
    GameObject& result = *object;
    result.m_parent = parent;
    if (parent != nullptr) {
        parent->m_children.push_back(std::move(object));
    } else {
        scene.m_roots.push_back(std::move(object));
    }
    return result;
}

// The back pointer is set first because the steps after it, and the log line for a failing hook,
// need the object. On an active object Awake and OnEnable have run by the time this returns.
void Engine::AttachComponent(GameObject& object, Component& component) {
    component.m_gameObject = &object;
    Register(component);
    component.Attached();
    RefreshComponent(component);
}

// Brings one component into line with its object and may be called at any time: when nothing has
// changed it does nothing. Awake comes before OnEnable, and a component whose closing hooks have
// been delivered is left alone.
void Engine::RefreshComponent(Component& component) {
    if (component.m_destroyHooked || component.m_gameObject == nullptr) {
        return;
    }
    GameObject& object = *component.m_gameObject;
    // Only a teardown under way counts as dying. The component's own pending destroy is not looked
    // at here, so one that destroys itself in Awake can still get OnEnable, and later OnDisable
    // and OnDestroy.
    const bool dying = component.m_tearingDown || object.IsTearingDown();
    bool active = object.ActiveInHierarchy();
    if (active && !dying && !component.m_awoken) {
        component.m_awoken = true;
        CallHookImpl(component, "Awake", [&component] { component.Awake(); });
        // Awake may itself have led to a teardown that delivered the closing hooks; enabling the
        // component after that would break the order.
        if (component.m_destroyHooked) {
            return;
        }
        // Awake may have changed the object; what follows reads the state anew.
        active = object.ActiveInHierarchy();
    }
    const bool shouldBeEnabled = active && component.m_enabled && !dying && component.m_awoken;
    if (shouldBeEnabled && !component.m_enabledState) {
        // Set before the hook so that a refresh from inside OnEnable sees the change as made. If
        // that hook disables the component, the nested refresh delivers OnDisable, the component
        // is still queued below, and RunStarts drops it because it is no longer enabled.
        component.m_enabledState = true;
        CallHookImpl(component, "OnEnable", [&component] { component.OnEnable(); });
        if (!component.m_started) {
            QueueStart(component);
        }
    } else if (!shouldBeEnabled && component.m_enabledState) {
        component.m_enabledState = false;
        // Routines stop before OnDisable is called. Timers are left running, since only
        // ReleaseComponentWork cancels them.
        m_routines.StopAllOwnedBy(component);
        CallHookImpl(component, "OnDisable", [&component] { component.OnDisable(); });
    }
}

// Both levels are snapshots, so objects and components that hooks add are not visited here;
// components refresh on being attached. Something already freed shows up as a null handle and is
// skipped.
void Engine::RefreshSubtree(GameObject& root) {
    std::vector<Ref<GameObject>> objects;
    CollectSubtree(root, objects);
    for (const Ref<GameObject>& ref : objects) {
        if (GameObject* object = ref.Get()) {
            for (const Ref<Component>& component : ComponentsOf(*object)) {
                if (Component* c = component.Get()) {
                    RefreshComponent(*c);
                }
            }
        }
    }
}

void Engine::RefreshScene(Scene& scene) {
    for (GameObject* root : scene.RootObjects()) {
        Ref<GameObject> ref(root);
        if (ref) {
            RefreshSubtree(*root);
        }
    }
}

// The flag keeps a component from sitting in the queue twice when it is enabled, disabled and
// enabled again before the next start stage.
void Engine::QueueStart(Component& component) {
    if (!component.m_startQueued) {
        component.m_startQueued = true;
        m_startQueue.emplace_back(component);
    }
}

// Ends both kinds of pending callback, so none can reach the component after it is freed. It is
// called again on freeing, for work begun since the closing hooks.
void Engine::ReleaseComponentWork(Component& component) {
    m_routines.StopAllOwnedBy(component);
    m_timers.CancelAll(component);
}

// Delivers the closing hooks for a whole subtree and frees nothing. It repeats until a pass finds
// no unhooked component: if an OnDestroy in pass one creates a child with a component, pass two
// handles that component and pass three finds nothing and returns.
void Engine::TeardownSubtree(GameObject& root) {
    for (int pass = 0; pass < k_maximumTeardownPasses; ++pass) {
        std::vector<Ref<GameObject>> objects;
        CollectSubtree(root, objects);
        bool anyNew = false;
        // The whole subtree is marked before any hook runs, so a refresh caused by the first
        // OnDisable cannot wake or enable something further down.
        for (const Ref<GameObject>& ref : objects) {
            if (GameObject* object = ref.Get()) {
                object->m_tearingDown = true;
            }
        }
        // OnDisable for the whole subtree first, then OnDestroy, parents first.
        for (const Ref<GameObject>& ref : objects) {
            if (GameObject* object = ref.Get()) {
                for (const Ref<Component>& componentRef : ComponentsOf(*object)) {
                    Component* component = componentRef.Get();
                    if (component != nullptr && !component->m_destroyHooked) {
                        anyNew = true;
                        component->m_tearingDown = true;
                        RefreshComponent(*component);
                    }
                }
            }
        }
        for (const Ref<GameObject>& ref : objects) {
            if (GameObject* object = ref.Get()) {
                for (const Ref<Component>& componentRef : ComponentsOf(*object)) {
                    Component* component = componentRef.Get();
                    if (component != nullptr && !component->m_destroyHooked) {
                        // Set before the work is released and the hook runs, so a nested teardown
                        // or refresh leaves this component alone. One that never awoke is marked
                        // too, but gets no OnDestroy.
                        component->m_destroyHooked = true;
                        ReleaseComponentWork(*component);
                        if (component->m_awoken) {
                            CallHookImpl(*component, "OnDestroy", [component] { component->OnDestroy(); });
                        }
                    }
                }
            }
        }
        if (!anyNew) {
            return;
        }
    }
    logging::Logger::Instance().Error("Destroy of '" + root.Path() + "': hooks keep adding components; freeing it as it is");
}

// Expects the closing hooks to have run already, or a subtree that never awoke, as in a failed
// copy. Freeing the top object frees its descendants, since each parent owns its children.
void Engine::FreeObject(GameObject& object) {
    std::vector<Ref<GameObject>> objects;
    CollectSubtree(object, objects);
    // Handles go null before any memory goes, and nothing below runs a hook.
    for (const Ref<GameObject>& ref : objects) {
        if (GameObject* o = ref.Get()) {
            for (const auto& component : o->m_components) {
                ReleaseComponentWork(*component);
                component->Unregister();
            }
            o->Unregister();
        }
    }
    auto& owners = object.OwningList();
    auto it = std::find_if(owners.begin(), owners.end(), [&object](const auto& p) { return p.get() == &object; });
    if (it != owners.end()) {
        // Moved out of the list before the erase, so the destructors run at the end of this block,
        // when the list no longer holds the entry.
        std::unique_ptr<GameObject> doomed = std::move(*it);
        owners.erase(it);
    }
}

// Same order as FreeObject for a single component: end its work, null its handles, take it out of
// the owner's list, and only then destroy it.
void Engine::FreeComponent(Component& component) {
    ReleaseComponentWork(component);
    component.Unregister();
    auto& components = component.m_gameObject->m_components;
    auto it = std::find_if(components.begin(), components.end(), [&component](const auto& p) { return p.get() == &component; });
    if (it != components.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        components.erase(it);
    }
}

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
    // A child always joins its parent's scene; only a root goes to the scene manager's current
    // target.
    if (parent != nullptr) {
        return MakeObject(std::move(name), parent->GetScene(), parent);
    }
    return MakeObject(std::move(name), m_scenes->TargetSceneForNewObjects(), nullptr);
}

GameObject& Engine::Instantiate(const ObjectTemplate& source, GameObject* parent) {
    GameObject& root = CreateObject(source.Name() + "(Clone)", parent);
    Ref<GameObject> ref(root);
    // Holds back the hooks while the template adds objects and components, so that Awake sees the
    // finished subtree and not a half-built one.
    root.m_suspended = true;
    try {
        source.Build(root);
    } catch (...) {
        // A failed build is logged but not undone: whatever was made so far is woken and returned.
        logging::Logger::Instance().Exception("Template '" + source.Name() + "' failed while building: " + DescribeCurrentException());
    }
    root.m_suspended = false;
    RefreshSubtree(root);
    return root;
}

// Works in three steps: copy the whole subtree while suspended, let each copied component remap
// its references, then release the suspension and wake it. Returns null when some component cannot
// be copied, with nothing left in the scene.
GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent) {
    Scene& scene = parent != nullptr ? parent->GetScene() : m_scenes->TargetSceneForNewObjects();
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> components;
    std::string error;
    GameObject* copy = CopySubtree(original, parent, scene, true, map, components, error);
    if (copy == nullptr) {
        logging::Logger::Instance().Error("Instantiate of '" + original.Path() + "' failed: " + error);
        return nullptr;
    }
    copy->m_name = original.m_name + "(Clone)";
    // CopySubtree copied values relative to the original's parent. A copy without a parent takes
    // the world values instead: an original at local x 1 under an unrotated, unscaled parent at x
    // 10 yields a root at x 11. With a parent given, the local values stay and apply relative to
    // it.
    if (parent == nullptr) {
        copy->SetLocalEulerAngles(original.Rotation().ToEuler());
        copy->SetLocalScale(original.LossyScale());
        copy->SetPosition(original.Position());
    }
    // Waits until the map is complete, because a component may refer to an object copied later
    // than itself.
    for (const auto& [from, to] : components) {
        CallHookImpl(*to, "RemapReferences", [&map, to = to] { to->RemapReferences(map); });
    }
    copy->m_suspended = false;
    RefreshSubtree(*copy);
    return copy;
}

// Calls itself for each child and records every original and copy pair in the map. Objects and
// components already marked for destruction are not copied.
GameObject* Engine::CopySubtree(const GameObject& original, GameObject* parent, Scene& scene, bool isTop, CloneMap& map,
                                std::vector<std::pair<const Component*, Component*>>& components, std::string& error) {
    GameObject& copy = MakeObject(original.m_name, scene, parent);
    if (isTop) {
        // No hook runs in the copy until every component and reference is in place.
        copy.m_suspended = true;
    }
    copy.m_tag = original.m_tag;
    copy.m_layer = original.m_layer;
    copy.m_activeSelf = original.m_activeSelf;
    copy.m_localPosition = original.m_localPosition;
    copy.m_localEulerAngles = original.m_localEulerAngles;
    copy.m_localScale = original.m_localScale;
    copy.m_rect = original.m_rect;
    map.Add(original, copy);

    // A nested level only reports the error and returns null. Each caller passes it up, and the
    // top level frees the whole partial copy in one go.
    auto fail = [&](std::string message) -> GameObject* {
        error = std::move(message);
        if (isTop) {
            FreeObject(copy);  // never awoken: nothing to tell
        }
        return nullptr;
    };
    for (const auto& component : original.m_components) {
        if (component->m_destroyPending) {
            continue;
        }
        std::unique_ptr<Component> clone;
        try {
            clone = component->Clone();
        } catch (...) {
            return fail("copying " + Describe(*component) + " threw: " + DescribeCurrentException());
        }
        if (!clone) {
            return fail(Describe(*component) + " cannot be copied (it has no Clone)");
        }
        // Catches a derived class that inherits its base's Clone: the result would be a base
        // object that has silently lost the derived part.
        if (typeid(*clone) != typeid(*component)) {
            return fail(Describe(*component) + " cannot be copied (its Clone makes a " + clone->TypeName() + ")");
        }
        Component& attached = copy.AttachComponent(std::move(clone));
        map.Add(*component, attached);
        components.emplace_back(component.get(), &attached);
    }
    for (const auto& child : original.m_children) {
        if (child->m_destroyPending) {
            continue;
        }
        if (CopySubtree(*child, &copy, scene, false, map, components, error) == nullptr) {
            return fail(error);
        }
    }
    return &copy;
}

// A delayed destroy leaves the object unmarked, so until it is due it still updates and can be
// found. Asked at time 10 with a delay of 0.5, it is due at 10.5 and goes in the first destroy
// stage that reaches that time.
void Engine::Destroy(GameObject* object, float delaySeconds) {
    if (object == nullptr) {
        return;
    }
    if (delaySeconds > 0.f) {
        m_delayedDestroys.push_back({Ref<GameObject>(object), m_clock.TimeAsDouble() + delaySeconds});
        return;
    }
    // The mark keeps the object from being queued twice. Its children are not marked; the walks
    // skip them along with their parent.
    if (!object->m_destroyPending) {
        object->m_destroyPending = true;
        m_destroyQueue.emplace_back(object);
    }
}

void Engine::Destroy(Component* component) {
    if (component == nullptr || component->m_destroyPending) {
        return;
    }
    component->m_destroyPending = true;
    m_destroyQueue.emplace_back(component);
}

// Moves the whole root that the object belongs to, not just the object, since a scene owns only
// roots. Ownership passes from one list to the other without the object being recreated, so
// handles and pointers to it stay good.
void Engine::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.Root();
    Scene& persistent = m_scenes->PersistentScene();
    if (&root.GetScene() == &persistent) {
        return;
    }
    auto& owners = root.OwningList();
    auto it = std::find_if(owners.begin(), owners.end(), [&root](const auto& p) { return p.get() == &root; });
    std::unique_ptr<GameObject> moved = std::move(*it);
    owners.erase(it);
    persistent.m_roots.push_back(std::move(moved));
    root.SetSceneRecursive(persistent);
    // Made while its scene was being built: it wakes now rather than with that scene.
    RefreshSubtree(root);
}

// ---------------------------------------------------------------- finding

void Engine::VisitObjects(bool includeInactive, const std::function<bool(GameObject&)>& visit) const {
    // Returning true means carry on, also for a subtree that was skipped; false comes only from
    // the visitor and ends the search through all scenes.
    std::function<bool(GameObject&)> walk = [&](GameObject& object) {
        if (object.m_destroyPending) {
            return true;
        }
        if (!includeInactive && (!object.m_activeSelf || object.m_suspended)) {
            return true;
        }
        if (!visit(object)) {
            return false;
        }
        for (GameObject* child : object.Children()) {
            if (!walk(*child)) {
                return false;
            }
        }
        return true;
    };
    std::vector<Scene*> scenes = m_scenes->LoadedScenes();
    scenes.push_back(&m_scenes->PersistentScene());
    for (Scene* scene : scenes) {
        if (scene->m_building && !includeInactive) {
            continue;
        }
        for (GameObject* root : scene->RootObjects()) {
            if (!walk(*root)) {
                return;
            }
        }
    }
}

GameObject* Engine::Find(std::string_view name) const {
    GameObject* found = nullptr;
    VisitObjects(false, [&](GameObject& object) {
        if (object.Name() == name) {
            found = &object;
        }
        return found == nullptr;
    });
    return found;
}

// Splits off the first segment to pick a root and resolves the rest below it. For "/A/B/C" the
// leading slash goes, the root must be named A, and B and C are then sought among direct children.
// An empty path or a lone slash gives null.
GameObject* Engine::FindPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (first.empty()) {
        return nullptr;
    }
    // Every object on the way must be active; among same-named objects the
    // first one through which the whole path resolves wins.
    std::function<GameObject*(GameObject&, std::string_view)> resolve = [&](GameObject& from, std::string_view remaining) -> GameObject* {
        if (remaining.empty()) {
            return &from;
        }
        const std::size_t cut = remaining.find('/');
        const std::string_view segment = remaining.substr(0, cut);
        const std::string_view tail = cut == std::string_view::npos ? std::string_view{} : remaining.substr(cut + 1);
        for (GameObject* child : from.Children()) {
            if (child->Name() == segment && child->ActiveInHierarchy() && !child->m_destroyPending) {
                // A dead end does not end the search: if the first child named B has no C below
                // it, the next child named B is tried.
                if (GameObject* found = resolve(*child, tail)) {
                    return found;
                }
            }
        }
        return nullptr;
    };
    std::vector<Scene*> scenes = m_scenes->LoadedScenes();
    scenes.push_back(&m_scenes->PersistentScene());
    for (Scene* scene : scenes) {
        for (GameObject* root : scene->RootObjects()) {
            if (root->Name() == first && root->ActiveInHierarchy() && !root->m_destroyPending) {
                if (GameObject* found = resolve(*root, rest)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    VisitObjects(false, [&](GameObject& object) {
        if (object.CompareTag(tag)) {
            found = &object;
        }
        // Stops the walk at the first match, which is the first in hierarchy order.
        return found == nullptr;
    });
    return found;
}

// Takes every match in hierarchy order among active objects; the visitor returns true throughout
// so that the walk covers all scenes.
std::vector<GameObject*> Engine::FindObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    VisitObjects(false, [&](GameObject& object) {
        if (object.CompareTag(tag)) {
            found.push_back(&object);
        }
        return true;
    });
    return found;
}

// ---------------------------------------------------------------- extension points, notices

EventToken Engine::AddStageHandler(FrameStage stage, std::function<void()> handler) {
    return m_stageHandlers[static_cast<int>(stage)].Add(std::move(handler));
}

// The caller does not say which stage the token belongs to, so each stage's handlers are tried in
// turn. False means that none of them had it.
bool Engine::RemoveStageHandler(EventToken token) {
    for (Event<>& handlers : m_stageHandlers) {
        if (handlers.Remove(token)) {
            return true;
        }
    }
    return false;
}

// Only records the change; the hooks run in the next Tick. Unlike Post this takes no lock, so call
// it on the thread that runs Tick.
void Engine::NotifyApplicationPause(bool paused) { m_notices.push_back({true, paused}); }

void Engine::NotifyApplicationFocus(bool focused) { m_notices.push_back({false, focused}); }

}  // namespace engine
