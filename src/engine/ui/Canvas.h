#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Vector.h"
#include "engine/input/Camera.h"

namespace engine {

class CanvasScaler;

// The root of a drawn UI tree. A root canvas in screen space covers the whole
// screen: its rectangle is the screen size divided by the scale factor (see
// CanvasScaler), so canvas units stay the same on any screen. Its object is
// placed so that:
// - ScreenSpaceOverlay: one world unit is one screen pixel, (0, 0) the bottom
//   left of the screen; drawn above every camera.
// - ScreenSpaceCamera: it fills the world camera's view, PlaneDistance in
//   front of it; without a camera it behaves as an overlay.
// - WorldSpace: it stays where its object is; screen points reach it through
//   its world camera (or the main camera).
//
// Draw order, and so hit-test order: overlays above camera canvases, then the
// higher camera depth, then the higher sorting order, then later in the
// hierarchy. A nested canvas shares its parent's sorting order unless it
// overrides sorting.
class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode GetRenderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode mode);
    Camera* WorldCamera() const { return m_worldCamera.Get(); }
    void SetWorldCamera(Camera* camera);
    float PlaneDistance() const { return m_planeDistance; }
    void SetPlaneDistance(float distance);

    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    bool OverrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool value) { m_overrideSorting = value; }

    // No enabled canvas above it.
    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // The canvas whose sorting order this one draws with: itself when root or
    // overriding, else that of its parent canvas.
    const Canvas& SortingCanvas() const;
    int EffectiveSortingOrder() const { return SortingCanvas().m_sortingOrder; }

    // Canvas units to screen pixels (set by a canvas scaler on a root canvas).
    float ScaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(float factor);
    float ReferencePixelsPerUnit() const { return m_referencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value) { m_referencePixelsPerUnit = value; }

    // The camera that turns screen points into this canvas's world: null for an
    // overlay (screen pixels are world units).
    Camera* EventCamera() const;
    // Screen pixels to the world plane of the root canvas, and back.
    Vector3 ScreenToWorldPoint(Vector2 screen) const;
    Vector2 WorldToScreenPoint(Vector3 world) const;

    // Sizes and places a root screen-space canvas over the screen now
    // (after its scaler); other canvases are left alone.
    void UpdateRootRect();

    // Runs the canvas update of the end of the frame now: every canvas sized,
    // every layout recomputed and applied.
    static void ForceUpdateCanvases(Engine& engine);

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Canvas>(*this); }
    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_worldCamera;
    float m_planeDistance = 100.f;
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
    float m_scaleFactor = 1.f;
    float m_referencePixelsPerUnit = 100.f;
};

}  // namespace engine
