/*
 * Builds the friends panel and its notice as an object tree in code, then produces friend rows for
 * it on request. Build creates the objects and stores references to them in the component's
 * fields, and the other methods work from those fields. AddRow instantiates the row template under
 * the list and hands each row the shared notice, so Build has to run, or the references be filled
 * in some other way, before a row can be made. What the buttons of a row do is decided in
 * FriendsView, not here.
 */
#include "modes/FriendManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "modes/FriendsView.h"
#include "shell/LocKit.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace modes {
namespace {

using shell::PopupLayout;

constexpr engine::Color k_listColor{0.1f, 0.11f, 0.17f, 1.f};

// These are keys, not shown words. Text looks them up while Build runs, so the labels receive the
// wording of that moment.
constexpr const char* k_openText = "#friends_open";
constexpr const char* k_titleText = "#friends_title";
constexpr const char* k_codeText = "#friends_code";
constexpr const char* k_addText = "#friends_add";
constexpr const char* k_closeText = "#generic_ok";

std::string Text(const char* key) { return shell::LocKit::Instance().Get(key); }

}  // namespace

FriendManager& FriendManager::Build(engine::GameObject& parent) {
    engine::GameObject& root = parent.CreateChild("FriendManager");
    shell::SceneTable::Stretch(root);
    // The component is added before the objects below exist, so that each one can be stored in its
    // field as soon as it is made.
    FriendManager& friends = root.AddComponent<FriendManager>();

    engine::GameObject& open = PopupLayout::Child(root, "BTN_Friends", {400.f, 560.f}, {220.f, 110.f});
    friends.openPanelBtn = &PopupLayout::AddButton(open, "", shell::SceneTable::k_buttonColor, Text(k_openText), 44.f);

    engine::GameObject& panel = root.CreateChild("CNT_Friends");
    shell::SceneTable::Stretch(panel);
    PopupLayout::AddDimmer(panel);
    friends.panel = &panel;
    engine::GameObject& frame = PopupLayout::Child(panel, "IMG_Panel", {}, {960.f, 1400.f});
    PopupLayout::AddImage(frame, "", PopupLayout::k_panelColor, true);
    engine::GameObject& title = PopupLayout::Child(frame, "TXT_Title", {0.f, 610.f}, {880.f, 100.f});
    PopupLayout::AddLabel(title, Text(k_titleText), 60.f);
    // Taking the position as the centre, the field spans -430 to 130 and the add button beside it
    // 170 to 430, which leaves a gap of 40 inside the 960 wide frame.
    engine::GameObject& code = PopupLayout::Child(frame, "INP_FriendCode", {-150.f, 480.f}, {560.f, 120.f});
    friends.codeInput = &PopupLayout::AddInputField(code, Text(k_codeText), 52.f);
    engine::GameObject& add = PopupLayout::Child(frame, "BTN_AddFriend", {300.f, 480.f}, {260.f, 120.f});
    friends.addFriendBtn = &PopupLayout::AddButton(add, "", shell::SceneTable::k_buttonColor, Text(k_addText), 48.f);

    engine::GameObject& list = PopupLayout::Child(frame, "CNT_FriendList", {0.f, -30.f}, {920.f, 860.f});
    PopupLayout::AddImage(list, "", k_listColor);
    engine::VerticalLayoutGroup& rows = list.AddComponent<engine::VerticalLayoutGroup>();
    // With rows 160 high, five of them take 5 x 160 + 4 x 12 = 848 of the list's 860.
    rows.SetSpacing(12.f);
    rows.SetChildAlignment(engine::TextAlignment::Top);
    // The group only places the rows. Width and height control and expansion are off so that each
    // row keeps the size FriendsView::Build gives it.
    rows.SetChildControlWidth(false);
    rows.SetChildControlHeight(false);
    rows.SetChildForceExpandWidth(false);
    rows.SetChildForceExpandHeight(false);
    friends.contentParent = &list;
    // One template serves the whole panel; AddRow makes a new instance from it on each call.
    friends.m_rowTemplate = FriendsView::MakeTemplate();

    engine::GameObject& close = PopupLayout::Child(frame, "BTN_FriendsClose", {0.f, -580.f}, {380.f, 140.f});
    friends.closePanelBtn = &PopupLayout::AddButton(close, "", shell::SceneTable::k_buttonColor, Text(k_closeText));
    panel.SetActive(false);

    // The notice a row shows when its friend's match is gone; it outlives the row.
    engine::GameObject& notice = root.CreateChild("CNT_FriendNotice");
    // The notice hangs from the root and not from a row because OnJoinReply shows it and then
    // destroys the row that asked for it.
    shell::SceneTable::Stretch(notice);
    PopupLayout::AddDimmer(notice);
    engine::GameObject& box = PopupLayout::Child(notice, "IMG_Panel", {}, {900.f, 600.f});
    PopupLayout::AddImage(box, "", PopupLayout::k_panelColor, true);
    engine::GameObject& noticeTitle = PopupLayout::Child(box, "TXT_Title", {0.f, 200.f}, {820.f, 110.f});
    // Title and body start empty: the row that shows the notice writes both texts first.
    friends.errorPopupTitle = &PopupLayout::AddLabel(noticeTitle, "", 60.f);
    engine::GameObject& noticeBody = PopupLayout::Child(box, "TXT_Body", {0.f, 20.f}, {820.f, 220.f});
    friends.errorPopupBody = &PopupLayout::AddLabel(noticeBody, "", 48.f);
    engine::GameObject& ok = PopupLayout::Child(box, "BTN_NoticeOk", {0.f, -200.f}, {380.f, 140.f});
    engine::Button& okButton = PopupLayout::AddButton(ok, "", shell::SceneTable::k_buttonColor, Text(k_closeText));
    // The listener keeps a Ref and asks it again on each click, so a click after the notice object
    // is gone does nothing.
    const engine::Ref<engine::GameObject> noticeRef(notice);
    okButton.OnClick().AddListener([noticeRef] {
        if (engine::GameObject* live = noticeRef.Get()) live->SetActive(false);
    });
    notice.SetActive(false);
    friends.errorPopup = &notice;
    return friends;
}

