/*
 * Scrolls by changing the content's anchoredPosition; the position is not stored anywhere else,
 * and the normalised value is worked out from the two rectangles on demand. Drags and
 * CenterOnChild go through MoveContent, which honours the enabled axes and clamping, while
 * SetNormalized writes one axis directly. Both raise the change event after a move. A drag needs
 * OnBeginDrag first, since OnDrag measures from the starting points recorded there.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

namespace {

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
float& AxisRef(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

Rect ScrollRect::ViewBounds() const { return Viewport()->LocalUiRect(); }

// Carries two opposite corners of the content into viewport space. They are sorted again because a
// negative scale can swap them. Without content the result is an empty rectangle.
Rect ScrollRect::ContentBounds() const {
    const GameObject* content = m_content.Get();
    if (content == nullptr) {
        return {};
    }
    const Rect local = content->LocalUiRect();
    const GameObject* view = Viewport();
    const Vector2 a = view->InverseTransformPoint(content->TransformPoint(Vector3(local.Min()))).XY();
    const Vector2 b = view->InverseTransformPoint(content->TransformPoint(Vector3(local.Max()))).XY();
    return Rect::FromMinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

float ScrollRect::GetNormalized(int axis) const {
    if (!m_content) {
        return 0.f;
    }
    const Rect content = ContentBounds();
    const Rect view = ViewBounds();
    const float contentSize = Axis(content.Size(), axis);
    const float viewSize = Axis(view.Size(), axis);
    // Nothing is hidden, or so little that the division below would blow up, so the answer is just
    // one end or the other.
    if (contentSize <= viewSize || std::fabs(contentSize - viewSize) < 1e-4f) {
        return Axis(view.Min(), axis) > Axis(content.Min(), axis) ? 1.f : 0.f;
    }
    return (Axis(view.Min(), axis) - Axis(content.Min(), axis)) / (contentSize - viewSize);
}

// The inverse of GetNormalized: for a view of 0..100 and content 300 long, 0.25 puts the content's
// min at 0 - 0.25 * 200 = -50. The value is not limited to 0..1, and neither the movement type nor
// the enabled axes are consulted.
void ScrollRect::SetNormalized(float value, int axis) {
    GameObject* content = m_content.Get();
    // A NaN would pass the small-delta test below and stay in the anchored position for good.
    if (content == nullptr || std::isnan(value)) {
        return;
    }
    const Rect bounds = ContentBounds();
    const Rect view = ViewBounds();
    const float hiddenLength = Axis(bounds.Size(), axis) - Axis(view.Size(), axis);
    const float targetMin = Axis(view.Min(), axis) - value * hiddenLength;
    const float delta = targetMin - Axis(bounds.Min(), axis);
    if (std::fabs(delta) < 0.001f) {
        return;
    }
    AxisRef(content->UiRect().anchoredPosition, axis) += delta;
    m_onValueChanged.Invoke(NormalizedPosition());
}

// Each axis is set in turn, so listeners can be called twice, the first time with the vertical
// position still unchanged.
void ScrollRect::SetNormalizedPosition(Vector2 position) {
    SetNormalized(position.x, 0);
    SetNormalized(position.y, 1);
}

// The correction to add to `delta` so that no gap opens between content and view edges. With a
// view of 0..100 and content at 0..300, a delta of 20 would put the min at 20, so the answer is
// -20.
Vector2 ScrollRect::ClampOffset(Vector2 delta) const {
    if (m_movementType == MovementType::Unrestricted || !m_content) {
        return {};
    }
    const Rect content = ContentBounds();
    const Rect view = ViewBounds();
    const Vector2 pivot = m_content->UiRect().pivot;
    // Content smaller than the view counts as view-sized around its pivot.
    Vector2 min = content.Min() + delta;
    Vector2 max = content.Max() + delta;
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = Axis(view.Size(), axis) - Axis(content.Size(), axis);
        if (excess > 0.f) {
            // Content of 60 in a view of 100 has an excess of 40; with pivot 0.5 it grows by 20 on
            // both sides, so it comes to rest centred, and with pivot 0 it rests against the min
            // edge.
            AxisRef(min, axis) -= excess * Axis(pivot, axis);
            AxisRef(max, axis) += excess * (1.f - Axis(pivot, axis));
        }
    }
    Vector2 offset;
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !m_horizontal) || (axis == 1 && !m_vertical)) {
            continue;
        }
        const float minOffset = Axis(view.Min(), axis) - Axis(min, axis);
        const float maxOffset = Axis(view.Max(), axis) - Axis(max, axis);
        // After the padding the content is at least as long as the view, so it cannot leave a gap
        // at both ends and one correction per axis is enough.
        if (minOffset < -0.001f) {
            AxisRef(offset, axis) = minOffset;
        } else if (maxOffset > 0.001f) {
            AxisRef(offset, axis) = maxOffset;
        }
    }
    return offset;
}

void ScrollRect::MoveContent(Vector2 delta) {
    GameObject* content = m_content.Get();
    if (content == nullptr) {
        return;
    }
    if (!m_horizontal) {
        delta.x = 0.f;
    }
    if (!m_vertical) {
        delta.y = 0.f;
    }
    // Must follow the axis checks, so that the clamp judges the move that will really be made. A
    // push against an edge then cancels to zero and raises no event.
    delta += ClampOffset(delta);
    if (delta == Vector2{}) {
        return;
    }
    content->UiRect().anchoredPosition += delta;
    m_onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::CenterOnChild(const GameObject& child) {
    const GameObject* view = Viewport();
    const Vector2 childCenter = view->InverseTransformPoint(child.TransformPoint(Vector3(child.LocalUiRect().Center()))).XY();
    MoveContent(ViewBounds().Center() - childCenter);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    // From where the finger went down, so the content keeps under it.
    const std::optional<Vector2> local = UiGeometry::ScreenToLocalPoint(*Viewport(), data.pressPosition);
    if (!local || !m_content) {
        return;
    }
    m_dragging = true;
    m_pointerStart = *local;
    m_contentStart = m_content->UiRect().anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!m_dragging || !m_content) {
        return;
    }
    const std::optional<Vector2> local = UiGeometry::ScreenToLocalPoint(*Viewport(), data.position);
    if (!local) {
        return;
    }
    // Measured from the start of the drag, not from the last event, so movement lost to clamping
    // does not add up: a finger that went 50 past the edge must come back those 50 before the
    // content follows.
    const Vector2 target = m_contentStart + (*local - m_pointerStart);
    MoveContent(target - m_content->UiRect().anchoredPosition);
}

void ScrollRect::OnEndDrag(PointerEventData&) { m_dragging = false; }

// A copied component still refers to the original's content and viewport, so both go through the
// map.
void ScrollRect::RemapReferences(const CloneMap& map) {
    m_content = map.Remap(m_content);
    m_viewport = map.Remap(m_viewport);
}

}  // namespace engine
