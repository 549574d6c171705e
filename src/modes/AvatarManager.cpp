/*
 * Builds and runs the panel where a player picks a nickname and an avatar and sends both to the
 * backend. Build makes the hierarchy inactive and fills the references; after the first activation
 * Start makes the avatar choices from the game tables and connects the buttons. A click on a
 * choice arrives in SelectAvatar through the view's OnSelected, and SetUserAvatar sends that
 * selection with the field's text. OnReply stores the returned profile and raises OnSubmit only if
 * it holds both values, the same test that Back applies before it hides the panel.
 */
#include "modes/AvatarManager.h"

#include <memory>

#include "backend/CommandCaller.h"
#include "backend/CommandManager.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolverResponse.h"
#include "data/PropsData.h"
#include "data/SpeciesManager.h"
#include "data/TablesError.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "modes/AvatarView.h"
#include "shell/LocKit.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace modes {
namespace {

using shell::PopupLayout;

logging::Logger& Log() { return logging::Logger::Instance(); }

constexpr engine::Color k_errorColor{0.9f, 0.25f, 0.22f, 1.f};
constexpr engine::Color k_submitColor{0.22f, 0.56f, 0.3f, 1.f};

constexpr const char* k_titleText = "#pvp_profile_title";
constexpr const char* k_placeholderText = "#pvp_profile_nickname";
constexpr const char* k_nicknameErrorText = "#pvp_profile_nickname_missing";
constexpr const char* k_avatarErrorText = "#pvp_profile_avatar_missing";
constexpr const char* k_submitText = "#pvp_profile_submit";
constexpr const char* k_backText = "#pvp_profile_back";

std::string Text(const char* key) { return shell::LocKit::Instance().Get(key); }

// An unset value and an empty string both count as not filled, so a caller may dereference the
// optional once this returns true.
bool Filled(const std::optional<std::string>& value) { return value && !value->empty(); }

// The result may be null, so callers test it first. It is fetched again for each use because
// OnReply puts a new object into the controller.
std::shared_ptr<data::ProfileData> Profile() { return data::PlayerProgressController::Instance().ProfileData(); }

bool HasNicknameAndAvatar(const data::ProfileData& profile) {
    return Filled(profile.Nickname) && Filled(profile.Avatar);
}

// Makes an error line that stays hidden until ShowError turns it on. The name also serves as the
// key of the hiding timer there, so two marks need different names or one would cancel the other's
// timer.
engine::GameObject& ErrorMark(engine::GameObject& panel, const char* name, engine::Vector2 position,
                              const char* text) {
    engine::GameObject& mark = PopupLayout::Child(panel, name, position, {820.f, 60.f});
    PopupLayout::AddLabel(mark, Text(text), 40.f).SetColor(k_errorColor);
    mark.SetActive(false);
    return mark;
}

}  // namespace

AvatarManager& AvatarManager::Build(engine::GameObject& parent) {
    engine::GameObject& root = parent.CreateChild(std::string(k_objectName));
    shell::SceneTable::Stretch(root);
    PopupLayout::AddDimmer(root);
    // The component goes on before the children so that its Awake finds them
    // only once the builder returns: the panel is built inactive.
    root.SetActive(false);
    AvatarManager& panel = root.AddComponent<AvatarManager>();

    engine::GameObject& frame = PopupLayout::Child(root, "IMG_Panel", {}, {960.f, 1400.f});
    PopupLayout::AddImage(frame, "", PopupLayout::k_panelColor, true);
    engine::GameObject& title = PopupLayout::Child(frame, "TXT_Title", {0.f, 600.f}, {880.f, 110.f});
    PopupLayout::AddLabel(title, Text(k_titleText), 52.f);

    engine::GameObject& nickname = PopupLayout::Child(frame, "INP_Nickname", {0.f, 440.f}, {760.f, 120.f});
    panel.m_usernameText = &PopupLayout::AddInputField(nickname, Text(k_placeholderText), 56.f);
    panel.m_nicknameError = &ErrorMark(frame, "IMG_NicknameError", {0.f, 345.f}, k_nicknameErrorText);

    engine::GameObject& avatars = PopupLayout::Child(frame, std::string(k_avatarsName), {0.f, 50.f}, {864.f, 520.f});
    engine::GridLayoutGroup& grid = avatars.AddComponent<engine::GridLayoutGroup>();
    grid.SetCellSize({AvatarView::k_size, AvatarView::k_size});
    grid.SetSpacing({16.f, 16.f});
    grid.SetConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
    // Five choices of 160 with four gaps of 16 make 864, exactly the width of the box. Its height
    // of 520 takes three rows, 3 * 160 + 2 * 16 = 512.
    grid.SetConstraintCount(5);
    panel.m_parent = &avatars;
    panel.m_avatarTemplate = AvatarView::MakeTemplate();
    panel.m_avatarError = &ErrorMark(frame, "IMG_AvatarError", {0.f, -250.f}, k_avatarErrorText);

    engine::GameObject& back = PopupLayout::Child(frame, "BTN_AvatarBack", {-220.f, -580.f}, {380.f, 140.f});
    panel.m_backButton = &PopupLayout::AddButton(back, "", PopupLayout::k_cancelColor, Text(k_backText));
    engine::GameObject& submit = PopupLayout::Child(frame, "BTN_AvatarSubmit", {220.f, -580.f}, {380.f, 140.f});
    panel.m_submitButton = &PopupLayout::AddButton(submit, "", k_submitColor, Text(k_submitText));
    return panel;
}

