/*
 * Shows one reusable message popup, filled anew at each call. Build makes the object tree and
 * stores references to the parts that change; ShowGenericNotification then sets texts, actions and
 * visibility while the content is switched off, and switches it on at the end. A click goes
 * through RunOrHide, which runs the stored action or, without one, hides the popup. Button
 * handlers are bound once, either on waking or at the first showing.
 */
#include "shell/GenericNotificationPopup.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/input/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Label.h"
#include "shell/ClickSound.h"
#include "shell/LocKit.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace shell {
namespace {

// Shows or hides a button's object and the slot that holds it; the label
// among its children gets the translated text.
void ShowButton(engine::Button* button, const std::string& text) {
    if (button == nullptr) {
        return;
    }
    engine::GameObject& object = button->GetGameObject();
    const bool show = !text.empty();
    object.SetActive(show);
    // The slot, not the button, is what the row lays out. Hiding the button alone would leave an
    // empty 400-wide slot in the row.
    if (engine::GameObject* slot = object.Parent()) {
        slot->SetActive(show);
    }
    if (show) {
        // The popup's content is switched off while this runs, so the lookup asks for inactive
        // objects as well.
        if (engine::Label* label = object.GetComponentInChildren<engine::Label>(true)) {
            label->SetText(LocKit::Instance().Get(text));
        }
    }
}

// Looks at the object's own flag. The parents are switched off during a showing's set-up, so a
// test of the whole chain would not tell which buttons were chosen.
bool IsShown(const engine::Button* button) { return button != nullptr && button->GetGameObject().ActiveSelf(); }

engine::Button& BuildButtonSlot(engine::GameObject& row, const char* slotName, const char* buttonName,
                                engine::Color color) {
    engine::GameObject& slot = PopupLayout::Child(row, slotName, {}, {400.f, 150.f});
    engine::GameObject& object = slot.CreateChild(buttonName);
    SceneTable::Stretch(object);
    return PopupLayout::AddButton(object, "", color, "");
}

}  // namespace

void GenericNotificationPopup::Awake() { BindButtons(); }

void GenericNotificationPopup::BindButtons() {
    // Both Awake and ShowGenericNotification come here, in either order. Without the flag the
    // handlers would be attached twice and one click would run its action twice.
    if (m_buttonsBound) {
        return;
    }
    m_buttonsBound = true;
    PopupLayout::OnClick(m_acceptButton.Get(), *this, &GenericNotificationPopup::AcceptListener);
    PopupLayout::OnClick(m_cancelButton.Get(), *this, &GenericNotificationPopup::CancelListener);
}

void GenericNotificationPopup::ShowGenericNotification(const std::string& body, const std::string& tittle,
                                                       const std::string& acceptText, Action accept,
                                                       const std::string& cancelText, Action cancel) {
    // A popup instantiated hidden has not woken yet.
    BindButtons();
    engine::Engine& engine = GetEngine();
    // The first name that finds an object ends the search, even if that object has no camera. If
    // neither name is found, the canvas keeps the camera it had.
    for (const char* cameraName : {"OrtoCamera", "OrtoCamera_UI"}) {
        if (engine::GameObject* object = engine.Find(cameraName)) {
            if (engine::Camera* camera = object->GetComponent<engine::Camera>()) {
                SetCamera(camera);
            }
            break;
        }
    }

    // Hides the content, not the root, so that the old texts and buttons are not seen while they
    // are replaced. The root is activated just below, and the content at the end.
    if (m_parent) {
        m_parent->SetActive(false);
    }
    Show(true);
    const LocKit& texts = LocKit::Instance();
    if (m_bodyTxt) {
        m_bodyTxt->SetText(texts.Get(body));
    }
    m_acceptAction = std::move(accept);
    m_cancelAction = std::move(cancel);

    if (m_titleTxt) {
        // The title's parent is the strip behind it, so an empty title removes the strip too. The
        // label then keeps its previous text, unseen.
        if (engine::GameObject* titleGroup = m_titleTxt->GetGameObject().Parent()) {
            titleGroup->SetActive(!tittle.empty());
        }
        if (!tittle.empty()) {
            m_titleTxt->SetText(texts.Get(tittle));
        }
    }
    ShowButton(m_cancelButton.Get(), cancelText);
    ShowButton(m_acceptButton.Get(), acceptText);

    // The row has no reference of its own and is reached from the accept button through its slot.
    engine::GameObject* slot = m_acceptButton ? m_acceptButton->GetGameObject().Parent() : nullptr;
    if (engine::GameObject* row = slot != nullptr ? slot->Parent() : nullptr) {
        // An earlier showing may have switched the row off, so it is switched on before the check.
        // With "OK" and "" it stays on with one button; with "" and "" it goes off again.
        row->SetActive(true);
        if (!IsShown(m_acceptButton.Get()) && !IsShown(m_cancelButton.Get())) {
            row->SetActive(false);
        }
    }
    if (m_parent) {
        m_parent->SetActive(true);
    }
}

