/*
 * Builds game scenes in code and registers a builder for each scene under its name. The five menu
 * scenes share BuildMenuScene, which looks at the scene's name to choose the backdrop, the page
 * and the extras. The builders lean on the same helpers: AddCanvas for the scaled canvas, Stretch
 * for rectangles that fill their parent and AddLoadingBar for the progress bar. Because names
 * select behaviour, a menu scene renamed in Register must be renamed in the comparisons too.
 */
#include "shell/SceneTable.h"

#include <memory>
#include <string>

#include "battle/view/GameSceneBuilder.h"
#include "board/view/special_cross_test.h"
#include "economy/DailyRewardsManager.h"
#include "economy/LiveOpsManager.h"
#include "economy/Mailbox.h"
#include "economy/ProtoPopupResources.h"
#include "economy/Shop.h"
#include "modes/MatchmakingController.h"
#include "modes/PvpLobbyBuilder.h"
#include "modes/WorldMapBuilder.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/BottonBarMenu.h"
#include "shell/ConfirmationPopup.h"
#include "shell/DiscordPopup.h"
#include "shell/ErrorScene.h"
#include "shell/GenericNotificationPopup.h"
#include "shell/LoadingManager.h"
#include "shell/Localize.h"
#include "shell/NewLobbyManager.h"
#include "shell/PopupManager.h"
#include "shell/RequestNotificationPermissionsManager.h"
#include "shell/SettingsScreen.h"
#include "shell/TopBarManager.h"
#include "shell/UpdateScene.h"
#include "shell/widgets/AdaptCanvasScalerMatch.h"

