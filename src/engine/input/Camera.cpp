/*
 * Finds the main camera and converts points between screen, viewport and world space. Viewport
 * space is the middle step: the screen-world conversions chain through it, so the projection maths
 * lives in just two methods that undo each other.
 */
#include "engine/input/Camera.h"

#include "engine/Engine.h"
#include "engine/input/Screen.h"

namespace engine {

Camera* Camera::Main(Engine& engine) {
    Camera* found = nullptr;
    engine.VisitObjects(false, [&found](GameObject& object) {
        if (object.CompareTag(k_mainCameraTag)) {
            for (Camera* camera : object.GetComponents<Camera>()) {
                if (camera->IsActiveAndEnabled()) {
                    found = camera;
                    // Returning false ends the visit at the first match.
                    return false;
                }
            }
        }
        return true;
    });
    return found;
}

// Zero, negative and not-a-number aspects all fall back to the screen's.
float Camera::Aspect() const { return m_aspect > 0.f ? m_aspect : Screen::Of(GetEngine()).Aspect(); }

Vector2 Camera::PixelSize() const {
    const Screen& screen = Screen::Of(GetEngine());
    return {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const float halfHeight = m_orthographicSize;
    const float halfWidth = m_orthographicSize * Aspect();
    // Maps 0..1 to -1..1, then scales by the half extents: with size 5 and aspect 2, viewport (1,
    // 0.5) becomes local (10, 0).
    const Vector3 local{(viewport.x * 2.f - 1.f) * halfWidth, (viewport.y * 2.f - 1.f) * halfHeight, viewport.z};
    const GameObject& object = GetGameObject();
    return object.Position() + object.Rotation().Rotate(local);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const GameObject& object = GetGameObject();
    // Undoes ViewportToWorldPoint in reverse order: position first, then rotation. The object's
    // scale plays no part in either direction.
    const Vector3 local = object.Rotation().Inverse().Rotate(world - object.Position());
    const float halfHeight = m_orthographicSize;
    const float halfWidth = m_orthographicSize * Aspect();
    // Local x 10 with half width 10 gives 1, the right edge. A zero extent yields the centre, 0.5,
    // instead of dividing by zero.
    const float vx = halfWidth != 0.f ? (local.x / halfWidth + 1.f) * 0.5f : 0.5f;
    const float vy = halfHeight != 0.f ? (local.y / halfHeight + 1.f) * 0.5f : 0.5f;
    return {vx, vy, local.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const Vector2 size = PixelSize();
    return {screen.x / size.x, screen.y / size.y, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    const Vector2 size = PixelSize();
    return {viewport.x * size.x, viewport.y * size.y, viewport.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

}  // namespace engine
