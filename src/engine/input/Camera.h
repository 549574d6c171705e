#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Vector.h"

namespace engine {

class Engine;

// An orthographic camera. In the usual 2D set-up it sits at
// z = -10 and looks toward +z; only its object's position and z rotation
// matter. It sees 2 x OrthographicSize world units vertically and Aspect times
// that horizontally, centred on its object, over the whole screen.
//
// Screen points are pixels from the bottom left; viewport points are 0..1 over
// the screen. The z of a screen or viewport point is the distance in front of
// the camera, so ScreenToWorldPoint({x, y, 10}) from a camera at z = -10 lands
// on z = 0.
class Camera : public Component {
public:
    static constexpr const char* k_mainCameraTag = "MainCamera";

    // The first enabled camera, in hierarchy order, on an object tagged
    // "MainCamera"; null when there is none.
    static Camera* Main(Engine& engine);

    float OrthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size) { m_orthographicSize = size; }
    // Width / height: the screen's unless an aspect was set.
    float Aspect() const;
    void SetAspect(float aspect) { m_aspect = aspect; }
    void ResetAspect() { m_aspect = 0.f; }
    // Cameras with a higher depth draw later, so their canvases sit on top.
    float Depth() const { return m_depth; }
    void SetDepth(float depth) { m_depth = depth; }

    // Screen size in pixels as this camera sees it.
    Vector2 PixelSize() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Camera>(*this); }

private:
    float m_orthographicSize = 5.f;
    float m_aspect = 0.f;  // 0: follow the screen
    float m_depth = 0.f;
};

}  // namespace engine
