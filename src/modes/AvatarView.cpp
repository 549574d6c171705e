/*
 * Makes and drives one selectable avatar picture with a ring that marks it as chosen. Build
 * assembles the parts for the template, Init later gives an instance its name, picture and click
 * handler, and a click runs through Select to SetSelected, which shows the ring and tells the
 * listeners.
 */
#include "modes/AvatarView.h"

#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace modes {
namespace {

using shell::PopupLayout;

constexpr engine::Color k_ringColor{0.98f, 0.82f, 0.2f, 1.f};
constexpr engine::Color k_slotColor{0.22f, 0.25f, 0.36f, 1.f};

}  // namespace

std::shared_ptr<engine::ObjectTemplate> AvatarView::MakeTemplate() {
    return std::make_shared<engine::ObjectTemplate>("AvatarView", &Build);
}

void AvatarView::Build(engine::GameObject& root) {
    root.SetUiRectSize({k_size, k_size});
    AvatarView& view = root.AddComponent<AvatarView>();
    // The ring sits behind the bubble and shows around it.
    engine::GameObject& ring = PopupLayout::Child(root, "IMG_Selected", {}, {k_size, k_size});
    PopupLayout::AddImage(ring, "", k_ringColor);
    ring.SetActive(false);
    view.m_selected = &ring;
    // The bubble is the button.
    engine::GameObject& bubble = PopupLayout::Child(root, "BTN_Select", {}, {k_size - 24.f, k_size - 24.f});
    // The bubble measures 160 - 24 = 136 and shares the ring's centre, so 12 units of ring show on
    // each side.
    engine::Image& image = PopupLayout::AddImage(bubble, "", k_slotColor, true);
    engine::Button& select = bubble.AddComponent<engine::Button>();
    select.SetTargetGraphic(&image);
    view.m_image = &image;
    view.m_selectButton = &select;
}

void AvatarView::Init(const std::string& name, std::shared_ptr<engine::Sprite> sprite) {
    m_name = name;
    if (engine::Image* image = m_image.Get()) {
        image->SetSprite(std::move(sprite));
        // White replaces the slot colour so that the picture appears untinted.
        image->SetColor({1.f, 1.f, 1.f, 1.f});
    }
    PopupLayout::OnClick(m_selectButton.Get(), *this, &AvatarView::Select);
}

void AvatarView::Select() { SetSelected(true); }

// Only a selection raises OnSelected, even if the ring was already on. Deselecting stays silent,
// which lets the listening panel clear the former choice without starting another round.
void AvatarView::SetSelected(bool select) {
    if (engine::GameObject* mark = m_selected.Get()) mark->SetActive(select);
    if (select) OnSelected.Invoke(*this);
}

void AvatarView::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_image);
    fields.Reference(m_selected);
    fields.Reference(m_selectButton);
}

}  // namespace modes
