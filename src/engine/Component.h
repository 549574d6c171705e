#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineObject.h"
#include "engine/Routine.h"

namespace engine {

class CloneMap;
class Engine;
class GameObject;

// Base of every behaviour hung on a scene object (`GameObject::AddComponent`).
//
// Hooks, all run by the engine from the frame loop or from the call that
// causes them (adding, activating, enabling), never concurrently:
// - Awake: once, when the component first sits on an object that is active in
//   the hierarchy (at once when added to one). Runs even if the component is
//   disabled.
// - OnEnable / OnDisable: whenever the component becomes (or stops being)
//   enabled on an object active in the hierarchy. Disabling stops the
//   component's routines.
// - Start: once, before the component's first FixedUpdate or Update, at the
//   start of the frame after the one it was enabled in (or of the next frame
//   when it was enabled outside a frame). A component made during an update
//   pass is therefore never updated in that same pass.
// - FixedUpdate (per fixed step), Update, LateUpdate (after tweens): every
//   frame while enabled, started and not being destroyed.
// - OnDestroy: when the component or its object is destroyed, after OnDisable,
//   if Awake ran. Destroys are deferred to the end of the frame.
// - OnApplicationPause / OnApplicationFocus: on enabled components, at the
//   start of the frame after the platform reported the change.
// The constructor runs before the component has an object: do set-up that
// needs the scene in Awake.
class Component : public EngineObject {
public:
    ~Component() override;

    // The object this component hangs on; valid for the component's whole life.
    GameObject& GetGameObject() const { return *m_gameObject; }
    Engine& GetEngine() const;
    const std::string& Name() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and OnEnable has run.
    bool IsActiveAndEnabled() const { return m_enabledState; }
    // Destroy was asked for this component or its object; it goes at the end of the frame.
    bool IsDestroyPending() const;
    // Readable type name for logs, e.g. "shell::TopBarManager".
    virtual std::string TypeName() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Starts a routine owned by this component and runs it at once up to its
    // first wait. Refused (logged, empty handle) when the component is not
    // enabled on an active object or is being destroyed. The name, if given,
    // lets StopCoroutine(name) find it.
    RoutineHandle StartCoroutine(Routine routine, std::string name = {});
    void StopCoroutine(const RoutineHandle& routine);
    // Stops every routine of this component started under that name.
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

    // Timers on scaled game time, owned by this component and cancelled with
    // it. They keep running while the component is disabled. A repeating timer
    // needs a positive period. Starting a name twice makes two schedules.
    void Invoke(std::string name, float delaySeconds, std::function<void()> action);
    void InvokeRepeating(std::string name, float delaySeconds, float periodSeconds, std::function<void()> action);
    // Cancels every schedule under that name.
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // Copying a live object copies each of its components through Clone. The
    // default answers null: "this component cannot be copied", and the copy
    // fails with a log naming the type. A copyable component usually answers
    // `std::make_unique<T>(*this)` and fixes its references into its own
    // subtree in RemapReferences, which runs once every copy exists.
    virtual std::unique_ptr<Component> Clone() const;
    virtual void RemapReferences(const CloneMap& map);

protected:
    Component() = default;
    // Copies the enabled flag; the copy has its own identity, no object yet,
    // and none of the original's routines or timers.
    Component(const Component& other);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }

private:
    friend class Engine;
    friend class GameObject;

    // Once, as the component is put on its object and before any hook: for an engine
    // type that keeps an index of its live instances.
    virtual void Attached() {}

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enabledState = false;   // OnEnable delivered, OnDisable not yet
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyPending = false;
    bool m_tearingDown = false;    // OnDisable for the destroy is under way
    bool m_destroyHooked = false;  // OnDestroy delivered (or skipped for a never-awoken one)
};

}  // namespace engine

// The template members above need GameObject; keep both usable from either header.
#include "engine/GameObject.h"
