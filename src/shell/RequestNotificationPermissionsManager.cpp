/*
 * Puts a question about notifications to the player and remembers a lasting no. Build lays out the
 * widgets and hands them to the component, Start ties the two buttons to their handlers, and Init
 * fills in the texts, the trigger and the close callback for one question before showing it. The
 * trigger links the steps: OnCancel sends it with the analytics action and uses it as the
 * preference key for the opt-out. Cancelling ends in ClosePopup, which runs the callback and then
 * destroys the object.
 */
#include "shell/RequestNotificationPermissionsManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "logging/Logger.h"
#include "platform/Preferences.h"
#include "shell/AnalyticsHooks.h"
#include "shell/LocKit.h"
#include "shell/LocalNotificationsManager.h"
#include "shell/Localize.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace shell {

RequestNotificationPermissionsManager::OptOutStore& RequestNotificationPermissionsManager::OptOutStoreOf(
    engine::Engine& engine) {
    return engine.Services().Get<OptOutStore>();
}

std::string RequestNotificationPermissionsManager::CancelAction(bool askAgainToggleOn) {
    return "popup.requestnotification." + std::string(k_layerName) + ".cancel." +
           (askAgainToggleOn ? "True" : "False");
}

void RequestNotificationPermissionsManager::Start() {
    // Build only stores the button references; binding them here, when the popup starts, ties the
    // clicks to this object.
    PopupLayout::OnClick(m_acceptButton.Get(), *this, &RequestNotificationPermissionsManager::RequestAuthorization);
    PopupLayout::OnClick(m_cancelButton.Get(), *this, &RequestNotificationPermissionsManager::OnCancel);
}

void RequestNotificationPermissionsManager::Init(const std::string& pTitle, const std::string& pBody,
                                                 const std::string& pTrigger, std::function<void()> pOnClose) {
    const LocKit& texts = LocKit::Instance();
    if (m_titleTxt) {
        m_titleTxt->SetText(texts.Get(pTitle));
    }
    if (m_bodyTxt) {
        m_bodyTxt->SetText(texts.Get(pBody));
    }
    if (m_askAgainToggle) {
        m_askAgainToggle->SetIsOn(false);
    }
    m_trigger = pTrigger;
    if (pOnClose) {
        OnClose = std::move(pOnClose);
    }
    // Shown last, once the texts, toggle and trigger are in place, so a cancel cannot report the
    // trigger of an earlier question.
    GetGameObject().SetActive(true);
}

void RequestNotificationPermissionsManager::RequestAuthorization() {
    if (!LocalNotificationsManager::Authorized()) {
        logging::Logger::Instance().Info("RequestNotificationPermissionsManager: notifications stay off");
    }
}

void RequestNotificationPermissionsManager::OnCancel() {
    // A missing toggle counts as off. The state is read once, so the analytics action and the
    // stored opt-out agree.
    const bool dontAskAgain = m_askAgainToggle && m_askAgainToggle->IsOn();
    AnalyticsHooks::Action(GetEngine(), CancelAction(dontAskAgain), m_trigger, "user");
    // Only the switched-on state is written: a plain cancel neither stores 0 nor clears a 1 kept
    // earlier for this trigger.
    if (dontAskAgain) {
        platform::Preferences* preferences = OptOutStoreOf(GetEngine()).preferences;
        // Both failures end in a warning alone, and the popup closes either way; the callers then
        // find no new opt-out and may ask again.
        if (preferences == nullptr) {
            logging::Logger::Instance().Warning("RequestNotificationPermissionsManager: no preferences; the opt-out of " +
                                                m_trigger + " is not kept");
        } else if (!preferences->SetInt(m_trigger, 1)) {
            logging::Logger::Instance().Warning("RequestNotificationPermissionsManager: the opt-out of " + m_trigger +
                                                " could not be stored");
        }
    }
    // Last, because closing destroys the object that holds m_trigger and the toggle.
    ClosePopup();
}

void RequestNotificationPermissionsManager::ClosePopup() {
    if (OnClose) {
        // Runs from a copy, so a callback that assigns a new OnClose does not destroy the function
        // object while it is executing.
        const std::function<void()> onClose = OnClose;
        onClose();
    }
    // After the callback, which can therefore still read the popup's fields.
    GetEngine().Destroy(&GetGameObject());
}

