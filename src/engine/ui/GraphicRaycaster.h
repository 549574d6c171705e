#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Vector.h"
#include "engine/ui/DrawOrder.h"

namespace engine {

class GraphicRaycaster;

// One object under a screen point.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<GraphicRaycaster> module;
    Vector3 worldPosition;
    Vector2 screenPosition;
    bool overlay = true;      // on a screen-space overlay canvas
    float cameraDepth = 0.f;  // depth of the canvas's camera
    int sortingOrder = 0;
    int hierarchyIndex = 0;   // draw order: later is on top

    DrawOrder Order() const { return {overlay, cameraDepth, sortingOrder, hierarchyIndex}; }
};

// Makes the graphics of the canvas on its object (and of nested canvases
// without a raycaster of their own) hittable. A graphic is hit when it is
// active and enabled, a ray target, contains the point in its rectangle, and
// no mask above it clips the point away.
class GraphicRaycaster : public Component {
public:
    // Appends the hits at a screen point, unsorted (hierarchyIndex left 0).
    void Raycast(Vector2 screenPosition, std::vector<RaycastResult>& results) const;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<GraphicRaycaster>(*this); }
};

}  // namespace engine
