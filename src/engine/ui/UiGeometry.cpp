/*
 * Converts points between screen pixels and an object's own space, with world space as the step
 * between. The canvas handles screen to world and back, the object's transform the rest; without
 * an enabled canvas there is no result.
 */
#include "engine/ui/UiGeometry.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// Starts at the object itself and climbs, so the nearest enabled canvas wins; a disabled one is
// passed over and the search goes on above it.
const Canvas* CanvasOf(const GameObject& object) {
    for (const GameObject* o = &object; o != nullptr; o = o->Parent()) {
        for (Canvas* canvas : o->GetComponents<Canvas>()) {
            if (canvas->Enabled()) {
                return canvas;
            }
        }
    }
    return nullptr;
}

}  // namespace

std::optional<Vector2> UiGeometry::ScreenToLocalPoint(const GameObject& object, Vector2 screen) {
    const Canvas* canvas = CanvasOf(object);
    if (canvas == nullptr) {
        return std::nullopt;
    }
    Matrix4x4 inverse;
    // A transform scaled to zero on an axis has no inverse.
    if (!object.LocalToWorldMatrix().TryInverse(inverse)) {
        return std::nullopt;
    }
    return inverse.MultiplyPoint(canvas->ScreenToWorldPoint(screen)).XY();
}

std::optional<Vector2> UiGeometry::LocalToScreenPoint(const GameObject& object, Vector2 local) {
    const Canvas* canvas = CanvasOf(object);
    if (canvas == nullptr) {
        return std::nullopt;
    }
    return canvas->WorldToScreenPoint(object.TransformPoint(Vector3(local)));
}

std::optional<Vector2> UiGeometry::ScreenCenter(const GameObject& object) {
    return LocalToScreenPoint(object, object.LocalUiRect().Center());
}

}  // namespace engine
