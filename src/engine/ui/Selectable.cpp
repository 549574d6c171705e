/*
 * Turns pointer events and settings into the look of a target graphic. Handlers and setters change
 * a flag or setting and then call ApplyState, which derives the state afresh from those flags and
 * writes both tint and override sprite. Since the state itself is not stored, code that changes
 * anything it depends on has to call ApplyState for the change to show.
 */
#include "engine/ui/Selectable.h"

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"

namespace engine {

// Copies the settings but not the pointer flags, so a clone made while the original is held down
// does not take over its press.
Selectable::Selectable(const Selectable& other)
    : Component(other),
      IPointerDownHandler(other),
      IPointerUpHandler(other),
      IPointerEnterHandler(other),
      IPointerExitHandler(other),
      m_interactable(other.m_interactable),
      m_transition(other.m_transition),
      m_targetGraphic(other.m_targetGraphic),
      m_spriteState(other.m_spriteState),
      m_colors(other.m_colors) {}

void Selectable::Awake() {
    // A graphic chosen beforehand is kept; otherwise the one on the same object is used.
    if (!m_targetGraphic) {
        m_targetGraphic = GetComponent<Graphic>();
    }
}

// Forgets the pointer, so that a control disabled while pressed or hovered does not come back
// looking that way.
void Selectable::OnDisable() {
    m_pointerDown = false;
    m_pointerInside = false;
    ApplyState();
}

void Selectable::SetInteractable(bool interactable) {
    m_interactable = interactable;
    if (!interactable) {
        // Only the press is dropped. The pointer may still be over the control, and if so it shows
        // as highlighted once interactable again.
        m_pointerDown = false;
    }
    ApplyState();
}

void Selectable::SetTransition(Transition transition) {
    m_transition = transition;
    ApplyState();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    m_targetGraphic = graphic;
    ApplyState();
}

// Null when the target is unset or is another kind of Graphic; ApplyState then leaves sprites
// alone and sets only the tint.
Image* Selectable::GetImage() const { return dynamic_cast<Image*>(m_targetGraphic.Get()); }

void Selectable::SetSpriteState(SpriteState state) {
    m_spriteState = std::move(state);
    ApplyState();
}

void Selectable::SetColors(ColorBlock colors) {
    m_colors = colors;
    ApplyState();
}

// The order of the tests is the precedence: disabled hides any pointer flag, and a press outranks
// hovering, so a held control stays Pressed after the pointer leaves it.
Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) {
        return State::Disabled;
    }
    if (m_pointerDown) {
        return State::Pressed;
    }
    return m_pointerInside ? State::Highlighted : State::Normal;
}

void Selectable::ApplyState() {
    Graphic* graphic = m_targetGraphic.Get();
    if (graphic == nullptr) {
        return;
    }
    const State state = CurrentState();
    if (m_transition == Transition::ColorTint) {
        switch (state) {
            case State::Normal: graphic->SetTint(m_colors.normalColor); break;
            case State::Highlighted: graphic->SetTint(m_colors.highlightedColor); break;
            case State::Pressed: graphic->SetTint(m_colors.pressedColor); break;
            case State::Disabled: graphic->SetTint(m_colors.disabledColor); break;
        }
    } else {
        // Resets the tint, or a colour from an earlier ColorTint transition would remain on the
        // graphic.
        graphic->SetTint(Color::White());
    }
    if (Image* image = GetImage()) {
        // Stays null in the Normal state and for transitions other than SpriteSwap, which replaces
        // an override left by an earlier state or transition.
        std::shared_ptr<Sprite> sprite;
        if (m_transition == Transition::SpriteSwap) {
            switch (state) {
                case State::Normal: break;
                case State::Highlighted: sprite = m_spriteState.highlightedSprite; break;
                case State::Pressed: sprite = m_spriteState.pressedSprite; break;
                case State::Disabled: sprite = m_spriteState.disabledSprite; break;
            }
        }
        image->SetOverrideSprite(std::move(sprite));
    }
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) {
        m_pointerDown = true;
    }
    ApplyState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without asking IsInteractable, so a release is not missed if the control became
    // disabled during the press.
    m_pointerDown = false;
    ApplyState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    // Recorded even while not interactable, so that the right state shows as soon as the control
    // is enabled under a resting pointer.
    m_pointerInside = true;
    ApplyState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_pointerInside = false;
    ApplyState();
}

void Selectable::RemapReferences(const CloneMap& map) { m_targetGraphic = map.Remap(m_targetGraphic); }

}  // namespace engine