void RequestNotificationPermissionsManager::DeclareAssetFields(AssetFields& fields) {
    // The base class adds its fields first, then come the five references that Build assigns. The
    // trigger and OnClose are not declared; Init supplies them for each question.
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_titleTxt);
    fields.Reference(m_bodyTxt);
    fields.Reference(m_acceptButton);
    fields.Reference(m_cancelButton);
    fields.Reference(m_askAgainToggle);
}

std::shared_ptr<engine::ObjectTemplate> RequestNotificationPermissionsManager::MakeTemplate() {
    return std::make_shared<engine::ObjectTemplate>(k_templateName, &Build);
}

void RequestNotificationPermissionsManager::Build(engine::GameObject& root) {
    PopupLayout::AddCanvas(root);
    PopupLayout::AddDimmer(root);

    engine::GameObject& panel = PopupLayout::Child(root, "IMG_Panel", {}, {900.f, 940.f});
    PopupLayout::AddImage(panel, "", PopupLayout::k_panelColor, true);
    engine::GameObject& bell = PopupLayout::Child(panel, "IMG_Notification", {0.f, 320.f}, {200.f, 200.f});
    PopupLayout::AddImage(bell, "icon_notification");
    engine::GameObject& title = PopupLayout::Child(panel, "TXT_Title", {0.f, 160.f}, {820.f, 110.f});
    engine::Label& titleLabel = PopupLayout::AddLabel(title, "", 60.f);
    engine::GameObject& body = PopupLayout::Child(panel, "TXT_Body", {0.f, -10.f}, {780.f, 220.f});
    engine::Label& bodyLabel = PopupLayout::AddLabel(body, "", 44.f);

    // The static texts below are keys, translated when the popup starts; the
    // title and body come translated from Init.
    engine::GameObject& toggleObject = PopupLayout::Child(panel, "TGL_AskAgain", {0.f, -190.f}, {640.f, 90.f});
    // Localize sits on the toggle, cancel and accept objects, whose texts are keys, and not on the
    // root, which also holds the title and body.
    toggleObject.AddComponent<Localize>();
    // The box is 80 wide around -275 and the text 540 wide around 50, so they cover -315 to -235
    // and -220 to 320: a gap of 15 inside the row's 640.
    engine::GameObject& box = PopupLayout::Child(toggleObject, "IMG_Box", {-275.f, 0.f}, {80.f, 80.f});
    engine::Image& boxImage = PopupLayout::AddImage(box, "", {0.9f, 0.9f, 0.95f, 1.f}, true);
    engine::GameObject& check = PopupLayout::Child(box, "IMG_Check", {}, {56.f, 56.f});
    engine::Image& checkImage = PopupLayout::AddImage(check, "", SceneTable::k_buttonColor);
    engine::GameObject& toggleText = PopupLayout::Child(toggleObject, "TXT_AskAgain", {50.f, 0.f}, {540.f, 90.f});
    PopupLayout::AddLabel(toggleText, "#notification_dont_ask_again", 40.f, engine::TextAlignment::Left);
    engine::Toggle& toggle = toggleObject.AddComponent<engine::Toggle>();
    toggle.SetTargetGraphic(&boxImage);
    toggle.SetCheckGraphic(&checkImage);
    toggle.SetIsOnWithoutNotify(false);

    engine::GameObject& cancel = PopupLayout::Child(panel, "BTN_Cancel", {-200.f, -350.f}, {360.f, 150.f});
    cancel.AddComponent<Localize>();
    engine::Button& cancelButton = PopupLayout::AddButton(cancel, "", PopupLayout::k_cancelColor, "#generic_cancel");
    engine::GameObject& accept = PopupLayout::Child(panel, "BTN_Accept", {200.f, -350.f}, {360.f, 150.f});
    accept.AddComponent<Localize>();
    engine::Button& acceptButton = PopupLayout::AddButton(accept, "", SceneTable::k_buttonColor, "#generic_accept");

    RequestNotificationPermissionsManager& popup = root.AddComponent<RequestNotificationPermissionsManager>();
    popup.m_titleTxt = &titleLabel;
    popup.m_bodyTxt = &bodyLabel;
    popup.m_acceptButton = &acceptButton;
    popup.m_cancelButton = &cancelButton;
    popup.m_askAgainToggle = &toggle;
}

}  // namespace shell