void GenericNotificationPopup::SetCamera(engine::Camera* camera) {
    if (engine::Canvas* canvas = GetComponent<engine::Canvas>()) {
        canvas->SetWorldCamera(camera);
    }
}

void GenericNotificationPopup::Show(bool show) { GetGameObject().SetActive(show); }

void GenericNotificationPopup::AcceptListener() { RunOrHide(m_acceptAction); }

void GenericNotificationPopup::CancelListener() { RunOrHide(m_cancelAction); }

void GenericNotificationPopup::RunOrHide(const Action& buttonAction) {
    // The click sounds before the action, which may hide or refill the popup.
    PlayCommonClick();
    if (buttonAction) {
        // A copy: the action may show the popup again with new actions.
        const Action action = buttonAction;
        action();
    } else {
        Show(false);
    }
}

std::shared_ptr<engine::ObjectTemplate> GenericNotificationPopup::MakeTemplate() {
    return std::make_shared<engine::ObjectTemplate>(k_templateName, &Build);
}

void GenericNotificationPopup::Build(engine::GameObject& root) {
    PopupLayout::AddCanvas(root);
    // All visible parts hang under this child, so they can be switched off while the root with its
    // canvas stays active.
    engine::GameObject& parent = root.CreateChild("CNT_Parent");
    SceneTable::Stretch(parent);
    PopupLayout::AddDimmer(parent);

    engine::GameObject& panel = PopupLayout::Child(parent, "IMG_Panel", {0.f, 0.f}, {900.f, 760.f});
    PopupLayout::AddImage(panel, "", PopupLayout::k_panelColor, true);

    // Centred at 310 and 140 high, the strip spans 240 to 380 and so ends at the top edge of the
    // 760-high panel.
    engine::GameObject& titleGroup = PopupLayout::Child(panel, "CNT_Title", {0.f, 310.f}, {900.f, 140.f});
    PopupLayout::AddImage(titleGroup, "", PopupLayout::k_titleColor);
    engine::GameObject& title = PopupLayout::Child(titleGroup, "TXT_Title", {}, {840.f, 120.f});
    engine::Label& titleLabel = PopupLayout::AddLabel(title, "", 64.f);

    engine::GameObject& body = PopupLayout::Child(panel, "TXT_Body", {0.f, 40.f}, {800.f, 360.f});
    engine::Label& bodyLabel = PopupLayout::AddLabel(body, "", 48.f);

    engine::GameObject& row = PopupLayout::Child(panel, "CNT_Buttons", {0.f, -265.f}, {860.f, 150.f});
    // Two 400-wide slots and the 40 gap take 840 of the row's 860. The group only places the slots
    // and leaves their sizes alone; a single visible button is centred.
    auto& layout = row.AddComponent<engine::HorizontalLayoutGroup>();
    layout.SetSpacing(40.f);
    layout.SetChildAlignment(engine::TextAlignment::Center);
    layout.SetChildControlWidth(false);
    layout.SetChildControlHeight(false);
    layout.SetChildForceExpandWidth(false);
    layout.SetChildForceExpandHeight(false);
    // Cancel is created first and therefore stands on the left.
    engine::Button& cancel = BuildButtonSlot(row, "CNT_Cancel", "BTN_Cancel", PopupLayout::k_cancelColor);
    engine::Button& accept = BuildButtonSlot(row, "CNT_Accept", "BTN_Accept", SceneTable::k_buttonColor);

    GenericNotificationPopup& popup = root.AddComponent<GenericNotificationPopup>();
    popup.m_parent = &parent;
    popup.m_titleTxt = &titleLabel;
    popup.m_bodyTxt = &bodyLabel;
    popup.m_acceptButton = &accept;
    popup.m_cancelButton = &cancel;
}

}  // namespace shell
