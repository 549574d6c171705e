/*
 * Turns presses into click and long-press events with a named timer, which a release or an exit
 * cancels. m_held, set when the timer fires, decides whether the release raises onClick or
 * onLongPressUp.
 */
#include "shell/widgets/ButtonEvents.h"

namespace shell {

std::unique_ptr<engine::Component> ButtonEvents::Clone() const {
    auto copy = std::make_unique<ButtonEvents>(*this);
    // A copy made in mid-press must not start out held, since no press of its own led to that
    // state.
    copy->m_held = false;
    return copy;
}

void ButtonEvents::OnPointerDown(engine::PointerEventData&) {
    m_held = false;
    onPointerDown.Invoke();
    // A second finger pressing restarts the wait rather than scheduling twice.
    CancelInvoke(k_longPressTimer);
    Invoke(k_longPressTimer, m_holdTime, [this] {
        m_held = true;
        onLongPressDown.Invoke();
    });
}

void ButtonEvents::OnPointerUp(engine::PointerEventData&) {
    CancelInvoke(k_longPressTimer);
    if (m_held) {
        onLongPressUp.Invoke();
    } else {
        onClick.Invoke();
    }
    onPointerUp.Invoke();
}

void ButtonEvents::OnPointerClick(engine::PointerEventData&) { onPointerClick.Invoke(); }

void ButtonEvents::OnPointerExit(engine::PointerEventData&) { CancelInvoke(k_longPressTimer); }

}  // namespace shell
