#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "backend/WebRequestHelper.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class Label;
class ObjectTemplate;
}  // namespace engine

namespace modes {

// One friend of the friends panel, with two buttons whose roles follow the
// relationship: accept or decline a request, invite the friend or remove them,
// or play or reject the friend's match invitation.
class FriendsView : public shell::BaseComponent {
public:
    // The relationship values of the friends commands' "kind"; rows also know
    // k_matchInvitation, a match invitation received from the friend.
    enum class Relationship { PENDING = 0, ACCEPTED = 1, DECLINED = 2, BLOCKED = 3 };
    static constexpr int k_matchInvitation = 5;

    static constexpr std::string_view k_updateCommand = "UpdateRelationship";
    static constexpr std::string_view k_removeInvitationCommand = "RemoveAcceptedInvitation";
    static constexpr std::string_view k_noInvitation = "NoInvitationFound";

    // The row template: a 900 x 160 strip with the name and the two buttons.
    static std::shared_ptr<engine::ObjectTemplate> MakeTemplate();
    static void Build(engine::GameObject& root);

    const std::string& FriendCode() const { return m_friendCode; }
    void SetFriendCode(std::string code) { m_friendCode = std::move(code); }
    const std::string& FriendEmail() const { return m_friendEmail; }
    void SetFriendEmail(std::string email) { m_friendEmail = std::move(email); }
    std::string UserNameTxt() const;
    void SetUserNameTxt(const std::string& name);

    void setButtons(int relationshipType);
    void acceptFriend();
    void declineFriend();
    void inviteFriend();
    void acceptPlayPetition();
    void rejectPlayInvitation();
    void removeFriend();
    // `payload`: the form fields, sent in their order.
    void JoinMatchmakingWithFriend(const backend::WebRequestHelper::Fields& payload, bool destroy);
    // False, and nothing sent, without an access token or a matchmaking address.
    bool PlayWithFriendsWebRequest(std::string_view endpoint, const backend::WebRequestHelper::Fields& payload,
                                   backend::WebRequestHelper::Completion onComplete,
                                   backend::WebRequestHelper::WebRequestErrorBehaviour errorBehaviour);

    // The join reply, as the HTTP helper's completion hands it over.
    void OnJoinReply(bool error, const std::string& text, bool destroy);

    engine::Ref<engine::Label> UserName;
    engine::Ref<engine::Label> leftButtonText;
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Label> rightButtonText;
    engine::Ref<engine::Button> rightButton;
    engine::Ref<engine::GameObject> matchmakingController;
    engine::Ref<engine::GameObject> popup;
    engine::Ref<engine::Label> popupTitle;
    engine::Ref<engine::Label> popupBody;
    engine::Event<> OnJoined;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void SendRelationship(const char* kind, bool acceptOnSuccess);

    std::string m_friendCode;
    std::string m_friendEmail;
};

}  // namespace modes
