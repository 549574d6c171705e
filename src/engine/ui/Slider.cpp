/*
 * Keeps one number within a range and shows it through the anchors of a fill and a handle object.
 * Setters and pointer input meet in Set, which clamps, stores, redraws and only then tells
 * listeners, so a listener reads the new value. Pointer input first passes UpdateFromPointer and
 * SetNormalizedValue, which turn a screen position into a fraction and that into a value.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

void Slider::SetMinValue(float value) {
    m_minValue = value;
    Set(m_value, true);
    UpdateVisuals();
}

// A narrower range can move the value, and listeners then hear of it. Even an unchanged value can
// change its fraction: 2 fills 0.2 of 0..10 but 0.4 of 0..5.
void Slider::SetMaxValue(float value) {
    m_maxValue = value;
    Set(m_value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    m_wholeNumbers = whole;
    Set(m_value, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction direction) {
    m_direction = direction;
    UpdateVisuals();
}

float Slider::ClampValue(float value) const {
    // NaN compares false with everything, so it would pass std::clamp and be stored.
    if (std::isnan(value)) {
        value = m_minValue;
    }
    // std::clamp needs low <= high, and the setters accept a minimum above the maximum.
    const float low = std::min(m_minValue, m_maxValue);
    const float high = std::max(m_minValue, m_maxValue);
    float clamped = std::clamp(value, low, high);
    if (m_wholeNumbers) {
        clamped = std::round(clamped);
    }
    return clamped;
}

void Slider::Set(float value, bool notify) {
    const float clamped = ClampValue(value);
    if (clamped == m_value) {
        UpdateVisuals();
        return;
    }
    m_value = clamped;
    UpdateVisuals();
    if (notify) {
        m_onValueChanged.Invoke(m_value);
    }
}

float Slider::NormalizedValue() const {
    // Equal bounds would divide by zero. Swapped bounds still work: 7.5 in 10..0 gives -2.5 / -10
    // = 0.25.
    if (m_maxValue == m_minValue) {
        return 0.f;
    }
    return std::clamp((m_value - m_minValue) / (m_maxValue - m_minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float value) {
    const float t = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
    SetValue(m_minValue + (m_maxValue - m_minValue) * t);
}

void Slider::SetFillRect(GameObject* rect) {
    m_fillRect = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(GameObject* rect) {
    m_handleRect = rect;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const bool vertical = m_direction == Direction::BottomToTop || m_direction == Direction::TopToBottom;
    const bool reversed = m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    auto setAxis = [axis](Vector2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
    // At t = 0.25 a left-to-right fill spans 0..0.25 with the handle at 0.25; right-to-left it
    // spans 0.75..1 with the handle at 0.75.
    if (GameObject* fill = m_fillRect.Get()) {
        RectTransform& rect = fill->UiRect();
        setAxis(rect.anchorMin, reversed ? 1.f - t : 0.f);
        setAxis(rect.anchorMax, reversed ? 1.f : t);
    }
    if (GameObject* handle = m_handleRect.Get()) {
        RectTransform& rect = handle->UiRect();
        const float at = reversed ? 1.f - t : t;
        setAxis(rect.anchorMin, at);
        setAxis(rect.anchorMax, at);
    }
}

void Slider::UpdateFromPointer(const PointerEventData& data) {
    // Measured over the fill's parent (the fill area), else the slider itself.
    GameObject* area = &GetGameObject();
    // The fill's own rectangle changes with the value, so it cannot serve as the scale for
    // measuring the pointer.
    if (GameObject* fill = m_fillRect.Get(); fill != nullptr && fill->Parent() != nullptr) {
        area = fill->Parent();
    }
    const std::optional<Vector2> local = UiGeometry::ScreenToLocalPoint(*area, data.position);
    if (!local) {
        return;
    }
    const Rect rect = area->LocalUiRect();
    const bool vertical = m_direction == Direction::BottomToTop || m_direction == Direction::TopToBottom;
    const float length = vertical ? rect.height : rect.width;
    if (length <= 0.f) {
        return;
    }
    // The rectangle need not start at 0: with x = -50 and width 200, local x 0 gives 50 / 200 =
    // 0.25. A pointer beyond an edge gives a fraction outside 0..1, which SetNormalizedValue
    // clamps.
    float t = vertical ? (local->y - rect.y) / length : (local->x - rect.x) / length;
    if (m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom) {
        t = 1.f - t;
    }
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) {
        UpdateFromPointer(data);
    }
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) {
        UpdateFromPointer(data);
    }
}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    m_fillRect = map.Remap(m_fillRect);
    m_handleRect = map.Remap(m_handleRect);
}

}  // namespace engine
