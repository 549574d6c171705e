/*
 * Shows one mail record as a popup and reports the player's choice through callbacks. ShowPopup,
 * or TryShowPopup with a record kept by InitPopup, stores the callbacks and a copy of the record;
 * Render then sets up texts and buttons behind an input block, and Appear reveals the panel and
 * lifts the block. OnRemove and OnClose go through Finish, which acts once and destroys the
 * object, while OnClaim leaves the popup open or hides it, depending on the record.
 */
#include "economy/ProtoPopup.h"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "logging/Console.h"
#include "shell/AnalyticsHooks.h"
#include "shell/ClickSound.h"
#include "shell/InputBlocker.h"
#include "shell/LocKit.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/UiParts.h"

namespace economy {
namespace {

constexpr engine::Color k_shade{0.f, 0.f, 0.f, 0.72f};
constexpr engine::Color k_frameColor{0.14f, 0.16f, 0.24f, 1.f};
constexpr engine::Color k_titleColor{1.f, 0.86f, 0.42f, 1.f};
constexpr engine::Color k_closeColor{0.72f, 0.2f, 0.2f, 1.f};
constexpr engine::Color k_removeColor{0.36f, 0.36f, 0.4f, 1.f};
constexpr engine::Color k_claimedColor{0.55f, 0.9f, 0.55f, 1.f};

bool HasText(const std::optional<std::string>& text) { return ProtopopupItem::HasText(text); }
bool IsPresent(const std::optional<std::string>& flag) { return ProtopopupItem::IsPresent(flag); }

// The backslash-n pairs of a translated body as line breaks.
std::string WithLineBreaks(std::string text) {
    // The search resumes just past the inserted break: a pair found at 1 shrinks to one character
    // there, and the next search starts at 2.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

// `bodyTextSize` as a positive number; anything else keeps the default size.
float BodyTextSize(const ProtopopupItem& record) {
    if (!HasText(record.bodyTextSize)) return ProtoPopup::k_defaultTextSize;
    const std::string& text = *record.bodyTextSize;
    float size = 0.f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    // from_chars stops at the first character it cannot use, so "40px" yields 40 but fails the end
    // check. The form !(size > 0.f) also refuses NaN, which size <= 0.f would let through. 1000 is
    // still accepted.
    if (error != std::errc{} || end != text.data() + text.size() || !(size > 0.f) || size > 1000.f) {
        logging::Console::WriteLine("[ProtoPopup] bodyTextSize \"" + text + "\" is not a size: " +
                                    std::to_string(static_cast<int>(ProtoPopup::k_defaultTextSize)) + " is used");
        return ProtoPopup::k_defaultTextSize;
    }
    return size;
}

// An unset reference is skipped, so a layout may leave out parts.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* target = object.Get()) target->SetActive(shown);
}

template <class T>
void SetShown(const engine::Ref<T>& component, bool shown) {
    if (T* target = component.Get()) target->GetGameObject().SetActive(shown);
}

void Rewire(const engine::Ref<engine::Button>& button, std::function<void()> action) {
    engine::Button* target = button.Get();
    if (target == nullptr) return;
    // Render wires the buttons anew for each ShowPopup; without this removal one tap would run the
    // old and the new action. An empty action leaves the button without effect.
    target->OnClick().RemoveAllListeners();
    if (action) target->OnClick().AddListener(std::move(action));
}

// A missing key is looked up as the empty string.
std::string Translate(const std::optional<std::string>& key) { return shell::LocKit::Instance().Get(key.value_or("")); }

// --- the plain look ---

engine::GameObject& Part(engine::GameObject& parent, const char* name, engine::Vector2 position, engine::Vector2 size) {
    return shell::UiParts::Child(parent, name, position, size);
}

engine::Label& AddLabel(engine::GameObject& object, float fontSize, engine::Color color = engine::Color::White()) {
    engine::Label& label = shell::UiParts::AddLabel(object, "", fontSize);
    label.SetColor(color);
    return label;
}

// `label`, when given, receives the button's text label so that the caller can change the wording
// later, as Render does for the claim button.
engine::Button& AddButton(engine::GameObject& object, engine::Color color, const char* text, float fontSize,
                          engine::Label** label = nullptr) {
    object.AddComponent<engine::Image>().SetColor(color);
    engine::Button& button = object.AddComponent<engine::Button>();
    engine::GameObject& textObject = object.CreateChild("Text");
    shell::SceneTable::Stretch(textObject);
    engine::Label& added = AddLabel(textObject, fontSize);
    added.SetText(text);
    if (label != nullptr) *label = &added;
    return button;
}

}  // namespace

void ProtoPopup::InitPopup(const ProtopopupItem& item) { protoItem = item; }

void ProtoPopup::TryShowPopup(std::function<void()> onClose, std::function<void()> onOpen) {
    if (!protoItem) {
        // Nothing kept: the queue must not wait on a popup that cannot show.
        logging::Console::WriteLine("[ProtoPopup] no record to show");
        if (onClose) onClose();
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    // The callbacks change places here: onOpen becomes the claim action and onClose the close
    // action.
    ShowPopup(*protoItem, std::move(onOpen), std::move(onClose), false, {});
}

void ProtoPopup::ShowPopup(const ProtopopupItem& item, Action onClaim, Action onClose, bool removable,
                           Action onRemove) {
    m_onClaim = std::move(onClaim);
    m_onClose = std::move(onClose);
    m_onRemove = std::move(onRemove);
    m_closed = false;
    // A record kept by InitPopup wins over `item`. The popup holds its own copy because OnClaim
    // and OnEnable read it long after this call has returned.
    m_shown = protoItem ? *protoItem : item;
    Render(*m_shown, false, removable);
}

void ProtoPopup::Render(const ProtopopupItem& record, bool viewed, bool removable) {
    // These are the default actions. They must be set before the branches below, which replace
    // some of them for particular records.
    Rewire(m_removeButton, [this] { OnRemove(); });
    Rewire(m_claimButton, [this] { OnClaim(); });
    Rewire(m_bgButton, [this] { OnClose(); });
    Rewire(m_backButton, [this] { OnClose(); });
    SetShown(m_backButton, true);
    // Input stays blocked from here until Appear shows the panel, so a tap cannot reach the screen
    // below in between.
    SetBlocking(true);
    // No picture is downloaded by this look, so both count as arrived.
    m_bodyDownloaded = true;
    m_headerDownloaded = true;
    // The panel alone is hidden; the root has to be active for the Appear routine to run on it.
    SetShown(m_parent, false);
    GetGameObject().SetActive(true);

    if (engine::Label* body = m_textBody.Get()) {
        body->SetText(WithLineBreaks(Translate(record.message)));
        body->SetFontSize(BodyTextSize(record));
    }

    const bool hasLoot = record.loot.has_value();
    SetShown(m_mailClaimLoot, hasLoot);
    SetShown(m_claimedLootText, false);
    if (hasLoot) {
        SetShown(m_mailOpenedLoot, viewed);
        SetShown(m_mailClosedLoot, !viewed);
        SetShown(m_claimedLootText, viewed);
        SetShown(m_claimButton, !viewed);
        SetShown(m_removeButton, viewed);
        // An unopened chest has no back button either; ShowClaimed brings it back after the claim.
        SetShown(m_backButton, viewed);
        // A chest not yet opened is claimed, never dismissed by a tap beside it.
        if (!viewed) Rewire(m_bgButton, {});
    }

    const bool hasTitle = HasText(record.headerText);
    for (const engine::Ref<engine::Label>& title : m_textTittle) {
        SetShown(title, hasTitle);
        if (hasTitle && title) title->SetText(Translate(record.headerText));
    }
    SetShown(m_subtittleText, HasText(record.subtittleText));
    if (HasText(record.subtittleText) && m_subtittleText) m_subtittleText->SetText(Translate(record.subtittleText));

    // This comes after the loot branch, so `removable` has the last word on the remove button
    // here. ShowClaimed can still show it later.
    SetShown(m_removeButton, removable);
    SetShown(m_claimText, true);
    std::string claimLabel;
    // The order of the tests is the priority of the labels: a record with both openShopTab and
    // openQuest reads as a shop link, and OnClaim tests those two in the same order.
    if (HasText(record.shopItemID)) {
        claimLabel = "#popup.see_offer";
        SetShown(m_claimButton, true);
    } else if (hasLoot) {
        claimLabel = "#mails_claim";
    } else if (IsPresent(record.openShopTab)) {
        claimLabel = "#shop_go";
    } else if (IsPresent(record.openQuest)) {
        claimLabel = "#quest_go";
    } else {
        claimLabel = "#generic_accept";
        // With nothing to claim or visit, accepting is the same as closing, so the button runs
        // OnClose and the separate back button appears only for removable records.
        Rewire(m_claimButton, [this] { OnClose(); });
        SetShown(m_backButton, removable);
    }
    if (m_claimText) m_claimText->SetText(shell::LocKit::Instance().Get(claimLabel));

    if (HasText(record.shopItemID)) {
        shell::AnalyticsHooks::Action(GetEngine(), "section.shop.open." + *record.shopItemID,
                                      "protopopup.package." + *record.shopItemID, "user");
    }

    // Activating the object above can run OnEnable, which starts an Appear of its own because the
    // panel is hidden. Stopping everything first leaves exactly one.
    StopAllCoroutines();
    StartCoroutine(Appear(IsPresent(record.waitImages)));
}

engine::Routine ProtoPopup::Appear(bool waitImages) {
    if (waitImages) {
        // Render has already set both flags, so with this look the wait finds them true at its
        // first check.
        engine::WaitUntil arrived{[this] { return m_bodyDownloaded && m_headerDownloaded; }};
        co_await arrived;
    } else {
        co_await engine::WaitForSeconds{k_appearDelay};
    }
    // The block is lifted in the same step that shows the panel, so the buttons answer as soon as
    // they are visible.
    SetBlocking(false);
    SetShown(m_parent, true);
}

void ProtoPopup::OnClaim() {
    if (m_closed || !m_shown) return;
    shell::PlayCommonClick();
    const ProtopopupItem& record = *m_shown;
    if (record.loot.has_value()) {
        // The look changes before the callback runs, so the claim button is already gone by then.
        // The popup stays open, and its back button later runs the close action through Finish.
        ShowClaimed();
        if (m_onClaim) m_onClaim();
    } else if (HasText(record.shopItemID)) {
        // The pack's purchase button belongs to the shop; until it is here the popup
        // stays open and its close button still works.
        logging::Console::WriteLine("[ProtoPopup] the purchase of " + *record.shopItemID + " opens with the shop");
    } else if (IsPresent(record.openShopTab)) {
        if (m_onClaim) m_onClaim();
        Hide();
        if (m_onRemove) m_onRemove();
        // The pack to open is handed over before the scene change, so that it is already there
        // when the shop scene starts.
        shell::ManageScenes::HandOver().MoveToPack = *record.openShopTab;
        shell::ManageScenes::ChangeActiveMenuScene("Shop");
    } else {
        // With Render's wiring this branch serves openQuest records, since a plain accept goes to
        // OnClose instead.
        if (IsPresent(record.openQuest) && m_onClaim) m_onClaim();
        Hide();
        if (m_onRemove) m_onRemove();
    }
}

void ProtoPopup::ShowClaimed() {
    SetShown(m_mailOpenedLoot, true);
    SetShown(m_claimedLootText, true);
    SetShown(m_mailClosedLoot, false);
    SetShown(m_claimButton, false);
    SetShown(m_removeButton, true);
    SetShown(m_backButton, true);
}

void ProtoPopup::OnRemove() { Finish(m_onRemove); }

void ProtoPopup::OnClose() { Finish(m_onClose); }

void ProtoPopup::Finish(const Action& action) {
    if (m_closed) return;
    // Set before the action runs, so an action that closes the popup again, or a second tap,
    // returns at the check above and cannot run a callback twice.
    m_closed = true;
    shell::PlayCommonClick();
    if (action) action();
    // Destruction comes after the action, so the action still finds the popup alive; OnDestroy
    // releases a block that is still held.
    GetEngine().Destroy(&GetGameObject());
}

// Unlike Finish, this keeps the object and does not mark it closed; the close action is not run.
void ProtoPopup::Hide() {
    SetBlocking(false);
    GetGameObject().SetActive(false);
}

void ProtoPopup::SetBlocking(bool blocking) {
    // m_blocking remembers whether this popup holds the block, so each enable is matched by one
    // disable. Hide, for example, releases it and then deactivates the object; the release in
    // OnDisable then does nothing.
    if (blocking == m_blocking) return;
    m_blocking = blocking;
    if (shell::InputBlocker* blocker = shell::InputBlocker::Instance()) {
        if (blocking) {
            blocker->EnableBlocking();
        } else {
            blocker->DisableBlocking();
        }
    }
}

void ProtoPopup::OnEnable() {
    // Resumes an appearance that was cut short by disabling. A popup with no record, one already
    // closed and one whose panel is already showing need no restart.
    if (!m_shown || m_closed || !m_parent || m_parent->ActiveSelf()) return;
    SetBlocking(true);
    StartCoroutine(Appear(IsPresent(m_shown->waitImages)));
}

void ProtoPopup::OnDisable() {
    // Its appearance stops with it: the blocker must not stay up meanwhile.
    SetBlocking(false);
}

void ProtoPopup::OnDestroy() {
    // Covers destruction while the panel was still waiting to appear, which would otherwise leave
    // the input blocked for the rest of the game.
    SetBlocking(false);
    BaseComponent::OnDestroy();
}

// Builds the whole popup on `root` and connects each part to the field Render uses. The component
// sits on the root and the visible parts under CNT_Popup, so Render can hide the picture while the
// component keeps running its routine.
void ProtoPopup::BuildPlainLook(engine::GameObject& root) {
    shell::SceneTable::Stretch(root);
    engine::Canvas& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(k_sortingOrder);
    root.AddComponent<engine::GraphicRaycaster>();
    ProtoPopup& popup = root.AddComponent<ProtoPopup>();

    engine::GameObject& parent = root.CreateChild("CNT_Popup");
    shell::SceneTable::Stretch(parent);
    popup.m_parent = &parent;

    // The shade is created before the frame, so the frame is drawn over it and only the area
    // around the frame shows it.
    engine::GameObject& shade = parent.CreateChild("BTN_Background");
    shell::SceneTable::Stretch(shade);
    shade.AddComponent<engine::Image>().SetColor(k_shade);
    popup.m_bgButton = &shade.AddComponent<engine::Button>();

    engine::GameObject& frame = Part(parent, "IMG_Frame", {0.f, 0.f}, {900.f, 1200.f});
    frame.AddComponent<engine::Image>().SetColor(k_frameColor);

    engine::Label& title = AddLabel(Part(frame, "TXT_Title", {0.f, 500.f}, {640.f, 120.f}), 64.f, k_titleColor);
    // Titles are a list because Render gives the same text to each of them; this look has one.
    popup.m_textTittle.emplace_back(&title);
    popup.m_subtittleText = &AddLabel(Part(frame, "TXT_Subtitle", {0.f, 410.f}, {780.f, 70.f}), 40.f);

    engine::Label& body = AddLabel(Part(frame, "TXT_Body", {0.f, 130.f}, {780.f, 420.f}), k_defaultTextSize);
    body.SetWordWrapping(true);
    popup.m_textBody = &body;

    // The two chest pictures fill the same square, and Render and ShowClaimed show one of them at
    // a time.
    engine::GameObject& chest = Part(frame, "CNT_MailLoot", {0.f, -215.f}, {240.f, 240.f});
    popup.m_mailClaimLoot = &chest;
    engine::GameObject& closed = chest.CreateChild("IMG_ChestClosed");
    shell::SceneTable::Stretch(closed);
    closed.AddComponent<engine::Image>().SetColor({0.55f, 0.36f, 0.16f, 1.f});
    popup.m_mailClosedLoot = &closed;
    engine::GameObject& opened = chest.CreateChild("IMG_ChestOpened");
    shell::SceneTable::Stretch(opened);
    opened.AddComponent<engine::Image>().SetColor({0.9f, 0.72f, 0.3f, 1.f});
    popup.m_mailOpenedLoot = &opened;

    // The claimed text shares its centre with the claim button below, which it replaces once the
    // loot is claimed.
    engine::Label& claimed = AddLabel(Part(frame, "TXT_Claimed", {0.f, -470.f}, {520.f, 120.f}), 52.f, k_claimedColor);
    claimed.SetText("Claimed");
    popup.m_claimedLootText = &claimed.GetGameObject();

    engine::Label* claimText = nullptr;
    popup.m_claimButton = &AddButton(Part(frame, "BTN_Claim", {0.f, -470.f}, {520.f, 150.f}),
                                     shell::SceneTable::k_buttonColor, "#generic_accept", 52.f, &claimText);
    popup.m_claimText = claimText;
    // The corner buttons clear the title: this one spans x 325 to 435, while the 640 wide title
    // ends at 320. The remove button mirrors it on the left.
    popup.m_backButton = &AddButton(Part(frame, "BTN_Back", {380.f, 540.f}, {110.f, 110.f}), k_closeColor, "X", 60.f);
    popup.m_removeButton =
        &AddButton(Part(frame, "BTN_Remove", {-380.f, 540.f}, {110.f, 110.f}), k_removeColor, "-", 60.f);

    // Hidden until a record is shown.
    root.SetActive(false);
}

}  // namespace economy