void AvatarManager::Awake() {
    if (engine::InputField* field = m_usernameText.Get()) field->SetShouldHideMobileInput(false);
}

// On the first activation the list does not exist yet, so this fills in only the nickname and
// Start repeats the call to select the avatar. On later activations this call does both.
void AvatarManager::OnEnable() { ShowProfile(); }

void AvatarManager::Start() {
    avatarList.clear();
    LoadAvatars();
    // Set even when LoadAvatars gave up early; the list is then empty and the search in
    // ShowProfile finds nothing.
    m_listMade = true;
    PopupLayout::OnClick(m_submitButton.Get(), *this, &AvatarManager::SetUserAvatar);
    PopupLayout::OnClick(m_backButton.Get(), *this, &AvatarManager::Back);
    ShowProfile();
}

// Copies the stored profile into the controls. A profile without a nickname leaves the field's
// text as it is, and a missing profile changes nothing.
void AvatarManager::ShowProfile() {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (!profile) return;
    if (Filled(profile->Nickname)) {
        if (engine::InputField* field = m_usernameText.Get()) field->SetText(*profile->Nickname);
    }
    if (!m_listMade || !Filled(profile->Avatar)) return;
    for (const engine::Ref<AvatarView>& view : avatarList) {
        if (view && view->GetName() == *profile->Avatar) {
            // SetSelected raises OnSelected, which leads to SelectAvatar, so the restored avatar
            // counts as chosen just as a clicked one does.
            view->SetSelected(true);
            break;
        }
    }
}

// Does nothing while the stored profile lacks a nickname or an avatar, which keeps the panel open
// until both are set.
void AvatarManager::Back() {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (profile && HasNicknameAndAvatar(*profile)) GetGameObject().SetActive(false);
}

// Needs the parent and the template from Build and an avatar list in the tables. If one is missing
// it logs an error and adds no choices.
void AvatarManager::LoadAvatars() {
    engine::GameObject* parent = m_parent.Get();
    if (parent == nullptr || !m_avatarTemplate) {
        Log().Error("AvatarManager: no place or template for the avatars");
        return;
    }
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    if (!tables || !tables->Avatars.Has()) {
        Log().Error("AvatarManager: the game tables hold no avatar list");
        return;
    }
    const std::shared_ptr<const data::SpeciesManager> species = data::SpeciesManager::Instance();
    for (const std::string& name : tables->Avatars.Get()) {
        // The tables' bubble entry names the picture; the drawing is the
        // placeholder of that name.
        try {
            // The returned entry is not used. The lookup is made for its exception: a name the
            // tables cannot resolve gives a warning, and the choice is still created.
            if (species) (void)species->GetAlienBubble(name, 0);
        } catch (const data::TablesError& error) {
            Log().Warning(std::string("AvatarManager: ") + error.what());
        }
        auto sprite = std::make_shared<engine::Sprite>("Bubble_" + name, nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f});
        engine::GameObject& object = GetEngine().Instantiate(*m_avatarTemplate, parent);
        AvatarView* view = object.GetComponent<AvatarView>();
        if (view == nullptr) continue;
        avatarList.emplace_back(view);
        view->Init(name, std::move(sprite));
        // The handler holds a Ref and not a bare pointer, so a selection raised after the panel is
        // gone does nothing.
        view->OnSelected.Add([self = engine::Ref<AvatarManager>(this)](AvatarView& chosen) {
            if (AvatarManager* live = self.Get()) live->SelectAvatar(chosen);
        });
    }
}

