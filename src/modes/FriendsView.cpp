/*
 * Runs one friend row: it gives the two buttons their roles and carries each click to the backend.
 * Friend requests and rejected invitations go through the command queue, and a successful reply
 * turns the row into an accepted friend's row or destroys it. Inviting and playing post to the
 * matchmaking service instead, and OnJoinReply then either starts the match check or shows the
 * cancelled notice. The friend's code and email are read when a click sends something, so they
 * must be set before the buttons are used.
 */
#include "modes/FriendsView.h"

#include <chrono>
#include <memory>
#include <optional>

#include "backend/CommandCaller.h"
#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "modes/MatchmakingManager.h"
#include "modes/MatchmakingResponse.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace modes {
namespace {

using shell::PopupLayout;
using Behaviour = backend::WebRequestHelper::WebRequestErrorBehaviour;

logging::Logger& Log() { return logging::Logger::Instance(); }

constexpr engine::Color k_rowColor{0.2f, 0.23f, 0.33f, 1.f};
constexpr engine::Color k_leftColor{0.22f, 0.56f, 0.3f, 1.f};

constexpr const char* k_cancelledTitle = "Match cancelled";
constexpr const char* k_cancelledBody = "Your match has been cancelled by your friend!!";

// An empty text stands both for no login record and for a record without an email; callers send it
// on as it is.
std::string LoginEmail() {
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    return record != nullptr ? record->Email.value_or("") : std::string();
}

// The pointer to member lets one function read whichever optional text the caller names. The local
// shared pointer keeps the profile alive while the text is copied out.
std::string ProfileMember(std::optional<std::string> data::ProfileData::*member) {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    return profile ? (*profile.*member).value_or("") : std::string();
}

// A JSON object of texts, in the order given.
std::string TextObject(std::initializer_list<std::pair<const char*, std::string>> members) {
    json::Writer writer;
    writer.BeginObject();
    for (const auto& [name, value] : members) {
        writer.Key(name);
        // Values go out as JSON texts, even the numeric ones: a kind of 1 is written as "1", in
        // quotes.
        writer.Value(value);
    }
    writer.EndObject();
    return writer.Take();
}

engine::Button& RowButton(engine::GameObject& row, const char* name, float x, engine::Color color,
                          engine::Ref<engine::Label>& text) {
    engine::GameObject& object = PopupLayout::Child(row, name, {x, 0.f}, {220.f, 110.f});
    engine::Button& button = PopupLayout::AddButton(object, "", color, "", 44.f);
    // The caption is made empty and handed back through `text`, so that setButtons can write it
    // later. Without a "Text" child the reference stays as it was.
    if (engine::GameObject* label = object.FindChild("Text")) text = label->GetComponent<engine::Label>();
    return button;
}

// Gives `button` one more action, kept for as long as the row lives.
void AddAction(engine::Button* button, FriendsView& row, void (FriendsView::*action)()) {
    PopupLayout::OnClick(button, row, action);
}

}  // namespace

std::shared_ptr<engine::ObjectTemplate> FriendsView::MakeTemplate() {
    return std::make_shared<engine::ObjectTemplate>("FriendsView", &Build);
}

void FriendsView::Build(engine::GameObject& root) {
    root.SetUiRectSize({900.f, 160.f});
    FriendsView& view = root.AddComponent<FriendsView>();
    PopupLayout::AddImage(root, "", k_rowColor);
    // Name and captions are left blank here because the template knows no friend; SetUserNameTxt
    // and setButtons fill them on the instance.
    engine::GameObject& name = PopupLayout::Child(root, "TXT_UserName", {-210.f, 0.f}, {440.f, 110.f});
    view.UserName = &PopupLayout::AddLabel(name, "", 48.f, engine::TextAlignment::Left);
    view.leftButton = &RowButton(root, "BTN_Left", 100.f, k_leftColor, view.leftButtonText);
    view.rightButton = &RowButton(root, "BTN_Right", 330.f, PopupLayout::k_cancelColor, view.rightButtonText);
}

// The label is the only place the name is kept. Without a label, reading gives an empty text and
// setting a name has no effect.
std::string FriendsView::UserNameTxt() const {
    const engine::Label* label = UserName.Get();
    return label != nullptr ? label->Text() : std::string();
}

void FriendsView::SetUserNameTxt(const std::string& name) {
    if (engine::Label* label = UserName.Get()) label->SetText(name);
}

