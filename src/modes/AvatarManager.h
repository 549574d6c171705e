#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class ObjectTemplate;
}  // namespace engine

namespace modes {

class AvatarView;

// The lobby's nickname and avatar panel ("CNT_SetNicknameAvatar"): a nickname
// field, one choice per species of the tables' avatar list (under
// "CNT_Avatars"), a submit and a back button, and the two marks shown for a
// missing nickname or avatar. Submitting sends "SetUsernameAvatar" while the
// profile still lacks either; OnSubmit follows once the profile holds both.
class AvatarManager : public shell::BaseComponent {
public:
    static constexpr std::string_view k_objectName = "CNT_SetNicknameAvatar";
    static constexpr std::string_view k_avatarsName = "CNT_Avatars";
    static constexpr std::string_view k_command = "SetUsernameAvatar";
    // Seconds an error mark stays.
    static constexpr float k_errorSeconds = 2.f;

    // The panel, hidden, stretched over `parent` (a canvas of the "Battle"
    // scene): a dimmed backdrop and a 960 x 1400 panel with the field, a grid
    // of choices, the marks and the two buttons.
    static AvatarManager& Build(engine::GameObject& parent);

    void LoadAvatars();
    void SelectAvatar(AvatarView& view);
    void SetUserAvatar();
    void ShowError(engine::GameObject& pError, float pDuration);

    engine::Event<> OnSubmit;
    engine::Ref<engine::GameObject> m_parent;
    engine::Ref<engine::InputField> m_usernameText;
    std::shared_ptr<engine::ObjectTemplate> m_avatarTemplate;
    engine::Ref<engine::Button> m_submitButton;
    engine::Ref<engine::Button> m_backButton;
    engine::Ref<engine::GameObject> m_nicknameError;
    engine::Ref<engine::GameObject> m_avatarError;
    engine::Ref<AvatarView> m_selectedAvatar;
    std::vector<engine::Ref<AvatarView>> avatarList;
    // Whether start has made the list (the enable steps select only then).
    bool m_listMade = false;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void ShowProfile();
    void Back();
    void OnReply(bool error, const std::string& reply);
};

}  // namespace modes
