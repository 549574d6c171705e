#pragma once

namespace engine {

class GameObject;

// The sizes an object asks of the layout pass, from its enabled layout
// elements (see ILayoutElement): the highest priority with a value wins, and
// within one priority the largest. Min and preferred default to 0, flexible
// to 0; preferred is never below min. Axis 0 is horizontal, 1 vertical.
class LayoutUtility {
public:
    static float GetMinSize(const GameObject& object, int axis);
    static float GetPreferredSize(const GameObject& object, int axis);
    static float GetFlexibleSize(const GameObject& object, int axis);
    static float GetMinWidth(const GameObject& object) { return GetMinSize(object, 0); }
    static float GetPreferredWidth(const GameObject& object) { return GetPreferredSize(object, 0); }
    static float GetMinHeight(const GameObject& object) { return GetMinSize(object, 1); }
    static float GetPreferredHeight(const GameObject& object) { return GetPreferredSize(object, 1); }

    // Whether a layout group places this object: active, with a rectangle,
    // and not marked to ignore layout.
    static bool TakesPartInLayout(const GameObject& object);
};

}  // namespace engine
