#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/EngineObject.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Rect.h"
#include "engine/RectTransform.h"
#include "engine/Vector.h"

namespace engine {

class Engine;
class Scene;

// A scene object: a name, an active flag, ordered children, a transform, an
// optional UI rectangle and components. Made by `Engine::CreateObject`,
// `GameObject::CreateChild`, `Engine::Instantiate` or a scene builder, owned by
// its parent (or its scene) and freed by the engine only: hold a `Ref` to keep
// one across frames.
class GameObject final : public EngineObject {
public:
    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    Engine& GetEngine() const { return *m_engine; }
    Scene& GetScene() const { return *m_scene; }

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return *m_tag; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return *m_tag == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    bool ActiveSelf() const { return m_activeSelf; }
    // Active itself and every ancestor too (and not still being built).
    bool ActiveInHierarchy() const;
    // Runs OnEnable / OnDisable (and Awake on first activation) at once for
    // every component that this changes, parents before children.
    void SetActive(bool active);
    // Destroy was asked for this object or an ancestor.
    bool IsDestroyPending() const;

    // --- hierarchy ---
    GameObject* Parent() const { return m_parent; }
    GameObject& Root();
    // Moves this object under `parent` (null: to the root of its scene), as the
    // last child. With worldPositionStays the world position, rotation and
    // scale are kept, otherwise the local ones. Refused (false, logged) when
    // `parent` is this object or one of its descendants.
    bool SetParent(GameObject* parent, bool worldPositionStays = true);
    std::size_t ChildCount() const { return m_children.size(); }
    GameObject* Child(std::size_t index) const;
    // A snapshot: safe to keep iterating while the hierarchy changes.
    std::vector<GameObject*> Children() const;
    int SiblingIndex() const;
    // Clamped into range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingCount()) - 1); }
    // True for the object itself and for its descendants.
    bool IsChildOf(const GameObject& ancestor) const;
    // The descendant at a path relative to this object, "A" or "A/B/C", whether
    // active or not; null when there is none.
    GameObject* FindChild(std::string_view path) const;
    // A new last child (in the same scene), active, with a default transform.
    GameObject& CreateChild(std::string name);
    // "Root/Parent/Name", for logs.
    std::string Path() const;

    // --- transform (degrees for angles) ---
    Vector3 LocalPosition() const;
    void SetLocalPosition(Vector3 position);
    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Vector3 LocalEulerAngles() const { return m_localEulerAngles; }
    // Kept as given (720 stays 720), so spinning past a full turn is visible.
    void SetLocalEulerAngles(Vector3 degrees) { m_localEulerAngles = degrees; }
    Quaternion LocalRotation() const { return Quaternion::FromEuler(m_localEulerAngles); }
    Quaternion Rotation() const;
    // World angles in [0, 360).
    Vector3 EulerAngles() const { return Rotation().ToEuler(); }
    void SetEulerAngles(Vector3 degrees);
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 scale) { m_localScale = scale; }
    // Product of the scales up the chain (rotation ignored).
    Vector3 LossyScale() const;
    Matrix4x4 LocalToWorldMatrix() const;
    Vector3 TransformPoint(Vector3 localPoint) const;
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;

    // --- UI rectangle ---
    bool HasUiRect() const { return m_rect.has_value(); }
    // The rectangle; an object without one gets a default one (zero size,
    // centred anchors and pivot) that keeps its current local position.
    RectTransform& UiRect();
    // Size from the anchors and sizeDelta (zero for an object without a rectangle).
    Vector2 UiRectSize() const;
    // Sets sizeDelta so the size becomes `size` under the current anchors.
    void SetUiRectSize(Vector2 size);
    // The rectangle in the object's own space: (-pivot * size, size).
    Rect LocalUiRect() const;
    // Bounds of the rectangle's corners in world space.
    Rect WorldUiRect() const;

    // --- components ---
    // Adds a component built from `args`. Awake and OnEnable run at once when
    // the object is active in the hierarchy; Start waits for the next frame.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // Components being destroyed are skipped by every lookup.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then the descendants depth first in child order.
    // Inactive objects (and below) are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;
    std::size_t ComponentCount() const { return m_components.size(); }
    Component* ComponentAt(std::size_t index) const;

private:
    friend class Engine;
    friend class Scene;
    friend class SceneManager;

    GameObject(Engine& engine, Scene& scene, std::string name);

    bool IsTearingDown() const;
    std::size_t SiblingCount() const;
    std::vector<std::unique_ptr<GameObject>>& OwningList();
    Vector2 AnchorReference() const;
    void SetSceneRecursive(Scene& scene);
    Component& AttachComponent(std::unique_ptr<Component> component);
    template <class T, class Visit>
    bool VisitComponentsInChildren(bool includeInactive, Visit&& visit) const;

    Engine* m_engine;
    Scene* m_scene;
    GameObject* m_parent = nullptr;
    std::string m_name;
    // Tags are few and shared by many objects: each is kept once for the process.
    const std::string* m_tag;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_suspended = false;  // being built by a template or a copy: no hooks yet
    bool m_destroyPending = false;
    bool m_tearingDown = false;
    Vector3 m_localPosition;  // with a UI rectangle only z is used
    Vector3 m_localEulerAngles;
    Vector3 m_localScale{1.f, 1.f, 1.f};
    std::optional<RectTransform> m_rect;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
};

// ---- templates ----

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent: T must derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *component;
    AttachComponent(std::move(component));
    return result;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : m_components) {
        if (!component->m_destroyPending) {
            if (T* typed = dynamic_cast<T*>(component.get())) {
                return typed;
            }
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> result;
    for (const auto& component : m_components) {
        if (!component->m_destroyPending) {
            if (T* typed = dynamic_cast<T*>(component.get())) {
                result.push_back(typed);
            }
        }
    }
    return result;
}

template <class T, class Visit>
bool GameObject::VisitComponentsInChildren(bool includeInactive, Visit&& visit) const {
    if (!includeInactive && !ActiveInHierarchy()) {
        return true;
    }
    for (const auto& component : m_components) {
        if (!component->m_destroyPending) {
            if (T* typed = dynamic_cast<T*>(component.get())) {
                if (!visit(typed)) {
                    return false;
                }
            }
        }
    }
    for (const auto& child : m_children) {
        if (!child->VisitComponentsInChildren<T>(includeInactive, visit)) {
            return false;
        }
    }
    return true;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitComponentsInChildren<T>(includeInactive, [&found](T* component) {
        found = component;
        return false;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> result;
    VisitComponentsInChildren<T>(includeInactive, [&result](T* component) {
        result.push_back(component);
        return true;
    });
    return result;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* object = this; object != nullptr; object = object->m_parent) {
        if (T* found = object->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}

template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentsInChildren<T>(includeInactive);
}

template <class T>
T* Component::GetComponentInParent() const {
    return m_gameObject->GetComponentInParent<T>();
}

}  // namespace engine