// Runs inside the view's own SetSelected(true). Names are compared so that choosing the current
// avatar again keeps its ring. Switching off the former choice raises no event, so this does not
// call itself again.
void AvatarManager::SelectAvatar(AvatarView& view) {
    AvatarView* current = m_selectedAvatar.Get();
    if (current != nullptr && current->GetName() != view.GetName()) current->SetSelected(false);
    m_selectedAvatar = &view;
}

// Checks the nickname before the avatar and stops at the first one missing, so one press shows at
// most one mark.
void AvatarManager::SetUserAvatar() {
    engine::InputField* field = m_usernameText.Get();
    if (field == nullptr || field->Text().empty()) {
        if (engine::GameObject* mark = m_nicknameError.Get()) ShowError(*mark, k_errorSeconds);
        return;
    }
    AvatarView* chosen = m_selectedAvatar.Get();
    if (chosen == nullptr) {
        if (engine::GameObject* mark = m_avatarError.Get()) ShowError(*mark, k_errorSeconds);
        return;
    }
    const std::shared_ptr<data::ProfileData> profile = Profile();
    // A profile that already holds both values is not sent again; the press then has no effect.
    if (profile && HasNicknameAndAvatar(*profile)) return;
    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) {
        Log().Error("AvatarManager: no command queue; nothing sent");
        return;
    }
    // The body is one JSON object with two keys, for example nickname "Zed" and avatar set to the
    // chosen view's name.
    json::Writer writer;
    writer.BeginObject();
    writer.Key("nickname");
    writer.Value(field->Text());
    writer.Key("avatar");
    writer.Value(chosen->GetName());
    writer.EndObject();
    commands->ProfileBackendCommandJson(
        k_command, writer.Take(), "",
        [this](bool error, std::string reply, std::int64_t) { OnReply(error, reply); }, backend::CommandCaller(*this));
}

// A transport error leaves the panel as it is, with no mark. An unreadable reply is only logged,
// while a readable refusal also shows the nickname mark; in none of these cases does the stored
// profile change.
void AvatarManager::OnReply(bool error, const std::string& reply) {
    Log().Info("From backend command returns");
    if (error) return;
    data::ProfileResolverResponse response;
    if (const json::Result read = json::Read(reply, response); !read) {
        Log().Error("AvatarManager: the " + std::string(k_command) + " reply is no profile reply: " + read.Message());
        return;
    }
    // A refusal still carries a profile; only one that holds both counts as
    // submitted, or the lobby would show an empty name and the tutorial move on.
    if (response.result != data::ProfileResolverResult::OK || !HasNicknameAndAvatar(response.profile)) {
        Log().Warning("AvatarManager: the nickname and avatar were not taken");
        if (engine::GameObject* mark = m_nicknameError.Get()) ShowError(*mark, k_errorSeconds);
        return;
    }
    // The new profile is stored before OnSubmit is raised, so listeners that ask the controller
    // see the accepted nickname and avatar.
    data::PlayerProgressController::Instance().SetProfileData(
        std::make_shared<data::ProfileData>(std::move(response.profile)));
    OnSubmit.Invoke();
}

void AvatarManager::ShowError(engine::GameObject& pError, float pDuration) {
    pError.SetActive(true);
    const engine::Ref<engine::GameObject> mark(pError);
    // The pending timer of this mark is dropped first, so a repeated error gets its full time.
    // With 2 seconds, presses at 0 and 1.5 hide the mark at 3.5; without the cancel the first
    // timer would hide it at 2.
    CancelInvoke(pError.Name());
    Invoke(pError.Name(), pDuration, [mark] {
        if (engine::GameObject* live = mark.Get()) live->SetActive(false);
    });
}

void AvatarManager::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_parent);
    fields.Reference(m_usernameText);
    fields.Reference(m_avatarTemplate);
    fields.Reference(m_submitButton);
    fields.Reference(m_backButton);
    fields.Reference(m_nicknameError);
    fields.Reference(m_avatarError);
    fields.Reference(m_selectedAvatar);
    fields.List(avatarList);
}

}  // namespace modes
