/*
 * Builds the PvP lobby's object tree in code and wires the parts into its controllers. Build makes
 * the root, then the popup holder, the league panel, the matchmaking area with the player's
 * profile, and last the avatar and friends panels. The controllers find their parts through the
 * references assigned here, so an object moved or renamed must still be assigned to the same
 * field. Parts needed only at times are created at once and switched off, while markers, chests
 * and the locked popup are handed over as templates. The objects belong to the canvas's tree; the
 * returned reference owns nothing.
 */
#include "modes/PvpLobbyBuilder.h"

#include <memory>
#include <string>

#include "shell/TopBarManager.h"
#include "economy/LootBoxPopupManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SpriteAtlas.h"
#include "modes/AvatarManager.h"
#include "modes/FriendManager.h"
#include "modes/LeagueController.h"
#include "modes/MatchmakingController.h"
#include "modes/PVPProfileEditor.h"
#include "shell/GenericNotificationPopup.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"
#include "shell/UiParts.h"

namespace modes {
namespace {

using shell::UiParts;

constexpr engine::Color k_panelColor{0.2f, 0.1f, 0.14f, 0.92f};
constexpr engine::Color k_trackColor{0.08f, 0.09f, 0.14f, 1.f};
constexpr engine::Color k_fillColor{0.94f, 0.7f, 0.2f, 1.f};
constexpr engine::Color k_streakColor{0.36f, 0.8f, 0.42f, 1.f};
constexpr engine::Color k_joinColor{0.26f, 0.62f, 0.3f, 1.f};
constexpr engine::Color k_leaveColor{0.7f, 0.26f, 0.24f, 1.f};
constexpr engine::Color k_claimedColor{0.5f, 0.5f, 0.56f, 1.f};
constexpr engine::Color k_unclaimedColor{1.f, 0.84f, 0.2f, 1.f};
constexpr engine::Vector2 k_markerSize{56.f, 56.f};
// Half the width of the league bar. The bar and the milestone holder are both 760 wide, and the
// end markers stand at -380 and 380, so changing this one value keeps all of them aligned.
constexpr float k_barHalfWidth = 380.f;

// Makes a new Sprite on each call, even for a name used before; nothing is cached here.
std::shared_ptr<engine::Sprite> SpriteNamed(const std::string& name) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f});
}

// Raycasts are off so that panels and pictures do not take taps meant for a button. With an empty
// sprite name the image stays a plain area of the given colour.
engine::Image& AddImage(engine::GameObject& object, engine::Color colour, const std::string& sprite = {}) {
    engine::Image& image = object.AddComponent<engine::Image>();
    image.SetColor(colour);
    image.SetRaycastTarget(false);
    if (!sprite.empty()) image.SetSprite(SpriteNamed(sprite));
    return image;
}

// Text defaults to empty for labels whose content a controller fills in later.
engine::Label& AddText(engine::GameObject& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                       float fontSize, std::string_view text = {}) {
    return UiParts::AddLabel(UiParts::Child(parent, std::move(name), position, size), text, fontSize);
}

// A holder whose one child carries the label, as the panel's texts are laid out.
engine::GameObject& TextHolder(engine::GameObject& parent, std::string name, engine::Vector2 position,
                               engine::Vector2 size, float fontSize) {
    engine::GameObject& holder = UiParts::Child(parent, std::move(name), position, size);
    // The label takes the holder's full size at offset zero, so moving the holder moves the text
    // with it. Callers get the holder, not the label, and must reach the text through this child.
    AddText(holder, "TXT_Value", {0.f, 0.f}, size, fontSize);
    return holder;
}

// A display-only progress bar: the track is the bar's own image, and the fill is a child stretched
// over it that the slider resizes. It ignores input and starts at 0 until its controller sets a
// value.
engine::Slider& AddBar(engine::GameObject& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                       engine::Color fillColour) {
    engine::GameObject& bar = UiParts::Child(parent, std::move(name), position, size);
    AddImage(bar, k_trackColor);
    engine::GameObject& fill = bar.CreateChild("Fill");
    shell::SceneTable::Stretch(fill);
    AddImage(fill, fillColour);
    engine::Slider& slider = bar.AddComponent<engine::Slider>();
    // The slider needs the fill object to exist already, which is why the child is made before the
    // component.
    slider.SetFillRect(&fill);
    slider.SetInteractable(false);
    slider.SetValue(0.f);
    return slider;
}

