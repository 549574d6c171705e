#pragma once

#include <optional>

#include "engine/Vector.h"

namespace engine {

class GameObject;

// Conversions between screen pixels and UI rectangles, through the canvas the
// object is drawn on.
class UiGeometry {
public:
    // The screen point, in the object's own space (its rectangle's space);
    // none when the object is not under an enabled canvas or its transform
    // cannot be inverted.
    static std::optional<Vector2> ScreenToLocalPoint(const GameObject& object, Vector2 screen);
    // The screen point of a point in the object's own space; none outside a canvas.
    static std::optional<Vector2> LocalToScreenPoint(const GameObject& object, Vector2 local);
    // The centre of the object's rectangle on screen.
    static std::optional<Vector2> ScreenCenter(const GameObject& object);
};

}  // namespace engine
