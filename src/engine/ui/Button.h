#pragma once

#include <memory>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A pressable control: a click (down and up on it) runs OnClick's listeners
// while it is interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    Button() = default;
    Button(const Button&) = default;

    UiEvent<>& OnClick() { return m_onClick; }

    // Runs the click as a press would, when interactable.
    void Press();

    void OnPointerClick(PointerEventData& data) override;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Button>(*this); }

private:
    UiEvent<> m_onClick;
};

}  // namespace engine