// The lambda copies only the pointer in `sprite`, not its text, and may run long after this call.
// Pass string literals, as the callers here do; the characters of a temporary string would be gone
// by then.
std::shared_ptr<engine::ObjectTemplate> MarkerTemplate(const char* name, engine::Color colour, const char* sprite) {
    return std::make_shared<engine::ObjectTemplate>(name, [colour, sprite](engine::GameObject& root) {
        root.SetUiRectSize(k_markerSize);
        AddImage(root, colour, sprite);
    });
}

std::shared_ptr<engine::SpriteAtlas> MedalAtlas() {
    auto atlas = std::make_shared<engine::SpriteAtlas>("ATLAS_Medals");
    for (const char* name :
         {"ICON_Medal_Wood", "ICON_Medal_Bronze", "ICON_Medal_Silver", "ICON_Medal_Gold", "ICON_Medal_Diamond"}) {
        atlas->Add(SpriteNamed(name));
    }
    return atlas;
}

// Returns the same button, so hiding it can be wrapped around its creation within one assignment.
engine::Button& Hidden(engine::Button& button) {
    button.GetGameObject().SetActive(false);
    return button;
}

// Builds the panel from top to bottom: league name and trophies, progress bar with milestones,
// multiplier, win streak. Labels and bars are left without values, because the returned controller
// fills them.
LeagueController& BuildLeaguePanel(engine::GameObject& content) {
    engine::GameObject& root = UiParts::Child(content, "LeagueController", {0.f, 260.f}, {1000.f, 720.f});
    AddImage(root, k_panelColor);
    LeagueController& league = root.AddComponent<LeagueController>();
    league.medalAtlas = MedalAtlas();

    engine::GameObject& top = UiParts::Child(root, "CNT_Top", {0.f, 220.f}, {1000.f, 260.f});
    league.top = top;
    engine::GameObject& medal = UiParts::Child(top, "IMG_League", {-360.f, 0.f}, {200.f, 200.f});
    // No sprite is set yet; the white tint will leave a medal assigned later in its own colours.
    league.medal = AddImage(medal, {1.f, 1.f, 1.f, 1.f});
    league.leagueText = TextHolder(top, "CNT_LeagueName", {90.f, 60.f}, {680.f, 100.f}, 64.f);
    engine::GameObject& trophy = UiParts::Child(top, "IMG_Trophy", {-170.f, -60.f}, {90.f, 90.f});
    AddImage(trophy, {1.f, 0.84f, 0.2f, 1.f}, "IMG_Trophy");
    league.trophiesText = TextHolder(top, "CNT_Trophies", {120.f, -60.f}, {460.f, 90.f}, 52.f);

    // The bar and its markers, between its two end markers.
    league.progressSlider = AddBar(root, "IMG_LeagueProgress", {-40.f, 20.f}, {2.f * k_barHalfWidth, 50.f}, k_fillColor);
    // Has the same position and size as the progress bar, so an offset inside this holder falls on
    // the same point of the bar. Change both together or the milestones drift away from the fill.
    engine::GameObject& milestones = UiParts::Child(root, "CNT_Milestones", {-40.f, 20.f}, {2.f * k_barHalfWidth, 50.f});
    league.milestoneParent = milestones;
    // These two small objects carry no image; they only mark where the bar begins and ends.
    league.barInitPos = UiParts::Child(milestones, "BarInitPos", {-k_barHalfWidth, 0.f}, {4.f, 4.f});
    league.barEndPos = UiParts::Child(milestones, "BarEndPos", {k_barHalfWidth, 0.f}, {4.f, 4.f});
    // Mind the names: openReward is the marker of a claimed milestone with an open chest,
    // closeReward that of an unclaimed one.
    league.openReward = MarkerTemplate("MilestoneClaimed", k_claimedColor, "ICON_Chest_Open");
    league.closeReward = MarkerTemplate("MilestoneUnclaimed", k_unclaimedColor, "ICON_Chest_Closed");
    // The bar is centred at -40 and ends at 340; this medal is 110 wide around 420 and begins at
    // 365, which leaves a gap of 25.
    engine::GameObject& next = UiParts::Child(root, "IMG_NextLeague", {420.f, 20.f}, {110.f, 110.f});
    league.nextLeagueMedal = AddImage(next, {1.f, 1.f, 1.f, 1.f});
    league.nextLeagueText = AddText(root, "TXT_NextLeague", {0.f, -50.f}, {800.f, 70.f}, 44.f);

    engine::GameObject& bottom = UiParts::Child(root, "CNT_Bottom", {0.f, -150.f}, {1000.f, 100.f});
    league.bottom = bottom;
    // The "x" is a fixed label of its own, so the holder next to it carries the value alone.
    AddText(bottom, "TXT_MultiplierTitle", {-120.f, 0.f}, {300.f, 80.f}, 44.f, "x");
    league.multiplierText = TextHolder(bottom, "CNT_Multiplier", {40.f, 0.f}, {200.f, 80.f}, 56.f);

    engine::GameObject& streak = UiParts::Child(root, "CNT_WinStreak", {0.f, -280.f}, {1000.f, 140.f});
    league.win_streak = streak;
    league.winStreakText = TextHolder(streak, "CNT_WinStreakText", {0.f, 30.f}, {700.f, 70.f}, 44.f);
    league.streakSlider = AddBar(streak, "IMG_Streak", {0.f, -35.f}, {600.f, 36.f}, k_streakColor);

    // Developer switches of the cheat match: hidden, and nothing shows them.
    league.cheatWin = Hidden(UiParts::AddTextButton(root, "BTN_CheatWin", {-300.f, -330.f}, {200.f, 80.f},
                                                    k_joinColor, "Win", 40.f));
    league.cheatLoose = Hidden(UiParts::AddTextButton(root, "BTN_CheatLoose", {0.f, -330.f}, {200.f, 80.f},
                                                      k_leaveColor, "Lose", 40.f));
    league.playOnlyHumansBtn = Hidden(UiParts::AddTextButton(root, "BTN_PlayOnlyHumans", {300.f, -330.f},
                                                             {200.f, 80.f}, k_joinColor, "Humans", 40.f));

    // Only a template: no chest exists until someone instantiates it.
    league.rewardChest = economy::LootBoxPopupManager::MakeTemplate();
    return league;
}

}  // namespace

