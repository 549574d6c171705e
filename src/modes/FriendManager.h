#pragma once

#include <memory>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Label;
class ObjectTemplate;
}  // namespace engine

namespace modes {

class FriendsView;

// The lobby's friends panel and its open button. Nothing lists friends, so the
// open button hides itself at start and the panel stays closed; rows made from
// the row template work once a caller gives them a friend and a relationship.
class FriendManager : public shell::BaseComponent {
public:
    // Under `parent` (a canvas of the "Battle" scene): the open button (hidden
    // once started), the hidden panel with the code field, the add and close
    // buttons and the rows' list, and the hidden cancelled-match notice the
    // rows show.
    static FriendManager& Build(engine::GameObject& parent);

    // A row from the row template at the end of the list, wired to the panel's
    // notice; null without a list or template. Nothing in the game calls it:
    // it is how a caller (and the tests) would add a friend.
    FriendsView* AddRow();

    engine::Ref<engine::Button> openPanelBtn;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Button> addFriendBtn;
    engine::Ref<engine::Button> closePanelBtn;
    engine::Ref<engine::InputField> codeInput;
    std::shared_ptr<engine::ObjectTemplate> m_rowTemplate;
    engine::Ref<engine::GameObject> contentParent;
    engine::Ref<engine::GameObject> matchmakingController;
    engine::Ref<engine::GameObject> errorPopup;
    engine::Ref<engine::Label> errorPopupTitle;
    engine::Ref<engine::Label> errorPopupBody;

protected:
    void Awake() override;
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;
};

}  // namespace modes