// Picks captions and actions for a relationship and adds the actions to the buttons. It does not
// take earlier actions off, so a row that changes its role must have its listeners removed first,
// as SendRelationship does.
void FriendsView::setButtons(int relationshipType) {
    const char* left = nullptr;
    const char* right = nullptr;
    void (FriendsView::*leftAction)() = nullptr;
    void (FriendsView::*rightAction)() = nullptr;
    // The switch works on plain integers because k_matchInvitation, 5, is not a value of the
    // Relationship enum.
    switch (relationshipType) {
        case static_cast<int>(Relationship::PENDING):
            left = "Accept", leftAction = &FriendsView::acceptFriend;
            right = "Decline", rightAction = &FriendsView::declineFriend;
            break;
        case static_cast<int>(Relationship::ACCEPTED):
            left = "Invite", leftAction = &FriendsView::inviteFriend;
            right = "Remove", rightAction = &FriendsView::removeFriend;
            break;
        case k_matchInvitation:
            left = "Play", leftAction = &FriendsView::acceptPlayPetition;
            right = "Reject", rightAction = &FriendsView::rejectPlayInvitation;
            break;
        // Other values, DECLINED (2) and BLOCKED (3) among them, leave captions and actions
        // untouched.
        default: return;
    }
    // Past the switch both captions and both actions are set, since the default case has already
    // returned.
    if (engine::Label* label = leftButtonText.Get()) label->SetText(left);
    if (engine::Label* label = rightButtonText.Get()) label->SetText(right);
    AddAction(leftButton.Get(), *this, leftAction);
    AddAction(rightButton.Get(), *this, rightAction);
}

// The text "1" is the number of Relationship::ACCEPTED. On success the row stays and changes its
// buttons.
void FriendsView::acceptFriend() { SendRelationship("1", true); }

// The text "2" is the number of Relationship::DECLINED. On success the row is destroyed.
void FriendsView::declineFriend() { SendRelationship("2", false); }

// Sends the new relationship and waits for the reply before changing the row, so the buttons never
// show a state the backend has not confirmed. The player's own id is sent twice, as right_id and
// as modified_by.
void FriendsView::SendRelationship(const char* kind, bool acceptOnSuccess) {
    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) {
        Log().Error("FriendsView: no command queue; nothing sent");
        return;
    }
    const std::string self = ProfileMember(&data::ProfileData::ExternalId);
    commands->FriendsCommandJson(
        k_updateCommand,
        TextObject({{"left_id", m_friendCode}, {"right_id", self}, {"kind", kind}, {"modified_by", self}}), "",
        [this, acceptOnSuccess](bool error, std::string text, std::int64_t) {
            if (error) Log().Error("ERROR: there was an error sending to the database: " + text);
            Log().Info("From friends command returns");
            // A failed command leaves the row and its buttons as they were, so the player can
            // click again.
            if (error) return;
            if (!acceptOnSuccess) {
                // Nothing of the row is touched after this, hence the immediate return.
                GetEngine().Destroy(&GetGameObject());
                return;
            }
            // A newly accepted friend moves to the end of the list.
            GetGameObject().SetAsLastSibling();
            // Both buttons are cleared before setButtons adds the new actions. Otherwise one click
            // on the left button would run acceptFriend and inviteFriend together.
            if (engine::Button* button = leftButton.Get()) button->OnClick().RemoveAllListeners();
            if (engine::Button* button = rightButton.Get()) button->OnClick().RemoveAllListeners();
            setButtons(static_cast<int>(Relationship::ACCEPTED));
        },
        backend::CommandCaller(*this));
}

void FriendsView::rejectPlayInvitation() {
    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) {
        Log().Error("FriendsView: no command queue; nothing sent");
        return;
    }
    // The engine's clock is used, cut to whole milliseconds: a time 1.5 seconds after its epoch is
    // sent as "1500".
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        GetEngine().Clock().UtcNow().time_since_epoch());
    commands->FriendsCommandJson(
        k_removeInvitationCommand,
        TextObject({{"inviter", m_friendEmail}, {"invited", LoginEmail()}, {"ts", std::to_string(now.count())}}), "",
        [this](bool error, std::string text, std::int64_t) {
            if (error) Log().Error("ERROR: there was an error sending to the database: " + text);
            Log().Info("From friends command returns");
            // The invitation leaves the list only once the backend has removed it; after an error
            // the row stays.
            if (!error) GetEngine().Destroy(&GetGameObject());
        },
        backend::CommandCaller(*this));
}

void FriendsView::removeFriend() {
    Log().Info("Hey, you are removing a friend, but the implementation is not done yet!!");
}

