/*
 * Keeps the scene tree and the transforms of its nodes. Each node is owned by one list, its
 * parent's children or its scene's roots, and parent pointers only look back up. Active state,
 * pending destruction and world transforms are not cached but worked out by walking or recursing
 * towards the root on each call. A node with a UI rectangle derives its local x and y from anchors
 * instead of the stored position. Changes of parent or active flag end with a call to the engine,
 * which brings the components of the subtree in line.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "engine/Engine.h"
#include "logging/Logger.h"

namespace engine {

namespace {

// A zero parent scale cannot be divided out, so that axis keeps its present value.
float DivideOrKeep(float numerator, float denominator, float fallback) { return denominator != 0.f ? numerator / denominator : fallback; }

// The one stored copy of a tag; set nodes never move, so the address stays valid for
// the rest of the process. Engines of several threads may tag objects at once.
const std::string& InternTag(std::string tag) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> tags;
    const std::scoped_lock lock(mutex);
    // Inserting a tag that is already stored returns the existing node, so equal tags share one
    // address.
    return *tags.insert(std::move(tag)).first;
}

const std::string& UntaggedTag() {
    // Holding the reference here spares each new object the lock and the lookup.
    static const std::string& untagged = InternTag("Untagged");
    return untagged;
}

}  // namespace

GameObject::GameObject(Engine& engine, Scene& scene, std::string name)
    : m_engine(&engine), m_scene(&scene), m_name(std::move(name)), m_tag(&UntaggedTag()) {}

void GameObject::SetTag(std::string tag) { m_tag = &InternTag(std::move(tag)); }

GameObject::~GameObject() {
    // Only reached through the engine's free, after every hook has run.
    m_children.clear();
    // Children go first, so this object's components still exist while the subtree below is freed.
    m_components.clear();
}

// One inactive or suspended ancestor is enough to make the object inactive. While its scene is
// being built, every object in it counts as inactive whatever its own flags say.
bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* object = this; object != nullptr; object = object->m_parent) {
        if (!object->m_activeSelf || object->m_suspended) {
            return false;
        }
    }
    return !m_scene->m_building;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) {
        return;
    }
    // Written before the refresh, which compares the components with the object's new state.
    m_activeSelf = active;
    m_engine->RefreshSubtree(*this);
}

// The mark is set on individual objects, so descendants learn of it by looking up the parent
// chain.
bool GameObject::IsDestroyPending() const {
    for (const GameObject* object = this; object != nullptr; object = object->m_parent) {
        if (object->m_destroyPending) {
            return true;
        }
    }
    return false;
}

bool GameObject::IsTearingDown() const {
    for (const GameObject* object = this; object != nullptr; object = object->m_parent) {
        if (object->m_tearingDown) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- hierarchy

GameObject& GameObject::Root() {
    GameObject* object = this;
    while (object->m_parent != nullptr) {
        object = object->m_parent;
    }
    return *object;
}

// The list that holds the owning pointer to this object; moving or reordering the object means
// editing this list.
std::vector<std::unique_ptr<GameObject>>& GameObject::OwningList() { return m_parent != nullptr ? m_parent->m_children : m_scene->m_roots; }

std::size_t GameObject::SiblingCount() const { return m_parent != nullptr ? m_parent->m_children.size() : m_scene->m_roots.size(); }

// A null parent makes the object a root of the scene it is already in. Without worldPositionStays
// the local values are left as they are, so the object moves along with its new parent. A refused
// move logs an error and changes nothing.
bool GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == m_parent) {
        return true;
    }
    // IsChildOf also answers true for the object itself, so this covers both cases. A cycle would
    // make every walk up the parents endless.
    if (parent != nullptr && parent->IsChildOf(*this)) {
        logging::Logger::Instance().Error("SetParent: '" + Path() + "' cannot move under itself or its descendant '" + parent->Path() + "'");
        return false;
    }
    if (parent != nullptr && parent->m_engine != m_engine) {
        logging::Logger::Instance().Error("SetParent: '" + Path() + "' and '" + parent->Path() + "' belong to different engines");
        return false;
    }
    // These are computed through m_parent, so they must be read before the object is relinked.
    const Vector3 worldPosition = Position();
    const Quaternion oldParentRotation = m_parent != nullptr ? m_parent->Rotation() : Quaternion::Identity();
    const Vector3 oldParentScale = m_parent != nullptr ? m_parent->LossyScale() : Vector3::One();

    auto& from = OwningList();
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    // Ownership is taken out first; erasing the emptied slot then frees nothing.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);

    Scene& targetScene = parent != nullptr ? parent->GetScene() : *m_scene;
    m_parent = parent;
    (parent != nullptr ? parent->m_children : targetScene.m_roots).push_back(std::move(self));
    if (&targetScene != m_scene) {
        SetSceneRecursive(targetScene);
    }

    if (worldPositionStays) {
        const Quaternion newParentRotation = m_parent != nullptr ? m_parent->Rotation() : Quaternion::Identity();
        const Vector3 newParentScale = m_parent != nullptr ? m_parent->LossyScale() : Vector3::One();
        // Between equally turned and scaled parents the local values already
        // give the same world result; keeping them avoids rounding noise.
        if (!(newParentRotation == oldParentRotation)) {
            // World rotation is parent times local, so the new local one is the inverse of the new
            // parent times the world rotation. About a single axis: old parent 30 degrees, local
            // 10, new parent 90 gives a local turn of -50.
            const Quaternion world = oldParentRotation * LocalRotation();
            m_localEulerAngles = (newParentRotation.Inverse() * world).ToEuler();
        }
        if (!(newParentScale == oldParentScale)) {
            // Per axis, old parent scale 2 and local scale 3 make 6; under a new parent of scale 4
            // the local scale becomes 1.5.
            const Vector3 lossy = Vector3::Scale(oldParentScale, m_localScale);
            m_localScale = {DivideOrKeep(lossy.x, newParentScale.x, m_localScale.x), DivideOrKeep(lossy.y, newParentScale.y, m_localScale.y),
                            DivideOrKeep(lossy.z, newParentScale.z, m_localScale.z)};
        }
        // Needed even when rotation and scale match, since the two parents may stand in different
        // places.
        SetPosition(worldPosition);
    }
    // Comes last because it can run component hooks, which should see the finished links, scene
    // and transform.
    m_engine->RefreshSubtree(*this);
    return true;
}

void GameObject::SetSceneRecursive(Scene& scene) {
    m_scene = &scene;
    for (const auto& child : m_children) {
        child->SetSceneRecursive(scene);
    }
}

GameObject* GameObject::Child(std::size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }

// A snapshot of non-owning pointers: later changes to the hierarchy do not disturb a loop over it,
// but a freed child leaves its pointer dangling.
std::vector<GameObject*> GameObject::Children() const {
    std::vector<GameObject*> result;
    result.reserve(m_children.size());
    for (const auto& child : m_children) {
        result.push_back(child.get());
    }
    return result;
}

int GameObject::SiblingIndex() const {
    const auto& list = m_parent != nullptr ? m_parent->m_children : m_scene->m_roots;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = OwningList();
    const int count = static_cast<int>(list.size());
    // Out-of-range indexes go to the nearest end; the list holds at least this object, so the
    // upper bound is not negative.
    const int target = std::clamp(index, 0, count - 1);
    const int current = SiblingIndex();
    if (current < 0 || current == target) {
        return;
    }
    auto from = list.begin() + current;
    auto to = list.begin() + target;
    // Rotating shifts the objects in between by one and keeps their order. In A B C D, moving A to
    // index 2 gives B C A D; moving D to index 1 gives A D B C.
    if (current < target) {
        std::rotate(from, from + 1, to + 1);
    } else {
        std::rotate(to, from, from + 1);
    }
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* object = this; object != nullptr; object = object->m_parent) {
        if (object == &ancestor) {
            return true;
        }
    }
    return false;
}

// Matches one path segment per level and tries the next sibling of the same name when the rest is
// not found below the first. Inactive children are found too. An empty segment matches nothing, so
// "A/" answers null.
GameObject* GameObject::FindChild(std::string_view path) const {
    if (path.empty()) {
        return nullptr;
    }
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& child : m_children) {
        if (child->m_name != segment || child->m_destroyPending) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return child.get();
        }
        if (GameObject* found = child->FindChild(rest)) {
            return found;
        }
    }
    return nullptr;
}

GameObject& GameObject::CreateChild(std::string name) { return m_engine->CreateObject(std::move(name), this); }

// Not necessarily unique: siblings of the same name have the same path.
std::string GameObject::Path() const { return m_parent != nullptr ? m_parent->Path() + "/" + m_name : m_name; }

// ---------------------------------------------------------------- transform

Vector2 GameObject::AnchorReference() const {
    Vector2 parentMin;
    Vector2 parentSize;
    if (m_parent != nullptr && m_parent->m_rect) {
        const Rect parentRect = m_parent->LocalUiRect();
        parentMin = parentRect.Min();
        parentSize = parentRect.Size();
    }
    const RectTransform& rect = *m_rect;
    // The pivot picks the point between the two anchors. With a parent rectangle of 200 x 100
    // centred on its pivot and both anchors at (1, 0.5), the reference is (-100, -50) + (200, 50)
    // = (100, 0).
    const Vector2 anchor = rect.anchorMin + Vector2::Scale(rect.anchorMax - rect.anchorMin, rect.pivot);
    return parentMin + Vector2::Scale(parentSize, anchor);
}

Vector3 GameObject::LocalPosition() const {
    // With a rectangle only z comes from m_localPosition; its x and y are not read.
    if (m_rect) {
        return Vector3(AnchorReference() + m_rect->anchoredPosition, m_localPosition.z);
    }
    return m_localPosition;
}

void GameObject::SetLocalPosition(Vector3 position) {
    if (m_rect) {
        // The reverse of LocalPosition: for a reference of (100, 0), a local position of (90, 0)
        // is stored as (-10, 0).
        m_rect->anchoredPosition = position.XY() - AnchorReference();
        m_localPosition.z = position.z;
    } else {
        m_localPosition = position;
    }
}

Matrix4x4 GameObject::LocalToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(LocalPosition(), LocalRotation(), m_localScale);
    // The parent's matrix stands on the left, so a point goes through the local transform first.
    // Every call recomputes the chain up to the root.
    return m_parent != nullptr ? m_parent->LocalToWorldMatrix() * local : local;
}

Vector3 GameObject::Position() const { return m_parent != nullptr ? m_parent->TransformPoint(LocalPosition()) : LocalPosition(); }

void GameObject::SetPosition(Vector3 position) {
    if (m_parent == nullptr) {
        SetLocalPosition(position);
        return;
    }
    Matrix4x4 inverse;
    if (m_parent->LocalToWorldMatrix().TryInverse(inverse)) {
        SetLocalPosition(inverse.MultiplyPoint(position));
    }
    // Under a zero-scaled parent every local position lands on one point: keep the current one.
}

Quaternion GameObject::Rotation() const { return m_parent != nullptr ? m_parent->Rotation() * LocalRotation() : LocalRotation(); }

void GameObject::SetEulerAngles(Vector3 degrees) {
    if (m_parent == nullptr) {
        m_localEulerAngles = degrees;
        return;
    }
    // Takes the parent's rotation out, so that Rotation, which multiplies it back in, yields the
    // requested angles.
    m_localEulerAngles = (m_parent->Rotation().Inverse() * Quaternion::FromEuler(degrees)).ToEuler();
}

// Multiplies scales axis by axis and leaves rotation out, so below turned, unevenly scaled parents
// it can differ from what the matrix does.
Vector3 GameObject::LossyScale() const {
    return m_parent != nullptr ? Vector3::Scale(m_parent->LossyScale(), m_localScale) : m_localScale;
}

Vector3 GameObject::TransformPoint(Vector3 localPoint) const { return LocalToWorldMatrix().MultiplyPoint(localPoint); }

Vector3 GameObject::InverseTransformPoint(Vector3 worldPoint) const {
    Matrix4x4 inverse;
    // A matrix without an inverse, as with a zero scale, gives the zero vector, which callers
    // cannot tell from a real result.
    return LocalToWorldMatrix().TryInverse(inverse) ? inverse.MultiplyPoint(worldPoint) : Vector3{};
}

// ---------------------------------------------------------------- UI rectangle

RectTransform& GameObject::UiRect() {
    if (!m_rect) {
        // Once the rectangle exists, x and y are read from its anchors. Storing the old position
        // again converts it into an anchored one, so the object stays where it was.
        const Vector3 keep = m_localPosition;
        m_rect.emplace();
        SetLocalPosition(keep);
    }
    return *m_rect;
}

static Vector2 ParentRectSize(const GameObject* parent) { return parent != nullptr && parent->HasUiRect() ? parent->UiRectSize() : Vector2{}; }

Vector2 GameObject::UiRectSize() const {
    if (!m_rect) {
        return {};
    }
    // The anchors' share of the parent plus sizeDelta: a parent 200 wide, anchors from 0 to 1 and
    // a delta of -20 give 180. Where both anchors coincide, the size is sizeDelta alone.
    return Vector2::Scale(ParentRectSize(m_parent), m_rect->anchorMax - m_rect->anchorMin) + m_rect->sizeDelta;
}

void GameObject::SetUiRectSize(Vector2 size) {
    RectTransform& rect = UiRect();
    // Solves the sum in UiRectSize for sizeDelta, leaving the anchors untouched. Calling this on
    // an object without a rectangle gives it one.
    rect.sizeDelta = size - Vector2::Scale(ParentRectSize(m_parent), rect.anchorMax - rect.anchorMin);
}

Rect GameObject::LocalUiRect() const {
    const Vector2 size = UiRectSize();
    const Vector2 pivot = m_rect ? m_rect->pivot : Vector2{0.5f, 0.5f};
    // The pivot lies at the local origin: 200 x 100 with pivot (0.5, 0.5) starts at (-100, -50).
    // Without a rectangle the size is zero.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect GameObject::WorldUiRect() const {
    const Rect local = LocalUiRect();
    const Matrix4x4 matrix = LocalToWorldMatrix();
    const Vector2 corners[4] = {local.Min(), {local.x + local.width, local.y}, local.Max(), {local.x, local.y + local.height}};
    // Seeded from a real corner, as starting at zero would stretch the box to the world origin.
    // For a turned rectangle the result is the enclosing upright box: a 2 x 2 square turned by 45
    // degrees gives about 2.83 x 2.83.
    Vector2 min = matrix.MultiplyPoint(Vector3(corners[0])).XY();
    Vector2 max = min;
    for (const Vector2& corner : corners) {
        const Vector2 p = matrix.MultiplyPoint(Vector3(corner)).XY();
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    return Rect::FromMinMax(min, max);
}

// ---------------------------------------------------------------- components

Component& GameObject::AttachComponent(std::unique_ptr<Component> component) {
    // Taken before the move empties the pointer. It stays valid when the vector grows, since only
    // the owning pointers are moved.
    Component& result = *component;
    m_components.push_back(std::move(component));
    // The component is already in the list here, so code the engine runs on attaching can find it
    // on the object.
    m_engine->AttachComponent(*this, result);
    return result;
}

Component* GameObject::ComponentAt(std::size_t index) const { return index < m_components.size() ? m_components[index].get() : nullptr; }

}  // namespace engine
