/*
 * Sends pointer clicks and direct presses through one interactable check.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::Press() {
    if (IsInteractable()) {
        m_onClick.Invoke();
    }
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

}  // namespace engine
