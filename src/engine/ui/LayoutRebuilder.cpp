#include "engine/ui/LayoutRebuilder.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine {

namespace {

template <class T>
std::vector<T*> EnabledOf(const GameObject& object) {
    std::vector<T*> result;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.ComponentAt(i);
        if (component->IsActiveAndEnabled() && !component->IsDestroyPending()) {
            if (auto* typed = dynamic_cast<T*>(component)) {
                result.push_back(typed);
            }
        }
    }
    return result;
}

void Calculate(GameObject& object, bool horizontal) {
    if (!object.ActiveInHierarchy() || !object.HasUiRect()) {
        return;
    }
    for (GameObject* child : object.Children()) {
        Calculate(*child, horizontal);
    }
    for (ILayoutElement* element : EnabledOf<ILayoutElement>(object)) {
        if (horizontal) {
            element->CalculateLayoutInputHorizontal();
        } else {
            element->CalculateLayoutInputVertical();
        }
    }
}

void Control(GameObject& object, bool horizontal, bool force) {
    if (!object.ActiveInHierarchy() || !object.HasUiRect()) {
        return;
    }
    const std::vector<ILayoutController*> controllers = EnabledOf<ILayoutController>(object);
    for (int pass = 0; pass < 2; ++pass) {
        const bool selfControllers = pass == 0;
        for (ILayoutController* controller : controllers) {
            if (controller->IsSelfController() == selfControllers) {
                if (horizontal) {
                    controller->SetLayoutHorizontal(force);
                } else {
                    controller->SetLayoutVertical(force);
                }
            }
        }
    }
    for (GameObject* child : object.Children()) {
        Control(*child, horizontal, force);
    }
}

}  // namespace

void LayoutRebuilder::Rebuild(GameObject& root, bool force) {
    Calculate(root, true);
    Control(root, true, force);
    Calculate(root, false);
    Control(root, false, force);
}

}  // namespace engine
