/*
 * Builds the common pieces of popups in code: an overlay root with its own canvas, then panels,
 * boxes, labels, icons, rows and buttons placed as its children. Most helpers create a child at a
 * position and size, add components to it and return a reference for the caller to adjust.
 * RewardIconTemplate combines them into a template that lays out one reward icon per instance.
 */
#include "economy/PopupParts.h"

#include "economy/ShopPackItem.h"
#include "engine/GameObject.h"
#include "engine/Rect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/Localize.h"
#include "shell/SceneTable.h"
#include "shell/UiParts.h"

namespace economy {

// A 64 x 64 placeholder known by its name. Each call makes a new sprite, so equal names do not
// share one.
std::shared_ptr<engine::Sprite> PopupParts::SpriteNamed(const std::string& name) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f});
}

engine::GameObject& PopupParts::Overlay(engine::GameObject& parent, std::string name, int sortingOrder, bool shade) {
    return MakeOverlay(parent.CreateChild(std::move(name)), sortingOrder, shade);
}

engine::GameObject& PopupParts::MakeOverlay(engine::GameObject& root, int sortingOrder, bool shade) {
    shell::SceneTable::Stretch(root);
    engine::Canvas& canvas = root.AddComponent<engine::Canvas>();
    // The override lets this canvas sort by its own sortingOrder although it sits under another
    // canvas.
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(sortingOrder);
    root.AddComponent<engine::GraphicRaycaster>();
    if (shade) root.AddComponent<engine::Image>().SetColor(k_shade);
    root.AddComponent<shell::Localize>();
    return root;
}

engine::GameObject& PopupParts::Panel(engine::GameObject& parent, engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject& panel = shell::UiParts::Child(parent, "Panel", position, size);
    panel.AddComponent<engine::Image>().SetColor(k_panelColor);
    return panel;
}

engine::GameObject& PopupParts::Box(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                    engine::Vector2 size) {
    engine::GameObject& box = shell::UiParts::Child(parent, std::move(name), position, size);
    engine::Image& image = box.AddComponent<engine::Image>();
    image.SetColor(k_boxColor);
    // A box is decoration: with raycasts off it does not catch touches meant for what lies behind
    // it.
    image.SetRaycastTarget(false);
    return box;
}

engine::Label& PopupParts::Text(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                engine::Vector2 size, float fontSize, std::string_view text) {
    return shell::UiParts::AddLabel(shell::UiParts::Child(parent, std::move(name), position, size), text, fontSize);
}

// The sprite's name also becomes the name of the child object.
engine::Image& PopupParts::Icon(engine::GameObject& parent, const std::string& sprite, engine::Vector2 position,
                                engine::Vector2 size) {
    engine::Image& image = shell::UiParts::Child(parent, sprite, position, size).AddComponent<engine::Image>();
    image.SetSprite(SpriteNamed(sprite));
    image.SetRaycastTarget(false);
    return image;
}

engine::GameObject& PopupParts::Row(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                    engine::Vector2 size) {
    engine::GameObject& row = shell::UiParts::Child(parent, std::move(name), position, size);
    engine::HorizontalLayoutGroup& layout = row.AddComponent<engine::HorizontalLayoutGroup>();
    layout.SetChildAlignment(engine::TextAlignment::Center);
    layout.SetSpacing(24.f);
    // With child control and forced expansion off, the group places the children but does not
    // resize them. Two icons 150 wide with the 24 spacing take 324 units, from 162 left of the
    // centre to 162 right of it.
    layout.SetChildControlWidth(false);
    layout.SetChildControlHeight(false);
    layout.SetChildForceExpandWidth(false);
    layout.SetChildForceExpandHeight(false);
    return row;
}

engine::Button& PopupParts::TextButton(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                       engine::Vector2 size, engine::Color colour, std::string_view text,
                                       float fontSize) {
    engine::GameObject& object = shell::UiParts::Child(parent, std::move(name), position, size);
    object.AddComponent<engine::Image>().SetColor(colour);
    engine::Button& button = object.AddComponent<engine::Button>();
    // An empty text creates no label object at all, which leaves the button's face free for the
    // caller's own content.
    if (!text.empty()) {
        engine::GameObject& label = object.CreateChild("Text");
        shell::SceneTable::Stretch(label);
        shell::UiParts::AddLabel(label, text, fontSize);
    }
    return button;
}

std::shared_ptr<engine::ObjectTemplate> PopupParts::RewardIconTemplate() {
    // The function captures nothing, so the template depends on no object that could be gone when
    // an instance is made.
    return std::make_shared<engine::ObjectTemplate>("RewardIcon", [](engine::GameObject& root) {
        root.SetUiRectSize({150.f, 170.f});
        engine::Image& background = root.AddComponent<engine::Image>();
        background.SetColor(k_boxColor);
        background.SetRaycastTarget(false);
        ShopPackItem& item = root.AddComponent<ShopPackItem>();
        // The picture and the amount meet without overlapping: 110 high around y 20 reaches down
        // to -35, and 50 high around -60 spans -85 to -35, which ends at the lower edge of the 170
        // high root.
        item.m_Sprite = Icon(root, "IMG_Reward", {0.f, 20.f}, {110.f, 110.f});
        item.m_amountText = Text(root, "TXT_Amount", {0.f, -60.f}, {150.f, 50.f}, 36.f);
    });
}

}  // namespace economy
