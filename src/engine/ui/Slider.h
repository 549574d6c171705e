#pragma once

#include <memory>

#include "engine/ui/PointerEventData.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A value between a minimum and a maximum shown as a bar: the fill rectangle
// spans the normalised value of its parent (its anchors), the handle sits at
// it. Pressing or dragging on the slider sets the value from the pointer.
class Slider : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Slider() = default;
    Slider(const Slider&) = default;

    float MinValue() const { return m_minValue; }
    void SetMinValue(float value);
    float MaxValue() const { return m_maxValue; }
    void SetMaxValue(float value);
    bool WholeNumbers() const { return m_wholeNumbers; }
    void SetWholeNumbers(bool whole);
    Direction GetDirection() const { return m_direction; }
    void SetDirection(Direction direction);

    float Value() const { return m_value; }
    // Clamped into range (and rounded for whole numbers); raises
    // OnValueChanged when the stored value changes.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    // 0..1 between min and max (0 when they are equal).
    float NormalizedValue() const;
    void SetNormalizedValue(float value);
    UiEvent<float>& OnValueChanged() { return m_onValueChanged; }

    GameObject* FillRect() const { return m_fillRect.Get(); }
    void SetFillRect(GameObject* rect);
    GameObject* HandleRect() const { return m_handleRect.Get(); }
    void SetHandleRect(GameObject* rect);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Slider>(*this); }
    void RemapReferences(const CloneMap& map) override;

private:
    void Set(float value, bool notify);
    float ClampValue(float value) const;
    void UpdateVisuals();
    void UpdateFromPointer(const PointerEventData& data);

    float m_minValue = 0.f;
    float m_maxValue = 1.f;
    bool m_wholeNumbers = false;
    float m_value = 0.f;
    Direction m_direction = Direction::LeftToRight;
    Ref<GameObject> m_fillRect;
    Ref<GameObject> m_handleRect;
    UiEvent<float> m_onValueChanged;
};

}  // namespace engine
