/*
 * Collects the graphics under a screen point by walking the canvas's objects depth first, parents
 * before children. Raycast converts the point to world space once, then Walk carries it down with
 * the sorting canvas and the clipped flag. Those two are passed by value, so a change made in one
 * branch does not reach its siblings.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/FirstEnabled.h"
#include "engine/GameObject.h"
#include "engine/input/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace engine {

namespace {

struct Walk {
    const GraphicRaycaster& raycaster;
    Vector3 worldPoint;
    Vector2 screenPoint;
    bool overlay;
    float cameraDepth;
    std::vector<RaycastResult>& results;

    void Visit(GameObject& object, const Canvas* sortingCanvas, bool clipped) {
        if (!object.ActiveInHierarchy() || object.IsDestroyPending()) {
            return;
        }
        // The starting object has a raycaster itself, so it is exempt; otherwise the walk would
        // end at once.
        if (&object != &raycaster.GetGameObject() && FirstEnabled<GraphicRaycaster>(object) != nullptr) {
            return;  // that canvas answers for itself
        }
        // A nested canvas that does not override sorting keeps the order inherited from above.
        if (const Canvas* canvas = FirstEnabled<Canvas>(object); canvas != nullptr && canvas->OverrideSorting()) {
            sortingCanvas = canvas;
        }
        const bool hasRect = object.HasUiRect();
        const bool inside = hasRect && object.WorldUiRect().Contains(worldPoint.XY());
        if (!clipped && inside) {
            for (Graphic* graphic : object.GetComponents<Graphic>()) {
                if (graphic->IsActiveAndEnabled() && graphic->RaycastTarget()) {
                    RaycastResult hit;
                    hit.gameObject = &object;
                    hit.module = const_cast<GraphicRaycaster*>(&raycaster);
                    hit.worldPosition = worldPoint;
                    hit.screenPosition = screenPoint;
                    hit.overlay = overlay;
                    hit.cameraDepth = cameraDepth;
                    hit.sortingOrder = sortingCanvas->SortingOrder();
                    results.push_back(hit);
                    // One hit per object is enough, however many graphics it carries.
                    break;
                }
            }
        }
        // The flag is only raised on the way down, so an inner mask that contains the point cannot
        // undo an outer one that does not.
        if (hasRect && FirstEnabled<Mask>(object) != nullptr && !inside) {
            clipped = true;
        }
        for (GameObject* child : object.Children()) {
            Visit(*child, sortingCanvas, clipped);
        }
    }
};

}  // namespace

void GraphicRaycaster::Raycast(Vector2 screenPosition, std::vector<RaycastResult>& results) const {
    if (!IsActiveAndEnabled()) {
        return;
    }
    const Canvas* canvas = FirstEnabled<Canvas>(GetGameObject());
    if (canvas == nullptr) {
        return;
    }
    const Camera* camera = canvas->EventCamera();
    Walk walk{*this, canvas->ScreenToWorldPoint(screenPosition), screenPosition, camera == nullptr,
              camera != nullptr ? camera->Depth() : 0.f, results};
    walk.Visit(GetGameObject(), &canvas->SortingCanvas(), false);
}

}  // namespace engine
