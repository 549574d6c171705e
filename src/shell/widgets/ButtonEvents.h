#pragma once

#include <memory>

#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiEvent.h"
#include "shell/BaseComponent.h"

namespace shell {

// Pointer events of an object with a long press: a press held HoldTime
// seconds raises onLongPressDown, and its release onLongPressUp instead of
// onClick. Every release raises onPointerUp last. Leaving the object only
// cancels a long press still pending. The long-press state lasts until the
// next press.
class ButtonEvents : public BaseComponent,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler,
                     public engine::IPointerExitHandler {
public:
    static constexpr float k_defaultHoldTime = 0.25f;

    engine::UiEvent<> onClick;
    engine::UiEvent<> onPointerDown;
    engine::UiEvent<> onPointerUp;
    engine::UiEvent<> onPointerClick;
    engine::UiEvent<> onLongPressDown;
    engine::UiEvent<> onLongPressUp;

    // Seconds of game time before a press becomes a long press.
    float HoldTime() const { return m_holdTime; }
    void SetHoldTime(float seconds) { m_holdTime = seconds; }
    bool Held() const { return m_held; }

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

    std::unique_ptr<engine::Component> Clone() const override;

private:
    static constexpr const char* k_longPressTimer = "LongPress";

    bool m_held = false;
    float m_holdTime = k_defaultHoldTime;
};

}  // namespace shell
