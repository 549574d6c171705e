/*
 * Awake switches off the button's whole object; an unset reference is skipped.
 */
#include "modes/PVPProfileEditor.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"

namespace modes {

void PVPProfileEditor::Awake() {
    if (engine::Button* button = editButton.Get()) button->GetGameObject().SetActive(false);
}

}  // namespace modes
