#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Rect.h"
#include "engine/Vector.h"
#include "engine/tween/Color.h"
#include "engine/ui/DrawOrder.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace engine {

// A 2D affine map from an item's own space to screen pixels (origin bottom
// left, y up): screen = (a x + c y + tx, b x + d y + ty). It carries the
// transforms' scale, mirroring and rotation and the canvas or camera projection.
struct Affine2 {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // None when the map squashes the plane to a line or a point.
    std::optional<Affine2> Inverse() const;
    // Bounds of `local` once mapped.
    Rect Bounds(Rect local) const;
    // The map through three mapped points: the images of (0,0), (1,0) and (0,1).
    static Affine2 FromPoints(Vector2 origin, Vector2 unitX, Vector2 unitY);
};

// The placeholder shapes an image can take (see PlaceholderArt).
enum class PlaceholderShape { Rectangle, Ellipse, Diamond, HorizontalBar, VerticalBar, Cross, Star, Ring };

enum class DrawKind {
    Shape,   // an image, a skeleton graphic or a sprite renderer: a placeholder shape over `local`
    Text,    // a label's text inside the screen rectangle `textRect`
    Line,    // a polyline through `points`
    Marker,  // a small cross at `points[0]`: a playing particle system
};

// One thing to paint. Every item names the object that drew it, so a renderer
// can say which object shows at each pixel.
struct DrawItem {
    DrawKind kind = DrawKind::Shape;
    int objectId = 0;  // InstanceId of the drawing object
    DrawOrder order;
    Color color;                    // final colour and alpha (tint x colour x the placeholder rule)
    std::optional<Rect> clip;       // screen pixels; drawn only inside (masks)
    // Screen pixels; when not empty, drawn only inside their union as well
    // (the sprite masks a renderer shown only inside masks overlaps).
    std::vector<Rect> masks;

    // Shape
    Affine2 transform;
    Rect local;                     // in the item's own space
    PlaceholderShape shape = PlaceholderShape::Rectangle;
    std::string caption;            // drawn along the lower edge when the shape is large (sprite or animation name)
    bool sliced = false;            // a nine-sliced image: drawn with a frame
    bool filled = false;            // cut by the fill below
    Image::FillMethod fillMethod = Image::FillMethod::Radial360;
    float fillAmount = 1.f;
    int fillOrigin = 0;
    bool fillClockwise = true;

    // Text
    std::string text;               // tags stripped; a sprite tag as U+25A0 (a small square)
    Rect textRect;                  // screen pixels
    float fontPixels = 0.f;         // font size on screen
    TextAlignment alignment = TextAlignment::TopLeft;
    bool wrap = true;

    // Line and marker, screen pixels
    std::vector<Vector2> points;
    float width = 1.f;
};

// A frame as a list, bottom first: later items paint over earlier ones.
struct DrawList {
    int width = 0;   // screen pixels
    int height = 0;
    std::vector<DrawItem> items;
};

}  // namespace engine
