/*
 * Computes the axis-aligned world box of a sprite from its four transformed corners.
 */
#include "engine/effects/SpriteRenderer.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

Rect SpriteRenderer::SpriteBounds(const GameObject& object, const Sprite* sprite) {
    if (sprite == nullptr) {
        const Vector3 position = object.Position();
        return {position.x, position.y, 0.f, 0.f};
    }
    // Half extents in world units: a 200 x 100 pixel sprite gives (1, 0.5).
    const Vector2 half = sprite->TextureRect().Size() / k_pixelsPerUnit * 0.5f;
    const Vector3 corners[4] = {{-half.x, -half.y, 0.f}, {half.x, -half.y, 0.f}, {-half.x, half.y, 0.f}, {half.x, half.y, 0.f}};
    // Seeded from a real corner, since starting at zero would stretch the box to the world origin.
    Vector2 min = object.TransformPoint(corners[0]).XY();
    Vector2 max = min;
    for (const Vector3& corner : corners) {
        const Vector2 point = object.TransformPoint(corner).XY();
        min = {std::min(min.x, point.x), std::min(min.y, point.y)};
        max = {std::max(max.x, point.x), std::max(max.y, point.y)};
    }
    return Rect::FromMinMax(min, max);
}

}  // namespace engine
