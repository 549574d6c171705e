/*
 * Fits a root canvas to the screen and converts points between screen pixels and the world its UI
 * lives in. The mode, camera and distance setters store their value and then run UpdateRootRect,
 * which takes the scale factor from an enabled scaler on the same object before it writes the
 * object's rectangle, rotation, scale and position. Point conversion goes through EventCamera,
 * which reads the root canvas, so a nested canvas's own mode and camera play no part. Enabling
 * registers the canvas with the updater and fits it at once.
 */
#include "engine/ui/Canvas.h"

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/input/Camera.h"
#include "engine/input/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/CanvasUpdater.h"

namespace engine {

namespace {

// The search starts at the parent, so a canvas never finds itself; a disabled canvas is passed
// over and the climb goes on.
Canvas* ParentCanvas(const GameObject& object) {
    for (GameObject* parent = object.Parent(); parent != nullptr; parent = parent->Parent()) {
        for (Canvas* canvas : parent->GetComponents<Canvas>()) {
            if (canvas->Enabled()) {
                return canvas;
            }
        }
    }
    return nullptr;
}

}  // namespace

void Canvas::SetRenderMode(RenderMode mode) {
    m_renderMode = mode;
    UpdateRootRect();
}

void Canvas::SetWorldCamera(Camera* camera) {
    m_worldCamera = camera;
    UpdateRootRect();
}

void Canvas::SetPlaneDistance(float distance) {
    m_planeDistance = distance;
    UpdateRootRect();
}

// Zero, negative and NaN factors become 1, which keeps the divisions in UpdateRootRect from
// dividing by zero. That method calls this one, so refitting from here would recurse.
void Canvas::SetScaleFactor(float factor) {
    m_scaleFactor = factor > 0.f ? factor : 1.f;
}

bool Canvas::IsRootCanvas() const { return ParentCanvas(GetGameObject()) == nullptr; }

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    while (Canvas* parent = ParentCanvas(root->GetGameObject())) {
        root = parent;
    }
    return root;
}

const Canvas& Canvas::SortingCanvas() const {
    const Canvas* canvas = this;
    while (!canvas->m_overrideSorting) {
        const Canvas* parent = ParentCanvas(canvas->GetGameObject());
        if (parent == nullptr) {
            break;
        }
        canvas = parent;
    }
    return *canvas;
}

Camera* Canvas::EventCamera() const {
    const Canvas& root = *const_cast<Canvas*>(this)->RootCanvas();
    switch (root.m_renderMode) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            return root.m_worldCamera.Get();
        case RenderMode::WorldSpace:
            return root.m_worldCamera ? root.m_worldCamera.Get() : Camera::Main(GetEngine());
    }
    return nullptr;
}

Vector3 Canvas::ScreenToWorldPoint(Vector2 screen) const {
    const Camera* camera = EventCamera();
    if (camera == nullptr) {
        return {screen.x, screen.y, 0.f};
    }
    const Canvas& root = *const_cast<Canvas*>(this)->RootCanvas();
    // The depth is measured along world z: a camera at -10 and a root at 5 give 15.
    const float distance = root.GetGameObject().Position().z - camera->GetGameObject().Position().z;
    return camera->ScreenToWorldPoint({screen.x, screen.y, distance});
}

Vector2 Canvas::WorldToScreenPoint(Vector3 world) const {
    const Camera* camera = EventCamera();
    return camera == nullptr ? world.XY() : camera->WorldToScreenPoint(world).XY();
}

void Canvas::UpdateRootRect() {
    if (!Enabled() || !GetGameObject().ActiveInHierarchy() || m_renderMode == RenderMode::WorldSpace || !IsRootCanvas()) {
        return;
    }
    // The scaler comes first because the size and scale below are computed from m_scaleFactor.
    if (CanvasScaler* scaler = GetComponent<CanvasScaler>(); scaler != nullptr && scaler->Enabled()) {
        SetScaleFactor(scaler->ComputeScaleFactor());
        m_referencePixelsPerUnit = scaler->ReferencePixelsPerUnit();
    }
    const Screen& screen = Screen::Of(GetEngine());
    const float width = static_cast<float>(screen.Width());
    const float height = static_cast<float>(screen.Height());
    GameObject& object = GetGameObject();
    RectTransform& rect = object.UiRect();
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {0.f, 0.f};
    rect.pivot = {0.5f, 0.5f};
    // On a 1920x1080 screen a factor of 2 gives 960x540 units; the overlay's local scale of 2
    // brings them back to full pixels.
    rect.sizeDelta = {width / m_scaleFactor, height / m_scaleFactor};

    const Camera* camera = m_renderMode == RenderMode::ScreenSpaceCamera ? m_worldCamera.Get() : nullptr;
    if (camera == nullptr) {
        object.SetEulerAngles({});
        object.SetLocalScale({m_scaleFactor, m_scaleFactor, m_scaleFactor});
        object.SetPosition({width * 0.5f, height * 0.5f, 0.f});
        return;
    }
    const GameObject& cameraObject = camera->GetGameObject();
    // With an orthographic size of 5, a factor of 2 and a height of 1000, a unit is 2 * 5 * 2 /
    // 1000 = 0.02, and the rectangle's 500 units span the view's height of 10.
    const float worldPerUnit = 2.f * camera->OrthographicSize() * m_scaleFactor / height;
    object.SetEulerAngles(cameraObject.EulerAngles());
    object.SetLocalScale({worldPerUnit, worldPerUnit, worldPerUnit});
    object.SetPosition(cameraObject.Position() + cameraObject.Rotation().Rotate({0.f, 0.f, m_planeDistance}));
}

void Canvas::ForceUpdateCanvases(Engine& engine) { CanvasUpdater::Of(engine).UpdateCanvases(); }

void Canvas::RemapReferences(const CloneMap& map) { m_worldCamera = map.Remap(m_worldCamera); }

void Canvas::OnEnable() {
    CanvasUpdater::Of(GetEngine()).Register(*this);
    UpdateRootRect();
}

void Canvas::OnDisable() { CanvasUpdater::Of(GetEngine()).Unregister(*this); }

}  // namespace engine
