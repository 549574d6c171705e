#pragma once

namespace engine {

// Where something sits in the frame's stacking: the hit test ranks its hits by
// it and the draw list paints by it, so what is drawn on top is what a touch
// reaches. Overlays lie above camera-drawn things, then the higher camera
// depth, then the higher sorting order, then later in the hierarchy.
struct DrawOrder {
    bool overlay = true;
    float cameraDepth = 0.f;
    int sortingOrder = 0;
    int hierarchyIndex = 0;  // position in the engine's hierarchy walk (Engine::VisitObjects)
};

// True when `a` lies above `b`. A strict weak order, so it can sort.
constexpr bool DrawsAbove(const DrawOrder& a, const DrawOrder& b) {
    if (a.overlay != b.overlay) {
        return a.overlay;
    }
    if (a.cameraDepth != b.cameraDepth) {
        return a.cameraDepth > b.cameraDepth;
    }
    if (a.sortingOrder != b.sortingOrder) {
        return a.sortingOrder > b.sortingOrder;
    }
    return a.hierarchyIndex > b.hierarchyIndex;
}

}  // namespace engine
