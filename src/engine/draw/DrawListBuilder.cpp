/*
 * Walks the engine's objects once, records a DrawItem for each graphic that shows, then sorts the
 * items so that later ones paint over earlier ones. Builder::Visit starts each object from the
 * canvas, sorting canvas and clip that its parent left in m_children, then sends it to VisitUi or
 * VisitWorld depending on whether it has a canvas. The walk must therefore reach a parent before
 * its children. Placement goes through an Affine2 made from three projected points, so canvas and
 * world items end in the same screen pixels. Sprite masks are gathered before the first visit
 * because VisitEffect tests renderers against them.
 */
#include "engine/draw/DrawListBuilder.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/FirstEnabled.h"
#include "engine/GameObject.h"
#include "engine/draw/PlaceholderArt.h"
#include "engine/effects/AnimationState.h"
#include "engine/effects/LineRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SkeletonData.h"
#include "engine/effects/SkeletonGraphic.h"
#include "engine/effects/SpriteMask.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/input/Camera.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Mask.h"

namespace engine {

// Inverts the 2x2 part, then carries the negated translation through it. With a = 2, d = 4, b = c
// = 0, tx = 10 and ty = 20 the determinant is 8, giving a = 0.5, d = 0.25, tx = -5, ty = -5, so
// screen (10, 20) returns to (0, 0).
std::optional<Affine2> Affine2::Inverse() const {
    const float determinant = a * d - b * c;
    // The finite test also stops NaN, which would pass the size comparison. The limit is absolute:
    // a scale of 1e-7 on both axes has determinant 1e-14 and counts as squashed.
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12f) {
        return std::nullopt;
    }
    Affine2 inverse;
    inverse.a = d / determinant;
    inverse.b = -b / determinant;
    inverse.c = -c / determinant;
    inverse.d = a / determinant;
    // The translation uses the inverted coefficients, so these two lines must follow the four
    // above.
    inverse.tx = -(inverse.a * tx + inverse.c * ty);
    inverse.ty = -(inverse.b * tx + inverse.d * ty);
    return inverse;
}

