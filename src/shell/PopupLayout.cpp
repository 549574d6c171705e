/*
 * Assembles popup objects from small building blocks, each adding components to an object the
 * caller supplies or to a new child of it. The larger blocks are built from the smaller ones: a
 * button or an input field is an image that takes touches, with labels on child objects that let
 * touches through. Objects need their rectangle before they are passed in, because some blocks
 * read the size once and do not follow later changes.
 */
#include "shell/PopupLayout.h"

#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "shell/SceneTable.h"

namespace shell {

engine::Canvas& PopupLayout::AddCanvas(engine::GameObject& object, int sortingOrder) {
    engine::Canvas& canvas = SceneTable::AddCanvas(object);
    canvas.SetSortingOrder(sortingOrder);
    object.AddComponent<engine::GraphicRaycaster>();
    return canvas;
}

engine::GameObject& PopupLayout::Child(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                       engine::Vector2 size) {
    engine::GameObject& child = parent.CreateChild(std::move(name));
    child.UiRect().anchoredPosition = position;
    child.SetUiRectSize(size);
    return child;
}

engine::GameObject& PopupLayout::AddDimmer(engine::GameObject& parent) {
    engine::GameObject& dimmer = parent.CreateChild("IMG_Dim");
    SceneTable::Stretch(dimmer);
    // The empty sprite name leaves a plain tinted rectangle; the raycast target is what makes it
    // catch touches.
    AddImage(dimmer, "", k_dimColor, true);
    return dimmer;
}

engine::Image& PopupLayout::AddImage(engine::GameObject& object, const std::string& sprite, engine::Color color,
                                     bool raycastTarget) {
    engine::Image& image = object.AddComponent<engine::Image>();
    if (!sprite.empty()) {
        // The sprite's rectangle is fixed from the object's current size, so size the object
        // first. Without a sprite name the size is not read at all.
        const engine::Vector2 size = object.UiRectSize();
        image.SetSprite(std::make_shared<engine::Sprite>(sprite, nullptr, engine::Rect{0.f, 0.f, size.x, size.y}));
    }
    image.SetColor(color);
    image.SetRaycastTarget(raycastTarget);
    return image;
}

engine::Label& PopupLayout::AddLabel(engine::GameObject& object, std::string text, float fontSize,
                                     engine::TextAlignment alignment) {
    engine::Label& label = object.AddComponent<engine::Label>();
    label.SetText(std::move(text));
    label.SetFontSize(fontSize);
    label.SetAlignment(alignment);
    label.SetWordWrapping(true);
    // Text must not catch touches, or it would take them from the button or field image behind it.
    label.SetRaycastTarget(false);
    return label;
}

engine::InputField& PopupLayout::AddInputField(engine::GameObject& object, std::string placeholder, float fontSize) {
    constexpr engine::Color k_groundColor{0.95f, 0.95f, 0.97f, 1.f};
    constexpr engine::Color k_textColor{0.1f, 0.1f, 0.14f, 1.f};
    constexpr engine::Color k_placeholderColor{0.5f, 0.5f, 0.56f, 1.f};
    constexpr float k_margin = 20.f;
    engine::Image& ground = AddImage(object, "", k_groundColor, true);
    engine::InputField& field = object.AddComponent<engine::InputField>();
    field.SetTargetGraphic(&ground);
    // The text area is derived from the rectangle as it stands now: 20 units off each side and 10
    // off top and bottom. A 600 x 100 field gives an inner area of 560 x 80, shared by the text
    // and the placeholder.
    const engine::Vector2 size = object.UiRect().sizeDelta;
    const engine::Vector2 inner{size.x - 2.f * k_margin, size.y - k_margin};
    engine::Label& text = AddLabel(Child(object, "Text", {}, inner), "", fontSize);
    text.SetColor(k_textColor);
    field.SetTextComponent(&text);
    engine::GameObject& shown = Child(object, "Placeholder", {}, inner);
    AddLabel(shown, std::move(placeholder), fontSize).SetColor(k_placeholderColor);
    field.SetPlaceholder(&shown);
    return field;
}

engine::Button& PopupLayout::AddButton(engine::GameObject& object, const std::string& sprite, engine::Color color,
                                       std::string text, float fontSize) {
    engine::Image& image = AddImage(object, sprite, color, true);
    engine::Button& button = object.AddComponent<engine::Button>();
    button.SetTargetGraphic(&image);
    engine::GameObject& label = object.CreateChild("Text");
    SceneTable::Stretch(label);
    // AddLabel turns wrapping on; a button's caption is switched back to a single line.
    AddLabel(label, std::move(text), fontSize).SetWordWrapping(false);
    return button;
}

}  // namespace shell
