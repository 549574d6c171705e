#include "shell/UiParts.h"

#include <utility>

#include "engine/GameObject.h"
#include "engine/ui/Label.h"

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
    label.SetRaycastTarget(false);
    return label;
}

}  // namespace shell