// All four corners are mapped because rotation or mirroring can make a different one the extreme.
// A quarter turn (a = 0, b = 1, c = -1, d = 0) takes a 4 by 2 rectangle at the origin to x from -2
// to 0 and y from 0 to 4.
Rect Affine2::Bounds(Rect local) const {
    const Vector2 corners[4] = {local.Min(), {local.x + local.width, local.y}, local.Max(), {local.x, local.y + local.height}};
    Vector2 min = Apply(corners[0]);
    Vector2 max = min;
    for (const Vector2& corner : corners) {
        const Vector2 p = Apply(corner);
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    return Rect::FromMinMax(min, max);
}

// The columns are the steps from the mapped origin to the two mapped unit points. If the
// projection behind the points is not itself affine, the map agrees with it for certain only at
// those three points.
Affine2 Affine2::FromPoints(Vector2 origin, Vector2 unitX, Vector2 unitY) {
    return {unitX.x - origin.x, unitX.y - origin.y, unitY.x - origin.x, unitY.y - origin.y, origin.x, origin.y};
}

namespace {

// The U+25A0 black square: how a sprite tag inside a text shows.
constexpr std::string_view k_spriteMark = "\xE2\x96\xA0";
// Used both as the marker's size and as the side of the square tested against the sprite masks, so
// the two stay in step.
constexpr float k_markerPixels = 12.f;


Color Multiply(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }

// No clip means unlimited, so `area` comes back unchanged. Rectangles that do not meet give a
// zero-sized result, not a negative one: x from 0 to 10 against 20 to 30 gives min 20 and max 10,
// which is raised to 20. The result still holds a value, which keeps "nothing shows" apart from
// "no clip".
std::optional<Rect> Intersect(const std::optional<Rect>& clip, Rect area) {
    if (!clip) {
        return area;
    }
    const Vector2 min{std::max(clip->x, area.x), std::max(clip->y, area.y)};
    const Vector2 max{std::min(clip->Max().x, area.Max().x), std::min(clip->Max().y, area.Max().y)};
    return Rect::FromMinMax(min, {std::max(min.x, max.x), std::max(min.y, max.y)});
}

// What an object inherits from the objects above it.
struct Context {
    const Canvas* canvas = nullptr;         // the root canvas it draws on; null outside any
    const Canvas* sortingCanvas = nullptr;  // whose sorting order it draws with
    std::optional<Rect> clip;               // screen pixels
};

// Serves a single frame: the index, the contexts and the list build up over the visits, and Finish
// comes last because it gives the list away.
class Builder {
public:
    // The camera may be null; world objects and sprite masks are then left out, while canvases
    // still draw.
    explicit Builder(Engine& engine) : m_camera(Camera::Main(engine)) {
        const Screen& screen = Screen::Of(engine);
        m_list.width = screen.Width();
        m_list.height = screen.Height();
        CollectSpriteMasks(engine);
    }

    DrawList Finish() {
        // The arguments are swapped so that an item comes earlier when the other draws above it.
        // Items of one object can share the same order; the stable sort keeps them in the order
        // their components were visited.
        std::stable_sort(m_list.items.begin(), m_list.items.end(),
                         [](const DrawItem& x, const DrawItem& y) { return DrawsAbove(y.order, x.order); });
        // A member is not moved implicitly on return; without the move the whole list would be
        // copied.
        return std::move(m_list);
    }

    void Visit(GameObject& object) {
        // Every visited object uses up a number, even one that draws nothing, so the index
        // reflects its place in the walk.
        const int index = m_index++;
        Context context;
        // With no parent, or a parent that stored nothing, the object starts with no canvas and no
        // clip.
        if (GameObject* parent = object.Parent()) {
            if (auto it = m_children.find(parent); it != m_children.end()) {
                context = it->second;
            }
        }
        // The outermost enabled canvas becomes the root and keeps projecting everything below it.
        // A nested canvas changes only whose sorting order applies, and only when it overrides
        // sorting.
        if (const Canvas* canvas = FirstEnabled<Canvas>(object)) {
            if (context.canvas == nullptr) {
                context.canvas = canvas;
                context.sortingCanvas = &canvas->SortingCanvas();
            } else if (canvas->OverrideSorting()) {
                context.sortingCanvas = canvas;
            }
        }
        const Mask* mask = object.HasUiRect() ? FirstEnabled<Mask>(object) : nullptr;
        if (context.canvas != nullptr) {
            VisitUi(object, context, index, mask != nullptr && !mask->ShowMaskGraphic());
        } else {
            VisitWorld(object, index);
        }
        // The clip is narrowed after the object has been visited, so a mask's own graphic is cut
        // by the masks above it but not by itself. Nested masks intersect, so a descendant shows
        // only where all of them overlap.
        if (mask != nullptr && context.canvas != nullptr) {
            context.clip = Intersect(context.clip, UiTransform(object, *context.canvas).Bounds(object.LocalUiRect()));
        }
        // Only objects with children need an entry, since a context is looked up by parent alone.
        if (!object.Children().empty()) {
            m_children[&object] = context;
        }
    }

private:
    // Sprite masks act in the world: without a main camera there are none.
    void CollectSpriteMasks(Engine& engine) {
        if (m_camera == nullptr) {
            return;
        }
        const auto project = [this](Vector2 p) { return m_camera->WorldToScreenPoint(Vector3(p)).XY(); };
        // Mask bounds are already in world units, so one world-to-screen map serves every mask
        // instead of one per object.
        const Affine2 toScreen = Affine2::FromPoints(project({0.f, 0.f}), project({1.f, 0.f}), project({0.f, 1.f}));
        engine.VisitObjects(false, [&](GameObject& object) {
            for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
                const auto* mask = dynamic_cast<const SpriteMask*>(object.ComponentAt(i));
                if (mask == nullptr || !mask->IsActiveAndEnabled() || mask->IsDestroyPending()) continue;
                const Rect world = mask->Bounds();
                // An empty mask could reveal nothing, so it is dropped here.
                if (world.width <= 0.f || world.height <= 0.f) continue;
                m_spriteMasks.push_back(toScreen.Bounds(world));
            }
            return true;
        });
    }

    // The sprite masks that overlap `area` (screen pixels) by more than an edge.
    std::vector<Rect> MasksOver(Rect area) const {
        std::vector<Rect> over;
        for (const Rect& mask : m_spriteMasks) {
            // Intersect returns a value on both of its paths, so the dereference always has one.
            // The whole mask is kept, not the common part, because the item's own shape limits the
            // rest.
            const Rect common = *Intersect(mask, area);
            if (common.width > 0.f && common.height > 0.f) over.push_back(mask);
        }
        return over;
    }

    // Projects the object's local origin and unit points through its transform and then the
    // canvas, so parent scale and rotation are already in the result.
    static Affine2 UiTransform(const GameObject& object, const Canvas& canvas) {
        const auto project = [&](Vector2 p) { return canvas.WorldToScreenPoint(object.TransformPoint(Vector3(p))); };
        return Affine2::FromPoints(project({0.f, 0.f}), project({1.f, 0.f}), project({0.f, 1.f}));
    }

    // Needs a main camera: VisitWorld returns before calling this when there is none.
    Affine2 WorldTransform(const GameObject& object) const {
        const auto project = [&](Vector2 p) { return m_camera->WorldToScreenPoint(object.TransformPoint(Vector3(p))).XY(); };
        return Affine2::FromPoints(project({0.f, 0.f}), project({1.f, 0.f}), project({0.f, 1.f}));
    }

    // Fills the fields common to all kinds and leaves the rest to the caller. The reference points
    // into the item vector, so finish with it before the next Add, which may move the items.
    DrawItem& Add(DrawKind kind, const GameObject& object, DrawOrder order, Color color, const std::optional<Rect>& clip) {
        DrawItem& item = m_list.items.emplace_back();
        item.kind = kind;
        item.objectId = object.InstanceId();
        item.order = order;
        item.color = color;
        item.clip = clip;
        return item;
    }

    // `hideGraphic` suppresses the images, labels and skeleton graphics on the mask's own object;
    // effects on it still draw, and so do its children.
    void VisitUi(GameObject& object, const Context& context, int index, bool hideGraphic) {
        const Camera* camera = context.canvas->EventCamera();
        // A canvas without an event camera sets the first field and uses depth 0; otherwise the
        // camera's depth counts. The sorting order comes from the sorting canvas, which may be a
        // nested one, while the projection stays with the root.
        const DrawOrder order{camera == nullptr, camera != nullptr ? camera->Depth() : 0.f,
                              context.sortingCanvas->SortingOrder(), index};
        const Affine2 transform = UiTransform(object, *context.canvas);
        const Rect local = object.LocalUiRect();
        // Checked for images and skeleton graphics only. A label still adds its item when its
        // rectangle is empty.
        const bool hasArea = local.width > 0.f && local.height > 0.f;

        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            Component* component = object.ComponentAt(i);
            if (!component->IsActiveAndEnabled() || component->IsDestroyPending()) {
                continue;
            }
            if (auto* image = dynamic_cast<Image*>(component)) {
                if (hideGraphic || !hasArea || image->DrawnColor().a <= 0.f) continue;
                const std::shared_ptr<Sprite>& sprite = image->ActiveSprite();
                PlaceholderArt art;
                std::string caption;
                // Without a sprite the art keeps its default colour and rectangle and the caption
                // stays empty, so the image's own colour decides the look.
                if (sprite) {
                    art = PlaceholderArt::ForName(sprite->Name());
                    caption = sprite->Name();
                }
                DrawItem& item = Add(DrawKind::Shape, object, order, Multiply(art.color, image->DrawnColor()), context.clip);
                item.transform = transform;
                item.local = local;
                item.shape = art.shape;
                item.caption = std::move(caption);
                item.sliced = image->GetType() == Image::Type::Sliced;
                item.filled = image->GetType() == Image::Type::Filled;
                item.fillMethod = image->GetFillMethod();
                item.fillAmount = image->FillAmount();
                item.fillOrigin = image->FillOrigin();
                item.fillClockwise = image->FillClockwise();
            } else if (auto* label = dynamic_cast<Label*>(component)) {
                if (hideGraphic || label->DrawnColor().a <= 0.f) continue;
                // Tags are stripped before the empty test, so a rich text with nothing left once
                // its tags are gone adds no item.
                std::string text = label->RichText() ? Label::StripTags(label->Text(), k_spriteMark) : label->Text();
                if (text.empty()) continue;
                DrawItem& item = Add(DrawKind::Text, object, order, label->DrawnColor(), context.clip);
                item.transform = transform;
                item.local = local;
                item.text = std::move(text);
                item.textRect = transform.Bounds(local);
                // (c, d) is where one local unit along y lands, so its length is the vertical
                // scale whatever the rotation. Size 20 with c = 0, d = 1.5 gives 30 pixels, and so
                // does c = -1.5, d = 0.
                item.fontPixels = label->FontSize() * std::hypot(transform.c, transform.d);
                item.alignment = label->Alignment();
                item.wrap = label->WordWrapping();
            } else if (auto* skeleton = dynamic_cast<SkeletonGraphic*>(component)) {
                if (hideGraphic || !hasArea || skeleton->DrawnColor().a <= 0.f) continue;
                AddSkeleton(*skeleton, object, order, transform, local, context.clip);
            } else {
                // Effects under a canvas are projected by that canvas and obey its clip and
                // sorting order, not those of the main camera.
                VisitEffect(*component, object, order, context.clip,
                            [&](Vector3 world) { return context.canvas->WorldToScreenPoint(world); }, transform, true);
            }
        }
    }

    void VisitWorld(GameObject& object, int index) {
        if (m_camera == nullptr) {
            return;
        }
        const Affine2 transform = WorldTransform(object);
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            Component* component = object.ComponentAt(i);
            if (!component->IsActiveAndEnabled() || component->IsDestroyPending()) {
                continue;
            }
            // Sorting order 0 is the starting value; VisitEffect replaces it for a sprite
            // renderer.
            const DrawOrder order{false, m_camera->Depth(), 0, index};
            VisitEffect(*component, object, order, std::nullopt,
                        [&](Vector3 world) { return m_camera->WorldToScreenPoint(world).XY(); }, transform, false);
        }
    }

    // A template so that the canvas and camera lambdas can both be passed directly. A component
    // that is none of the three handled types falls through and adds nothing.
    template <class Project>
    void VisitEffect(Component& component, const GameObject& object, DrawOrder order, const std::optional<Rect>& clip,
                     const Project& project, const Affine2& transform, bool inCanvas) {
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(&component)) {
            if (!sprite->GetSprite() || sprite->GetColor().a <= 0.f) return;
            const Vector2 size = sprite->GetSprite()->TextureRect().Size() / SpriteRenderer::k_pixelsPerUnit;
            if (size.x <= 0.f || size.y <= 0.f) return;
            // Mirroring flips the item's own space, so the caption and fills flip with it.
            Affine2 flipped = transform;
            // Negating a column mirrors that axis about the local origin. Because `local` below is
            // centred there, the sprite turns over in place and covers the same area.
            if (sprite->FlipX()) { flipped.a = -flipped.a; flipped.b = -flipped.b; }
            if (sprite->FlipY()) { flipped.c = -flipped.c; flipped.d = -flipped.d; }
            const Rect local{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
            std::vector<Rect> masks;
            if (sprite->MaskInteraction() == SpriteMaskInteraction::VisibleInsideMask) {
                masks = MasksOver(flipped.Bounds(local));
                // An empty mask list on an item means no restriction, so a sprite that overlaps no
                // mask has to be dropped here; adding it would show it whole.
                if (masks.empty()) return;
            }
            const PlaceholderArt art = PlaceholderArt::ForName(sprite->GetSprite()->Name());
            // Inside a canvas the sorting canvas's order stands. `order` is a copy, so the change
            // does not reach the object's other components.
            if (!inCanvas) order.sortingOrder = sprite->SortingOrder();
            DrawItem& item = Add(DrawKind::Shape, object, order, Multiply(art.color, sprite->GetColor()), clip);
            item.masks = std::move(masks);
            item.transform = flipped;
            item.local = local;
            item.shape = art.shape;
            item.caption = sprite->GetSprite()->Name();
        } else if (auto* line = dynamic_cast<LineRenderer*>(&component)) {
            // Fewer than two positions make no segment. The start colour stands for the whole
            // line, so a transparent start hides all of it.
            if (line->PositionCount() < 2 || line->StartColor().a <= 0.f) return;
            DrawItem& item = Add(DrawKind::Line, object, order, line->StartColor(), clip);
            for (int i = 0; i < line->PositionCount(); ++i) {
                item.points.push_back(project(line->WorldPosition(i)));
            }
            // Widths are world units: one world unit along x, projected, gives the pixels.
            const Vector3 start = line->WorldPosition(0);
            const Vector2 unit = project(start + Vector3{1.f, 0.f, 0.f}) - project(start);
            // Subtracting the two projected points cancels the translation and leaves the scale.
            // At 50 pixels per unit a width of 0.1 gives 5 pixels, while 0.01 would give 0.5 and
            // is raised to 1.
            item.width = std::max(1.f, line->StartWidth() * std::hypot(unit.x, unit.y));
        } else if (auto* particles = dynamic_cast<ParticleSystem*>(&component)) {
            if (!particles->IsPlaying()) return;
            const Vector2 at = project(object.Position());
            std::vector<Rect> masks;
            if (particles->Settings().maskInteraction == SpriteMaskInteraction::VisibleInsideMask) {
                const float half = k_markerPixels * 0.5f;
                // The square is centred on the marker: at (100, 50) it runs from (94, 44) to (106,
                // 56), so a mask can count even when the centre lies just outside it.
                masks = MasksOver({at.x - half, at.y - half, k_markerPixels, k_markerPixels});
                if (masks.empty()) return;
            }
            DrawItem& item = Add(DrawKind::Marker, object, order, {1.f, 0.35f, 0.85f, 1.f}, clip);
            item.masks = std::move(masks);
            item.points.push_back(at);
            item.width = k_markerPixels;
        }
    }

    void AddSkeleton(SkeletonGraphic& skeleton, const GameObject& object, DrawOrder order, const Affine2& transform,
                     Rect local, const std::optional<Rect>& clip) {
        PlaceholderArt art;
        // Alpha 0 is the signal that the skin names no element. A matching skin sets the colour
        // alone and the shape stays a rectangle; otherwise the data's name chooses both.
        if (const Color skin = PlaceholderArt::ElementColor(skeleton.SkinName()); skin.a > 0.f) {
            art.color = skin;
        } else if (const auto& data = skeleton.SkeletonDataAsset()) {
            art = PlaceholderArt::ForName(data->Name());
        }
        std::string caption;
        if (AnimationState* state = skeleton.IsValid() ? skeleton.GetAnimationState() : nullptr) {
            // Track 0 may have no current entry, in which case the caption stays empty and the
            // shape is still drawn.
            if (TrackEntry* entry = state->GetCurrent(0).Get()) {
                caption = entry->AnimationName();
            }
        }
        DrawItem& item = Add(DrawKind::Shape, object, order, Multiply(art.color, skeleton.DrawnColor()), clip);
        item.transform = transform;
        item.local = local;
        item.shape = art.shape;
        item.caption = std::move(caption);
    }

    const Camera* m_camera;
    std::vector<Rect> m_spriteMasks;  // screen pixels, of the active sprite masks
    DrawList m_list;
    int m_index = 0;
    std::unordered_map<const GameObject*, Context> m_children;  // looked up only, never iterated
};

}  // namespace

// A new builder for each call means no index, context or mask carries over from the previous
// frame.
DrawList DrawListBuilder::Build(Engine& engine) {
    Builder builder(engine);
    engine.VisitObjects(false, [&builder](GameObject& object) {
        builder.Visit(object);
        return true;
    });
    return builder.Finish();
}

}  // namespace engine
