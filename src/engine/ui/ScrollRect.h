#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A scroll view: a content rectangle moved inside a viewport by dragging or
// by code. The normalised position is 0..1 per axis: 0 shows the content's
// left (bottom) edge, 1 its right (top) edge; a list is at its top at vertical
// position 1. The content must be a child of the viewport (the object itself
// unless another viewport is set).
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Clamped };

    ScrollRect() = default;
    ScrollRect(const ScrollRect&) = default;

    GameObject* Content() const { return m_content.Get(); }
    void SetContent(GameObject* content) { m_content = content; }
    GameObject* Viewport() const { return m_viewport ? m_viewport.Get() : &GetGameObject(); }
    void SetViewport(GameObject* viewport) { m_viewport = viewport; }
    bool Horizontal() const { return m_horizontal; }
    void SetHorizontal(bool enabled) { m_horizontal = enabled; }
    bool Vertical() const { return m_vertical; }
    void SetVertical(bool enabled) { m_vertical = enabled; }
    MovementType GetMovementType() const { return m_movementType; }
    void SetMovementType(MovementType type) { m_movementType = type; }

    Vector2 NormalizedPosition() const { return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 position);
    float HorizontalNormalizedPosition() const { return GetNormalized(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalized(value, 0); }
    float VerticalNormalizedPosition() const { return GetNormalized(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalized(value, 1); }
    UiEvent<Vector2>& OnValueChanged() { return m_onValueChanged; }

    // Moves the content so that `child` (anything under the content) sits in
    // the middle of the viewport on the scrolling axes, as far as the content
    // allows when clamped.
    void CenterOnChild(const GameObject& child);

    // In viewport space.
    Rect ViewBounds() const;
    Rect ContentBounds() const;

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<ScrollRect>(*this); }
    void RemapReferences(const CloneMap& map) override;

private:
    float GetNormalized(int axis) const;
    void SetNormalized(float value, int axis);
    // Moves the content by `delta` (viewport units), clamped when clamped.
    void MoveContent(Vector2 delta);
    Vector2 ClampOffset(Vector2 delta) const;

    Ref<GameObject> m_content;
    Ref<GameObject> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Clamped;
    bool m_dragging = false;
    Vector2 m_pointerStart;
    Vector2 m_contentStart;
    UiEvent<Vector2> m_onValueChanged;
};

}  // namespace engine
