/*
 * Switches a tab between two looks by showing one image object and hiding the other, and forwards
 * clicks on its button to callers together with the tab itself.
 */
#include "collection/SquadSelector.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"

namespace collection {
namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* held = object.Get()) held->SetActive(shown);
}

}  // namespace

void SquadSelector::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_selectedImage);
    fields.Reference(m_notSelectedImage);
}

void SquadSelector::RegisterOnClickCallback(std::function<void(SquadSelector&)> selectorCallback) {
    engine::Button* button = m_button.Get();
    if (button == nullptr || !selectorCallback) return;
    // The listener keeps a Ref instead of a bare this and resolves it on each click, so a click
    // for which the Ref gives null skips the callback.
    const engine::Ref<SquadSelector> self(*this);
    button->OnClick().AddListener([self, selectorCallback] {
        if (SquadSelector* tab = self.Get()) selectorCallback(*tab);
    });
}

void SquadSelector::Select() {
    Show(m_selectedImage, true);
    Show(m_notSelectedImage, false);
}

void SquadSelector::Deselect() {
    Show(m_selectedImage, false);
    Show(m_notSelectedImage, true);
}

}  // namespace collection
