/*
 * Builds a question popup with two buttons and gives the buttons new callbacks at each showing.
 * MakeTemplate wraps Build, which creates the objects first and then stores the label and buttons
 * in the component. ShowPopup works only through those stored references.
 */
#include "shell/ConfirmationPopup.h"

#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "shell/Localize.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace shell {
namespace {

// The old listeners go even when the new callback is empty; otherwise a press would still run an
// earlier showing's action. An empty std::function throws when called, so it is not added.
void Bind(engine::Button* button, ConfirmationPopup::Callback callback) {
    if (button == nullptr) {
        return;
    }
    button->OnClick().RemoveAllListeners();
    if (callback) {
        button->OnClick().AddListener(std::move(callback));
    }
}

}  // namespace

void ConfirmationPopup::ShowPopup(const std::string& popupText, Callback okCallback, Callback cancelCallback) {
    GetGameObject().SetActive(true);
    RegisterButtonCallbacks(std::move(okCallback), std::move(cancelCallback));
    // A missing label skips only the text; the buttons are already bound by then.
    if (!popupText.empty() && m_popupText) {
        m_popupText->SetText(popupText);
    }
}

void ConfirmationPopup::RegisterButtonCallbacks(Callback okCallback, Callback cancelCallback) {
    Bind(m_okButton.Get(), std::move(okCallback));
    Bind(m_cancelButton.Get(), std::move(cancelCallback));
}

void ConfirmationPopup::DeclareAssetFields(AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_popupText);
    fields.Reference(m_okButton);
    fields.Reference(m_cancelButton);
}

std::shared_ptr<engine::ObjectTemplate> ConfirmationPopup::MakeTemplate() {
    return std::make_shared<engine::ObjectTemplate>(k_templateName, &Build);
}

void ConfirmationPopup::Build(engine::GameObject& root) {
    PopupLayout::AddCanvas(root);
    PopupLayout::AddDimmer(root);

    engine::GameObject& panel = PopupLayout::Child(root, "IMG_Panel", {}, {860.f, 560.f});
    PopupLayout::AddImage(panel, "", PopupLayout::k_panelColor, true);
    engine::GameObject& text = PopupLayout::Child(panel, "TXT_Popup", {0.f, 80.f}, {780.f, 300.f});
    engine::Label& label = PopupLayout::AddLabel(text, "", 48.f);

    // The two buttons' x offsets differ by 400 and each is 340 wide, which leaves 60 units between
    // them.
    engine::GameObject& cancel = PopupLayout::Child(panel, "BTN_Cancel", {-200.f, -170.f}, {340.f, 140.f});
    engine::Button& cancelButton = PopupLayout::AddButton(cancel, "", PopupLayout::k_cancelColor, "#generic_cancel");
    engine::GameObject& ok = PopupLayout::Child(panel, "BTN_Ok", {200.f, -170.f}, {340.f, 140.f});
    engine::Button& okButton = PopupLayout::AddButton(ok, "", SceneTable::k_buttonColor, "#generic_ok");
    // The button texts are keys, translated when the popup starts; the
    // question itself is shown as the caller gives it.
    cancel.AddComponent<Localize>();
    ok.AddComponent<Localize>();

    // The component comes last because it needs the label and buttons made above. Bind passes over
    // a button whose reference is null.
    ConfirmationPopup& popup = root.AddComponent<ConfirmationPopup>();
    popup.m_popupText = &label;
    popup.m_okButton = &okButton;
    popup.m_cancelButton = &cancelButton;
}

}  // namespace shell
