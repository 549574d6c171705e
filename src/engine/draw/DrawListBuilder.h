#pragma once

#include "engine/draw/DrawList.h"

namespace engine {

class Engine;

// Turns the loaded scenes into the frame's draw list at the engine's screen
// size (engine/input/Screen), in the hit test's order (DrawOrder): so the
// object drawn on top at a point is the one EventSystem::RaycastAll names first.
//
// - Canvases, in any render mode, draw their images, labels and skeleton
//   graphics through Canvas::WorldToScreenPoint; a mask clips its descendants
//   to the bounds of its rectangle on screen, and hides its own image when it
//   does not show its graphic.
// - Sprite renderers, line renderers and particle systems outside a canvas
//   are drawn through the main camera (none: not drawn), below every overlay
//   canvas, at the camera's depth and their own sorting order.
// - A playing particle system is a marker at its object's position.
// - A sprite renderer or particle system set to be visible inside masks draws
//   only inside the union of the active sprite masks (their bounds through the
//   main camera): none that it overlaps, no item; otherwise the item carries
//   the masks it overlaps. With no active mask it is hidden.
// - A skeleton graphic is a shape coloured by PlaceholderArt from its colour
//   skin when the skin names an element, else from its skeleton data's name,
//   captioned with the animation playing on track 0.
// - A label's text is laid out axis-aligned in the screen bounds of its
//   rectangle at its font size times its on-screen vertical scale; shapes
//   follow every transform (scale, mirroring, rotation).
// - Fully transparent graphics and zero-sized shapes add no item.
class DrawListBuilder {
public:
    static DrawList Build(Engine& engine);
};

}  // namespace engine
