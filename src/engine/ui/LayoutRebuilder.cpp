#include "engine/ui/LayoutRebuilder.h"

#include <cstddef>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine {

namespace {

// A pass takes each object's children and components as they are before its hooks run (a
// hook may add or remove either). These lists are kept on one stack per thread, each level
// pushing its own and dropping them when done, so that a pass over a screen of thousands of
// objects, run every frame, allocates nothing after the first.
template <class T>
std::vector<T*>& Stack() {
    thread_local std::vector<T*> stack;
    return stack;
}

// Pushes the object's children and answers where they start.
std::size_t PushChildren(const GameObject& object) {
    std::vector<GameObject*>& stack = Stack<GameObject>();
    const std::size_t begin = stack.size();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) stack.push_back(object.Child(i));
    return begin;
}

// The component as a T, or null when it is none. The pass asks this of every component of
// a screen for both interfaces every frame, and a cross cast searches the class hierarchy
// each time; but where the T lies within an object depends only on the object's own class.
// So the first cast of each class is kept (per thread) as that offset, or as "not a T".
template <class T>
T* As(Component* component) {
    thread_local std::unordered_map<const std::type_info*, std::optional<std::ptrdiff_t>> offsets;
    const std::type_info* type = &typeid(*component);
    auto found = offsets.find(type);
    if (found == offsets.end()) {
        T* typed = dynamic_cast<T*>(component);
        std::optional<std::ptrdiff_t> offset;
        if (typed != nullptr) offset = reinterpret_cast<char*>(typed) - reinterpret_cast<char*>(component);
        found = offsets.emplace(type, offset).first;
    }
    if (!found->second) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + *found->second);
}

// Pushes the object's enabled components of type T and answers where they start.
template <class T>
std::size_t PushEnabled(const GameObject& object) {
    std::vector<T*>& stack = Stack<T>();
    const std::size_t begin = stack.size();
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.ComponentAt(i);
        if (component->IsActiveAndEnabled() && !component->IsDestroyPending()) {
            if (T* typed = As<T>(component)) {
                stack.push_back(typed);
            }
        }
    }
    return begin;
}

void Calculate(GameObject& object, bool horizontal) {
    if (!object.ActiveInHierarchy() || !object.HasUiRect()) {
        return;
    }
    std::vector<GameObject*>& children = Stack<GameObject>();
    const std::size_t firstChild = PushChildren(object);
    const std::size_t endChildren = children.size();
    for (std::size_t i = firstChild; i < endChildren; ++i) {
        Calculate(*children[i], horizontal);
    }
    children.resize(firstChild);
    std::vector<ILayoutElement*>& elements = Stack<ILayoutElement>();
    const std::size_t firstElement = PushEnabled<ILayoutElement>(object);
    const std::size_t endElements = elements.size();
    for (std::size_t i = firstElement; i < endElements; ++i) {
        if (horizontal) {
            elements[i]->CalculateLayoutInputHorizontal();
        } else {
            elements[i]->CalculateLayoutInputVertical();
        }
    }
    elements.resize(firstElement);
}

void Control(GameObject& object, bool horizontal, bool force) {
    if (!object.ActiveInHierarchy() || !object.HasUiRect()) {
        return;
    }
    std::vector<ILayoutController*>& controllers = Stack<ILayoutController>();
    const std::size_t firstController = PushEnabled<ILayoutController>(object);
    const std::size_t endControllers = controllers.size();
    for (int pass = 0; pass < 2; ++pass) {
        const bool selfControllers = pass == 0;
        for (std::size_t i = firstController; i < endControllers; ++i) {
            ILayoutController* controller = controllers[i];
            if (controller->IsSelfController() == selfControllers) {
                if (horizontal) {
                    controller->SetLayoutHorizontal(force);
                } else {
                    controller->SetLayoutVertical(force);
                }
            }
        }
    }
    controllers.resize(firstController);
    std::vector<GameObject*>& children = Stack<GameObject>();
    const std::size_t firstChild = PushChildren(object);
    const std::size_t endChildren = children.size();
    for (std::size_t i = firstChild; i < endChildren; ++i) {
        Control(*children[i], horizontal, force);
    }
    children.resize(firstChild);
}

}  // namespace

void LayoutRebuilder::Rebuild(GameObject& root, bool force) {
    Calculate(root, true);
    Control(root, true, force);
    Calculate(root, false);
    Control(root, false, force);
}

}  // namespace engine
