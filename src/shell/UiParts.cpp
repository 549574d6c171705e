/*
 * Builds small pieces of UI as child objects with their components already set. The pieces stack:
 * a text button is a placed child with a coloured image and a stretched label, while an overlay is
 * a stretched root ready to receive such children. Nothing is kept between calls, so the caller
 * wires clicks on the returned references.
 */
#include "shell/UiParts.h"

#include <utility>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/Localize.h"
#include "shell/SceneTable.h"

namespace shell {

engine::GameObject& UiParts::Child(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                   engine::Vector2 size) {
    engine::GameObject& child = parent.CreateChild(std::move(name));
    child.UiRect().anchoredPosition = position;
    child.SetUiRectSize(size);
    return child;
}

engine::Label& UiParts::AddLabel(engine::GameObject& object, std::string_view text, float fontSize) {
    engine::Label& label = object.AddComponent<engine::Label>();
    label.SetText(std::string(text));
    label.SetFontSize(fontSize);
    label.SetAlignment(engine::TextAlignment::Center);
    // A label drawn over a button would otherwise be hit in place of the image beneath it.
    label.SetRaycastTarget(false);
    return label;
}

engine::Button& UiParts::AddTextButton(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                       engine::Vector2 size, engine::Color color, std::string_view text,
                                       float fontSize) {
    engine::GameObject& object = Child(parent, std::move(name), position, size);
    object.AddComponent<engine::Image>().SetColor(color);
    engine::Button& button = object.AddComponent<engine::Button>();
    // The text sits on its own child, stretched to the button's rectangle, so it follows any later
    // resize.
    engine::GameObject& label = object.CreateChild("Text");
    SceneTable::Stretch(label);
    AddLabel(label, text, fontSize);
    return button;
}

engine::GameObject& UiParts::Overlay(engine::GameObject& parent, std::string name, int sortingOrder,
                                     engine::Color shade) {
    engine::GameObject& root = parent.CreateChild(std::move(name));
    SceneTable::Stretch(root);
    engine::Canvas& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(sortingOrder);
    root.AddComponent<engine::GraphicRaycaster>();
    root.AddComponent<Localize>();
    // The test is on alpha alone: black at 0.5 adds the touch-catching image, while any colour at
    // alpha 0 adds none, leaving only the children to be hit.
    if (shade.a > 0.f) root.AddComponent<engine::Image>().SetColor(shade);
    return root;
}

}  // namespace shell
