#pragma once

#include "engine/Vector.h"

namespace engine {

// The UI rectangle of a scene object, as plain data for layout passes and hit
// tests. Units are canvas units; y grows upward.
//
// The rectangle's size is the parent rectangle's size times (anchorMax -
// anchorMin) plus sizeDelta, so with equal anchors sizeDelta is the size. The
// pivot (0..1 inside the rectangle) sits at anchoredPosition from the anchor
// reference point, the point of the parent rectangle at anchorMin + (anchorMax
// - anchorMin) * pivot. An object with a rectangle takes its local x and y from
// here, so it follows its parent's rectangle when that is resized.
struct RectTransform {
    Vector2 anchoredPosition;
    Vector2 sizeDelta;
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};

    bool operator==(const RectTransform&) const = default;
};

}  // namespace engine
