#pragma once

#include <memory>
#include <string>

#include "engine/Ref.h"
#include "engine/Vector.h"
#include "engine/ui/Button.h"
#include "engine/tween/Color.h"
#include "engine/ui/Label.h"

namespace engine {
class Canvas;
class GameObject;
class Image;
class InputField;
class Sprite;
}  // namespace engine

namespace shell {

// The pieces the shared popups' templates are made of, on the 1080 x 1920
// reference layout of the game's canvases (units are reference pixels).
class PopupLayout {
public:
    // Above the menu scenes, their bars and the settings overlay, below the
    // reload notice and the loading screen.
    static constexpr int k_popupSortingOrder = 50;
    static constexpr engine::Color k_panelColor{0.14f, 0.16f, 0.24f, 1.f};
    static constexpr engine::Color k_dimColor{0.f, 0.f, 0.f, 0.6f};
    static constexpr engine::Color k_cancelColor{0.55f, 0.22f, 0.22f, 1.f};
    static constexpr engine::Color k_titleColor{0.66f, 0.46f, 0.22f, 1.f};
    static constexpr engine::Color k_tooltipColor{0.96f, 0.93f, 0.82f, 1.f};

    // A root screen canvas that takes touches, at `sortingOrder`.
    static engine::Canvas& AddCanvas(engine::GameObject& object, int sortingOrder = k_popupSortingOrder);
    // A child whose rectangle is `size`, centred `position` from its parent's centre.
    static engine::GameObject& Child(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                     engine::Vector2 size);
    // A full-size child that dims what lies behind and swallows the touches meant for it.
    static engine::GameObject& AddDimmer(engine::GameObject& parent);
    // An image of the named placeholder sprite (none when the name is empty), tinted.
    static engine::Image& AddImage(engine::GameObject& object, const std::string& sprite,
                                   engine::Color color = {1.f, 1.f, 1.f, 1.f}, bool raycastTarget = false);
    static engine::Label& AddLabel(engine::GameObject& object, std::string text, float fontSize,
                                   engine::TextAlignment alignment = engine::TextAlignment::Center);
    // A one-line text field on a light ground: its label on a child "Text" and,
    // shown while it is empty, `placeholder` on a child "Placeholder".
    static engine::InputField& AddInputField(engine::GameObject& object, std::string placeholder, float fontSize);
    // A button with its image and, on a full-size child "Text", its label.
    static engine::Button& AddButton(engine::GameObject& object, const std::string& sprite, engine::Color color,
                                     std::string text, float fontSize = 56.f);

    // Binds a click of `button` (none: nothing) to a handler of `target`, for as
    // long as the target lives.
    template <class T>
    static void OnClick(engine::Button* button, T& target, void (T::*handler)()) {
        if (button == nullptr) {
            return;
        }
        button->OnClick().AddListener([self = engine::Ref<T>(&target), handler] {
            if (T* live = self.Get()) (live->*handler)();
        });
    }
};

}  // namespace shell
