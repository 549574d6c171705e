/*
 * Answers how large an object wants to be by asking its components that implement ILayoutElement,
 * one property and axis at a time. The public getters all go through GetProperty, which picks a
 * winner among the elements by priority and then by size. Nothing is cached, so each call scans
 * the components again and sees their current values.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>
#include <limits>

#include "engine/GameObject.h"
#include "engine/ui/LayoutElement.h"

namespace engine {

namespace {

enum class Property { Min, Preferred, Flexible };

float ValueOf(const ILayoutElement& element, Property property, int axis) {
    switch (property) {
        case Property::Min:
            return axis == 0 ? element.MinWidth() : element.MinHeight();
        case Property::Preferred:
            return axis == 0 ? element.PreferredWidth() : element.PreferredHeight();
        case Property::Flexible:
            return axis == 0 ? element.FlexibleWidth() : element.FlexibleHeight();
    }
    // Reached only by a value outside the enum; negative means "no value", so GetProperty would
    // skip it.
    return -1.f;
}

// With values 40 at priority 0, then 20 and 30 at priority 1, the answer is 30: the higher
// priority replaces 40 even though 20 is smaller, and the tie goes to the larger.
float GetProperty(const GameObject& object, Property property, int axis, float fallback) {
    if (!object.HasUiRect()) {
        return fallback;
    }
    float best = fallback;
    int bestPriority = std::numeric_limits<int>::min();
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.ComponentAt(i);
        auto* element = dynamic_cast<ILayoutElement*>(component);
        if (element == nullptr || !component->IsActiveAndEnabled() || component->IsDestroyPending()) {
            continue;
        }
        const float value = ValueOf(*element, property, axis);
        // A negative value is an element's way of saying nothing about this property, so its
        // priority must not count either; a 0 does count and can override a lower priority.
        if (value < 0.f) {
            continue;
        }
        const int priority = element->LayoutPriority();
        if (priority > bestPriority) {
            best = value;
            bestPriority = priority;
        } else if (priority == bestPriority && value > best) {
            best = value;
        }
    }
    return best;
}

}  // namespace

float LayoutUtility::GetMinSize(const GameObject& object, int axis) { return GetProperty(object, Property::Min, axis, 0.f); }

// Min and preferred may come from different elements, so a min of 50 beside a preferred of 30
// answers 50.
float LayoutUtility::GetPreferredSize(const GameObject& object, int axis) {
    return std::max(GetMinSize(object, axis), GetProperty(object, Property::Preferred, axis, 0.f));
}

float LayoutUtility::GetFlexibleSize(const GameObject& object, int axis) { return GetProperty(object, Property::Flexible, axis, 0.f); }

bool LayoutUtility::TakesPartInLayout(const GameObject& object) {
    if (!object.ActiveInHierarchy() || !object.HasUiRect() || object.IsDestroyPending()) {
        return false;
    }
    for (LayoutElement* element : object.GetComponents<LayoutElement>()) {
        // Enabled() is enough here because the object was already found active; a disabled
        // LayoutElement cannot take its object out of the layout.
        if (element->Enabled() && element->IgnoreLayout()) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