// Each call adds another complete lobby under the canvas, since nothing here looks for an earlier
// one.
MatchmakingController& PvpLobbyBuilder::Build(engine::GameObject& canvas) {
    engine::GameObject& root = canvas.CreateChild("PvpLobby");
    shell::SceneTable::Stretch(root);
    // The chest popups and the locked popup go on canvases of their own under this.
    engine::GameObject& popups = root.CreateChild("CNT_LobbyPopups");
    shell::SceneTable::Stretch(popups);

    LeagueController& league = BuildLeaguePanel(root);
    // Set once both exist: the league panel is built without knowing the popup holder.
    league.parent = popups;

    engine::GameObject& lobbyObject = UiParts::Child(root, "MatchmakingController", {0.f, -420.f}, {1000.f, 600.f});
    MatchmakingController& lobby = lobbyObject.AddComponent<MatchmakingController>();
    lobby.league = league;
    lobby.m_currentRankTxt = AddText(lobbyObject, "TXT_CurrentRank", {-330.f, 250.f}, {300.f, 70.f}, 44.f);
    lobby.m_currentPlayersTxt = AddText(lobbyObject, "TXT_CurrentPlayers", {330.f, 250.f}, {300.f, 70.f}, 44.f);

    // The player as the rival sees it.
    engine::GameObject& profile = UiParts::Child(root, "CNT_Profile", {0.f, 680.f}, {1000.f, 130.f});
    engine::GameObject& frame = UiParts::Child(profile, "IMG_ProfilePic", {-400.f, 0.f}, {120.f, 120.f});
    // profilePic refers to the frame, while the avatar picture is its child "IMG_Avatar".
    // Switching the frame off therefore hides both, and code that changes the picture has to go to
    // the child.
    lobby.profilePic = AddImage(frame, {0.9f, 0.9f, 0.95f, 1.f});
    engine::GameObject& picture = UiParts::Child(frame, "IMG_Avatar", {0.f, 0.f}, {100.f, 100.f});
    AddImage(picture, {1.f, 1.f, 1.f, 1.f});
    frame.SetActive(false);
    lobby.nickNameText = AddText(profile, "TXT_Nickname", {60.f, 0.f}, {700.f, 90.f}, 56.f);
    // Only the nickname's own object is hidden; the friend code below it stays active.
    lobby.nickNameText->GetGameObject().SetActive(false);
    lobby.friendCode = AddText(profile, "TXT_FriendCode", {60.f, -60.f}, {700.f, 40.f}, 28.f);
    PVPProfileEditor& editor = profile.AddComponent<PVPProfileEditor>();
    // The panel is the very object that carries the editor, so deactivating it deactivates the
    // editor as well.
    editor.panel = profile;
    editor.editButton = UiParts::AddTextButton(profile, "BTN_EditProfile", {430.f, 0.f}, {110.f, 110.f},
                                               {0.4f, 0.42f, 0.6f, 1.f}, "...", 48.f);

    lobby.m_joinPVPButton = UiParts::AddTextButton(lobbyObject, "BTN_JoinPVP", {0.f, 60.f}, {560.f, 200.f}, k_joinColor,
                                                   "#pvp_join", 80.f);
    lobby.m_joinPVPButtonHumans = UiParts::AddTextButton(lobbyObject, "BTN_JoinPVPHumans", {0.f, -120.f},
                                                         {400.f, 110.f}, k_joinColor, "Humans", 48.f);
    // Stands at the same place as the humans button, (0, -120), so the two overlap when both are
    // active.
    lobby.comingSoon = UiParts::Child(lobbyObject, "CNT_ComingSoon", {0.f, -120.f}, {600.f, 100.f});
    AddText(*lobby.comingSoon, "TXT_ComingSoon", {0.f, 0.f}, {600.f, 100.f}, 48.f, "#unlock_pvp");
    // This object and "CNT_NoLevel4" get neither image nor label here; they give the controller
    // valid objects to refer to.
    lobby.m_lockedDescription = UiParts::Child(lobbyObject, "CNT_LockedDescription", {0.f, -200.f}, {10.f, 10.f});
    lobby.noLevel4Popup = UiParts::Child(lobbyObject, "CNT_NoLevel4", {0.f, -200.f}, {10.f, 10.f});

    // The waiting panel, over the join button's place.
    engine::GameObject& waiting = UiParts::Child(lobbyObject, "CNT_WaitingForRival", {0.f, 40.f}, {900.f, 360.f});
    // The panel reaches from -140 to 220 in height and so covers the join button, which lies
    // between -40 and 160.
    AddImage(waiting, {0.12f, 0.1f, 0.2f, 0.95f});
    lobby.m_waitingForRival = waiting;
    lobby.m_waitingForRivalTxt = AddText(waiting, "TXT_WaitingForRival", {0.f, 110.f}, {800.f, 90.f}, 60.f);
    engine::Button& leave = UiParts::AddTextButton(waiting, "BTN_LeavePVP", {0.f, -100.f}, {380.f, 120.f},
                                                   k_leaveColor, "#pvp_leave", 56.f);
    // Of the matchmaking buttons only this one gets its click handler here; the join buttons are
    // just handed to the controller by reference.
    shell::PopupLayout::OnClick(&leave, lobby, &MatchmakingController::LeaveMatchmaking);
    waiting.SetActive(false);
    // A sibling of the waiting panel, not a child: showing or hiding that panel leaves the spinner
    // alone, so each has to be switched separately. Being created later, it also lies over the
    // panel.
    engine::GameObject& spinner = UiParts::Child(lobbyObject, "IMG_Loader", {0.f, 10.f}, {90.f, 90.f});
    AddImage(spinner, {1.f, 1.f, 1.f, 0.9f}, "IMG_Loader");
    lobby.loaderAnim = spinner;
    spinner.SetActive(false);

    // The maintenance popup stands in the scene, hidden; the locked one is made on need.
    engine::GameObject& maintenance = root.GetEngine().Instantiate(*shell::GenericNotificationPopup::MakeTemplate(), &popups);
    maintenance.SetName("MaintenancePopup");
    // The popup component may sit below the instance's root, hence the search through its
    // children. The reference is taken before the object is switched off.
    lobby.m_maintenacePopUp = maintenance.GetComponentInChildren<shell::GenericNotificationPopup>(true);
    maintenance.SetActive(false);
    lobby.m_genericPopup = shell::GenericNotificationPopup::MakeTemplate();

    // The avatar panel "CNT_SetNicknameAvatar" (with its list "CNT_Avatars") and the
    // hidden friends panel, each from its own builder, above the lobby.
    lobby.avatarManager = AvatarManager::Build(root);
    FriendManager& friends = FriendManager::Build(root);
    // The friends panel is given the lobby's object, not the controller component, and has to
    // fetch the component from it.
    friends.matchmakingController = lobbyObject;
    return lobby;
}

}  // namespace modes