void FriendManager::Awake() {
    if (engine::InputField* field = codeInput.Get()) field->SetShouldHideMobileInput(false);
}

void FriendManager::Start() {
    // The button's whole object is switched off, so its picture and caption go along with the
    // click area.
    if (engine::Button* open = openPanelBtn.Get()) open->GetGameObject().SetActive(false);
}

// The row comes back without a friend. The caller sets the code, email and name and then calls
// setButtons; until then the buttons have no captions and none of the row's actions. The result
// must be checked, since an instance without a FriendsView also gives null.
FriendsView* FriendManager::AddRow() {
    engine::GameObject* parent = contentParent.Get();
    if (parent == nullptr || !m_rowTemplate) return nullptr;
    FriendsView* row = GetEngine().Instantiate(*m_rowTemplate, parent).GetComponent<FriendsView>();
    if (row == nullptr) return nullptr;
    row->matchmakingController = matchmakingController;
    // The rows share one notice: only the references are handed on, so a later message replaces
    // the texts of an earlier one.
    row->popup = errorPopup;
    row->popupTitle = errorPopupTitle;
    row->popupBody = errorPopupBody;
    return row;
}

void FriendManager::DeclareAssetFields(shell::AssetFields& fields) {
    // The base class declares its fields first. The list covers the references held by this class,
    // so a new one in the header belongs here as well.
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(openPanelBtn);
    fields.Reference(panel);
    fields.Reference(addFriendBtn);
    fields.Reference(closePanelBtn);
    fields.Reference(codeInput);
    fields.Reference(m_rowTemplate);
    fields.Reference(contentParent);
    fields.Reference(matchmakingController);
    fields.Reference(errorPopup);
    fields.Reference(errorPopupTitle);
    fields.Reference(errorPopupBody);
}

}  // namespace modes