namespace shell {
namespace {

// Above every screen of the scenes it covers.
constexpr int k_loadingSortingOrder = 100;
constexpr engine::Vector2 k_referenceResolution{1080.f, 1920.f};
constexpr engine::Vector2 k_barSize{800.f, 40.f};
constexpr float k_barY = -700.f;

// The label box takes 900 of the layout's 1080 units. Raycasts are off, so a text does not catch
// touches meant for something behind it.
engine::Label& AddLabel(engine::GameObject& parent, const char* name, engine::Vector2 position) {
    engine::GameObject& object = parent.CreateChild(name);
    object.UiRect().anchoredPosition = position;
    object.SetUiRectSize({900.f, 120.f});
    engine::Label& label = object.AddComponent<engine::Label>();
    label.SetAlignment(engine::TextAlignment::Center);
    label.SetRaycastTarget(false);
    return label;
}

// A backdrop per menu scene, so a tab change is seen at once.
engine::Color MenuBackdrop(std::string_view scene) {
    if (scene == "WorldMap") return {0.16f, 0.34f, 0.26f, 1.f};
    if (scene == "SquadScreen") return {0.2f, 0.22f, 0.38f, 1.f};
    if (scene == "Shop") return {0.36f, 0.24f, 0.16f, 1.f};
    if (scene == "Battle") return {0.36f, 0.16f, 0.2f, 1.f};
    // HatchScreen, the one registered menu scene without a line above, ends up here.
    return {0.28f, 0.2f, 0.34f, 1.f};
}

}  // namespace

void SceneTable::BuildLobbyPopups(engine::GameObject& root, engine::GameObject& canvasObject) {
    engine::GameObject& popupParent = canvasObject.CreateChild("CNT_Popups");
    Stretch(popupParent);
    DiscordPopup::Build(canvasObject.CreateChild("CommunityPopup"));

    // The manager, live ops, mail and daily rewards objects hang from the root, next to the
    // canvas; only the popup parent handed over below lies inside it.
    PopupManager& manager = root.CreateChild("PopupManager").AddComponent<PopupManager>();
    manager.m_protoPopupResources = economy::ProtoPopupResources::Plain();
    manager.m_protoPopupParent = &popupParent;
    manager.m_liveops = &root.CreateChild("LiveOpsManager").AddComponent<economy::LiveOpsManager>();
    // The mailbox is reached by the queue but stays out of its list: waiting for
    // the player to close it would hold the queue and the deep link.
    manager.m_mails = &root.CreateChild("MailScreen").AddComponent<economy::MailboxStandIn>();
    engine::GameObject& dailyRewards = root.CreateChild("DailyRewards");
    dailyRewards.AddComponent<economy::DailyRewardsManager>();
    manager.m_popupsToHandle.emplace_back(&dailyRewards);

    // The shared popups' templates, kept hidden for the lobby's screens to copy.
    engine::GameObject& templates = canvasObject.CreateChild("PopupTemplates");
    // Hidden before the copies are made under it, so none of them shows up even for a moment.
    templates.SetActive(false);
    for (const std::shared_ptr<engine::ObjectTemplate>& popup :
         {GenericNotificationPopup::MakeTemplate(), ConfirmationPopup::MakeTemplate(),
          RequestNotificationPermissionsManager::MakeTemplate()}) {
        root.GetEngine().Instantiate(*popup, &templates);
    }
}

void SceneTable::BuildMenuScene(engine::Scene& scene) {
    // For "Shop" this makes "ShopRoot", the object the menu switch shows or hides with everything
    // built below it.
    engine::GameObject& root = scene.CreateObject(scene.Name() + "Root");
    engine::GameObject& canvasObject = root.CreateChild("Canvas");
    AddCanvas(canvasObject);
    // Tall phones match the width, so the bars keep their whole row.
    canvasObject.AddComponent<AdaptCanvasScalerMatch>();
    canvasObject.AddComponent<engine::GraphicRaycaster>();
    canvasObject.AddComponent<Localize>();

    // Children are made back to front: backdrop, page, bars, then the popups, so a popup covers
    // the bars.
    engine::GameObject& backdrop = canvasObject.CreateChild("Background");
    Stretch(backdrop);
    engine::Image& backdropImage = backdrop.AddComponent<engine::Image>();
    backdropImage.SetColor(MenuBackdrop(scene.Name()));
    backdropImage.SetRaycastTarget(false);

    // The page itself, between the bars; its screen fills it.
    engine::GameObject& content = canvasObject.CreateChild("Content");
    Stretch(content);
    engine::Label& title = AddLabel(content, "Title", {0.f, 0.f});
    title.SetText(scene.Name());
    title.SetFontSize(72.f);

    if (scene.Name() == "WorldMap") {
        modes::WorldMapBuilder::Build(canvasObject);
        NewLobbyManager::Build(canvasObject);
    }
    modes::MatchmakingController* lobby =
        scene.Name() == "Battle" ? &modes::PvpLobbyBuilder::Build(canvasObject) : nullptr;
    TopBarManager& topBar = TopBarManager::Build(canvasObject);
    // Only "Battle" has a lobby. It is built before the top bar, so it gets its reference here,
    // once both exist.
    if (lobby != nullptr) lobby->topBarManager = topBar;
    BottonBarMenu::Build(canvasObject, scene.Name());
    if (scene.Name() == "WorldMap") BuildLobbyPopups(root, canvasObject);
    if (scene.Name() == "Shop") root.AddComponent<economy::Shop>();

    // Outside the root, which the menu switch hides with its scene: the first
    // enabled event system routes for every loaded scene.
    scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
}

// For "Login" the result is "LoginRoot" with a "TitleCanvas" that holds the title. The canvas gets
// no raycaster, unlike that of the menu scenes.
void SceneTable::BuildEmpty(engine::Scene& scene) {
    engine::GameObject& root = scene.CreateObject(scene.Name() + "Root");
    engine::GameObject& canvasObject = root.CreateChild("TitleCanvas");
    AddCanvas(canvasObject);
    engine::Label& title = AddLabel(canvasObject, "Title", {0.f, 0.f});
    title.SetText(scene.Name());
    title.SetFontSize(72.f);
}

engine::Canvas& SceneTable::AddCanvas(engine::GameObject& object) {
    engine::Canvas& canvas = object.AddComponent<engine::Canvas>();
    engine::CanvasScaler& scaler = object.AddComponent<engine::CanvasScaler>();
    // At 1080 x 1920 the scale is 1 and at 2160 x 3840 it is 2; only a screen of another shape
    // makes the half-and-half match matter. Callers that need touches add a GraphicRaycaster
    // themselves.
    scaler.SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution(k_referenceResolution);
    scaler.SetMatchWidthOrHeight(0.5f);
    return canvas;
}

void SceneTable::Stretch(engine::GameObject& object) {
    engine::RectTransform& rect = object.UiRect();
    // With the anchors at the parent's corners, sizeDelta is added to the parent's size, so zero
    // means exactly as large, and the rectangle follows when the parent changes. The pivot is left
    // alone.
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {1.f, 1.f};
    rect.anchoredPosition = {0.f, 0.f};
    rect.sizeDelta = {0.f, 0.f};
}

LoadingManager& SceneTable::AddLoadingBar(engine::GameObject& canvasObject) {
    // The track shows the whole length behind the bar, which grows over it.
    engine::GameObject& track = canvasObject.CreateChild("ProgressTrack");
    track.UiRect().anchoredPosition = {0.f, k_barY};
    track.SetUiRectSize(k_barSize);
    track.AddComponent<engine::Image>().SetColor({0.2f, 0.2f, 0.26f, 1.f});
    track.GetComponent<engine::Image>()->SetRaycastTarget(false);

    engine::GameObject& bar = canvasObject.CreateChild("ProgressBar");
    // Pivot at the left end, so scaling the bar fills it from the left.
    bar.UiRect().pivot = {0.f, 0.5f};
    // With the pivot at the left edge, x must be the left end: -800 * 0.5 = -400. At full length
    // the bar then reaches from -400 to 400 and covers the track, which is centred on 0.
    bar.UiRect().anchoredPosition = {-k_barSize.x * 0.5f, k_barY};
    bar.SetUiRectSize(k_barSize);
    engine::Image& barImage = bar.AddComponent<engine::Image>();
    barImage.SetColor({0.3f, 0.75f, 0.35f, 1.f});
    barImage.SetRaycastTarget(false);
    engine::GameObject& fill = bar.CreateChild("Progress");
    fill.SetUiRectSize({60.f, 60.f});
    // Pinned to the right end of the bar, so it travels with the growing edge: at half scale that
    // is -400 + 400 = 0.
    fill.UiRect().anchorMin = {1.f, 0.5f};
    fill.UiRect().anchorMax = {1.f, 0.5f};

    LoadingManager& loading = canvasObject.AddComponent<LoadingManager>();
    loading.m_levelProgressParent = &bar;
    loading.m_levelProgress = &fill;
    loading.m_loadingText = &AddLabel(canvasObject, "LoadingText", {0.f, -620.f});
    return loading;
}

void SceneTable::BuildLoadingScreen(engine::Scene& scene) {
    engine::GameObject& canvasObject = scene.CreateObject("Canvas_Loading");
    AddCanvas(canvasObject).SetSortingOrder(k_loadingSortingOrder);
    // The loading screen hides the scenes it covers.
    engine::GameObject& background = canvasObject.CreateChild("Background");
    Stretch(background);
    background.AddComponent<engine::Image>().SetColor({0.06f, 0.06f, 0.1f, 1.f});
    engine::GameObject& pictures = canvasObject.CreateChild("LoadingCnt");
    Stretch(pictures);
    // Added after the background and the pictures, so the bar is drawn over them. AddLoadingBar
    // leaves the picture parent and the flavor text unset, as they belong to this screen; they are
    // filled in below.
    LoadingManager& loading = AddLoadingBar(canvasObject);
    loading.m_loadingCnt = &pictures;
    loading.m_flavorText = &AddLabel(canvasObject, "FlavorText", {0.f, -800.f});
}

void SceneTable::Register(engine::SceneManager& scenes, engine::SceneBuilder splash) {
    scenes.Register("LoadingScreen", &BuildLoadingScreen);
    // These names are compared again in BuildMenuScene and MenuBackdrop; a name that matches
    // nothing there still builds, with the plain title page, the bars and the default backdrop.
    for (const char* name : {"WorldMap", "SquadScreen", "Shop", "Battle", "HatchScreen"}) {
        scenes.Register(name, &BuildMenuScene);
    }
    scenes.Register("Settings", &SettingsScreen::Build);
    scenes.Register("Game", &battle::GameSceneBuilder::Build);
    for (const char* name : {"Login", "Inventory"}) scenes.Register(name, &BuildEmpty);
    ErrorScene::Register(scenes);
    UpdateScene::Register(scenes);
    // The parameter is the function's own copy and is used just here, so it can be moved. The
    // fallback is wrapped in a SceneBuilder so that both arms of the conditional have one type.
    scenes.Register("Splash", splash ? std::move(splash) : engine::SceneBuilder(&BuildEmpty));
#if KARVO_DEVTOOLS
    board::special_cross_test::Register(scenes);
#endif
}

}  // namespace shell