// Here the player is the inviter, so the player's email fills both "inviter" and "name". The row
// is kept after joining, because the friend remains a friend.
void FriendsView::inviteFriend() {
    const std::string email = LoginEmail();
    JoinMatchmakingWithFriend({{"inviter", email},
                               {"invited", m_friendEmail},
                               {"name", email},
                               {"inviterName", ProfileMember(&data::ProfileData::Nickname)}},
                              false);
}

// The roles are swapped: the friend is the inviter and the player only gives a name. The row goes
// once the join succeeds, as the invitation is then used up.
void FriendsView::acceptPlayPetition() {
    JoinMatchmakingWithFriend({{"inviter", m_friendEmail}, {"name", LoginEmail()}}, true);
}

void FriendsView::JoinMatchmakingWithFriend(const backend::WebRequestHelper::Fields& payload, bool destroy) {
    Log().Info("JoinMatchmakingWithFriend");
    // The returned flag is not needed here: when nothing can be sent, the reason has been logged,
    // no reply arrives and the row stays unchanged.
    PlayWithFriendsWebRequest(
        MatchmakingManager::k_joinPath, payload,
        [self = engine::Ref<FriendsView>(this), destroy](bool error, std::string text, std::int64_t) {
            if (FriendsView* live = self.Get()) live->OnJoinReply(error, text, destroy);
        },
        Behaviour::GET_NEW_TOKEN);
}

void FriendsView::OnJoinReply(bool error, const std::string& text, bool destroy) {
    Log().Info("result: " + text);
    // The text is read before the error flag is looked at, so that a NoInvitationFound status is
    // acted on even when the request counts as failed.
    const std::optional<MatchmakingResponse> reply = ReadMatchmakingResponse(text);
    if (!reply) {
        Log().Error("JoinMatchmakingWithFriend: the reply is no matchmaking reply");
        return;
    }
    // The friend's match is gone, so the row is destroyed whatever `destroy` says. The texts are
    // written before the notice is made active.
    if (reply->status == k_noInvitation) {
        Log().Info("Tried to enter a match, but not found, so this should be closed");
        if (engine::Label* title = popupTitle.Get()) title->SetText(k_cancelledTitle);
        if (engine::Label* body = popupBody.Get()) body->SetText(k_cancelledBody);
        if (engine::GameObject* notice = popup.Get()) notice->SetActive(true);
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    // Any other failure changes nothing, and the buttons can be used again.
    if (error) {
        Log().Info("Error?");
        return;
    }
    // Either way the player is recorded as the inviter, and the pair stays
    // for the rest of the run.
    Invitation& invitation = MatchmakingManager::invitation();
    invitation.Inviter = LoginEmail();
    invitation.Invited = m_friendEmail;
    // The pair and this flag are set before OnJoined fires, so its listeners already find them in
    // place.
    MatchmakingManager::Instance().b_checking = true;
    OnJoined.Invoke();
    // The row owns OnJoined, so it is destroyed only after the event has run.
    if (destroy) GetEngine().Destroy(&GetGameObject());
}

// True means only that the request was handed to the HTTP helper; success or failure arrives
// through onComplete. On false onComplete is not called, so a caller that waits for it has to
// check the result.
bool FriendsView::PlayWithFriendsWebRequest(std::string_view endpoint, const backend::WebRequestHelper::Fields& payload,
                                            backend::WebRequestHelper::Completion onComplete,
                                            backend::WebRequestHelper::WebRequestErrorBehaviour errorBehaviour) {
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    // No login record, a record without a token and an empty token are treated alike.
    const std::string token = record != nullptr ? record->Token.value_or("") : std::string();
    if (token.empty()) {
        Log().Error("No token stored.");
        return false;
    }
    const std::optional<std::string>& base = backend::Constants::MatchmakingURL();
    if (!base) {
        Log().Error("FriendsView: no matchmaking address; nothing sent");
        return false;
    }
    // The token travels as a header, apart from the form fields in `payload`.
    backend::WebRequestHelper::POST(*base, endpoint, {{"X-Access-Token", token}}, payload, std::move(onComplete),
                                    errorBehaviour);
    return true;
}

void FriendsView::DeclareAssetFields(shell::AssetFields& fields) {
    // The base class comes first. The references are declared here, while the friend's code and
    // email are not: they have to be set on each row.
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(UserName);
    fields.Reference(leftButtonText);
    fields.Reference(leftButton);
    fields.Reference(rightButtonText);
    fields.Reference(rightButton);
    fields.Reference(matchmakingController);
    fields.Reference(popup);
    fields.Reference(popupTitle);
    fields.Reference(popupBody);
}

}  // namespace modes
