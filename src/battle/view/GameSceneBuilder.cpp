/*
 * Puts the battle scene together as one object tree, partly from resource templates and partly
 * from parts built in code, then wires the parts to each other by reference. The order runs from
 * what others need to what needs them: vault, board, canvases and creature rows come first, then
 * the two combat managers that share them, then the reward and result screens, and near the end
 * the controller and the loader. A template that does not load gives a null object, and the steps
 * that need it are skipped, so a partly filled scene is possible. Callbacks that outlast the build
 * capture a Ref or nothing.
 */
#include "battle/view/GameSceneBuilder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/view/AlienTemplates.h"
#include "battle/view/AlienTooltipController.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/CombatSettings.h"
#include "battle/rules/PVPClientMessage.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "backend/WebSocketWrapper.h"
#include "battle/view/ContinuePopup.h"
#include "battle/view/PVECombatManager.h"
#include "battle/view/PVECombatView.h"
#include "battle/view/PVPCombatManager.h"
#include "battle/view/RewardManager.h"
#include "battle/view/SnapshotLoader.h"
#include "battle/view/TimeController.h"
#include "battle/view/TurnManager.h"
#include "battle/view/TurnsLeftTooltip.h"
#include "battle/view/CreatureTemplates.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/GameController.h"
#include "battle/view/IngameLoader.h"
#include "battle/view/ReferenceVault.h"
#include "board/view/BoardController.h"
#include "board/view/BoardTemplates.h"
#include "board/view/EffectTemplates.h"
#include "board/view/InputManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Scene.h"
#include "engine/input/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "modes/EndLevel.h"
#include "modes/EndPVP.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/MatchPopupController.h"
#include "modes/MatchPopupView.h"
#include "modes/MatchmakingManager.h"
#include "modes/WorldMapBuilder.h"
#include "shell/GenericNotificationPopup.h"
#include "shell/Localize.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"
#include "shell/TopBarManager.h"
#include "shell/widgets/AdaptCanvasScalerMatch.h"

namespace battle {
namespace {

using shell::PopupLayout;

// In canvas units. The left group of buttons stands at x -480, -360, -240 and -120, so a width of
// 110 leaves gaps of 10; a wider button needs new positions in Build.
constexpr engine::Vector2 k_cornerButton{110.f, 110.f};
// The strip between the top bar and the enemy row holds the round buttons.
constexpr float k_buttonRowY = 705.f;
constexpr float k_enemyRowY = 310.f;
constexpr float k_allyRowY = -35.f;
constexpr int k_aliensSortingOrder = 1;

// Null when the path does not load. Callers that store the result pass that null on, while
// InstantiateInto stops at it.
std::shared_ptr<const engine::ObjectTemplate> Template(engine::Engine& engine, const char* path) {
    return engine.Resources().Load<engine::ObjectTemplate>(path);
}

engine::GameObject* InstantiateInto(engine::Engine& engine, const char* path, engine::GameObject& parent) {
    const auto source = Template(engine, path);
    return source ? &engine.Instantiate(*source, &parent) : nullptr;
}

// The caption is taken by value and moved on to AddButton; a button that shows a picture instead,
// like BTN_Auto, leaves it out.
engine::GameObject& RoundButton(engine::GameObject& parent, const char* name, engine::Vector2 position,
                                const char* sprite, engine::Color color, std::string text = {}) {
    engine::GameObject& object = PopupLayout::Child(parent, name, position, k_cornerButton);
    PopupLayout::AddButton(object, sprite, color, std::move(text), 40.f);
    return object;
}

// A hidden full-screen notice with one line of text in a panel.
engine::GameObject& Banner(engine::GameObject& canvas, const char* name, engine::Vector2 size, std::string text,
                           engine::Color color) {
    // The caller picks the size but not the place: the three banners share this position and would
    // cover one another if shown together.
    engine::GameObject& banner = PopupLayout::Child(canvas, name, {0.f, 200.f}, size);
    PopupLayout::AddImage(banner, std::string("IMG_") + name, color);
    engine::GameObject& labelObject = banner.CreateChild("Text");
    shell::SceneTable::Stretch(labelObject);
    PopupLayout::AddLabel(labelObject, std::move(text), 64.f);
    banner.SetActive(false);
    return banner;
}

}  // namespace

void GameSceneBuilder::Build(engine::Scene& scene) {
    engine::Engine& engine = scene.GetEngine();
    engine::GameObject& root = scene.CreateObject("GameRoot");

    engine::GameObject& cameraObject = root.CreateChild("Main Camera");
    cameraObject.SetTag(engine::Camera::k_mainCameraTag);
    cameraObject.SetPosition({0.f, 0.f, -10.f});
    // Orthographic size is half the visible height, so 5 shows world y from -5 to 5. VFXCamera
    // further down repeats this size and position to see the same area.
    cameraObject.AddComponent<engine::Camera>().SetOrthographicSize(k_cameraSize);

    // The scene's registry: orb sprites, creature looks, floating texts, essences.
    engine::GameObject* vaultObject = InstantiateInto(engine, board::BoardTemplates::k_referenceVaultPath, root);
    // The vault is filled at once because others read from it: RewardManager takes m_dnaResources
    // further down, and InGameTextManager::Start takes m_alienResources. Without the template or
    // its ReferenceVault component the rest of the scene is still built.
    if (vaultObject != nullptr) {
        if (auto* vault = vaultObject->GetComponent<ReferenceVault>()) {
            vault->m_alienResources = BattleTemplates::AddGameAlienResources(*vaultObject);
            vault->m_inGameTextManager = BattleTemplates::AddInGameTextManager(*vaultObject);
            vault->m_dnaResources = BattleTemplates::AddDNAResources(*vaultObject);
        }
    }
    CreatureTemplates::BuildUltimatesParent(root.CreateChild("UltimatesParent"));

    engine::GameObject* boardObject = InstantiateInto(engine, board::BoardTemplates::k_boardPath, root);
    board::BoardController* boardController = nullptr;
    if (boardObject != nullptr) {
        // With these values the left edge is 0.373 - 3.5 * 0.878 = -2.70 and the width 7 * 0.878 *
        // 0.878 = 5.40, so the right edge is 2.70 and the board is centred. The top is -3.08 + 2.5
        // * 0.878 = -0.885, about 170 units below the middle of a 1920-unit canvas at 192 units
        // per world unit. A new scale therefore needs a new x and y as well.
        boardObject->SetLocalPosition({k_boardX, k_boardY, 0.f});
        boardObject->SetLocalScale({k_boardScale, k_boardScale, 1.f});
        boardController = boardObject->GetComponent<board::BoardController>();
    }
    engine::GameObject& inputObject = root.CreateChild("InputManager");
    auto& input = inputObject.AddComponent<board::InputManager>();
    // The helpers are looked up by name, so the board must exist first and its template has to
    // keep these child names. Without a board neither is set.
    if (boardObject != nullptr) {
        input.m_boardHelper = boardObject->FindChild("BoardHelper");
        input.m_boardHelper2 = boardObject->FindChild("BoardHelper2");
    }

    // The reference canvas: the top bar, the buttons and the banners.
    engine::GameObject& canvasObject = root.CreateChild("Canvas");
    shell::SceneTable::AddCanvas(canvasObject);
    auto& scaler = canvasObject.AddComponent<shell::AdaptCanvasScalerMatch>();
    canvasObject.AddComponent<engine::GraphicRaycaster>();
    canvasObject.AddComponent<shell::Localize>();
    shell::TopBarManager& topBar = shell::TopBarManager::Build(canvasObject);
    TurnManager& turns = TurnManager::Build(canvasObject);
    // The timer gets a function rather than a pointer, so MatchmakingManager is asked for the
    // socket at each call and no address is fixed while the scene is built.
    TimeController& timer =
        TimeController::Build(canvasObject, [] { return &modes::MatchmakingManager::WebSocketWrapper(); });
    TurnsLeftTooltip::Build(canvasObject, {150.f, k_buttonRowY});

    engine::GameObject& autoButton = RoundButton(canvasObject, "BTN_Auto", {-480.f, k_buttonRowY}, "BTN_Auto",
                                                 {0.25f, 0.6f, 0.35f, 1.f});
    // Child 0: the marker while auto-play is wanted; child 1: the picture.
    engine::GameObject& autoMarker = autoButton.CreateChild("IMG_AutoOn");
    shell::SceneTable::Stretch(autoMarker);
    // On stretched anchors sizeDelta is added to the parent's size: the 110-unit button gets a
    // 130-unit marker that stands out by 10 on each side.
    autoMarker.UiRect().sizeDelta = {20.f, 20.f};
    PopupLayout::AddImage(autoMarker, "IMG_AutoOn", {1.f, 0.85f, 0.2f, 0.5f});
    autoMarker.SetActive(false);
    // The index is set explicitly, here and for the picture, because AddButton may already have
    // given the button children of its own.
    autoMarker.SetAsFirstSibling();
    engine::GameObject& autoPicture = PopupLayout::Child(autoButton, "IMG_AutoPicture", {0.f, 0.f}, {60.f, 60.f});
    // The play sprite is the one already on the picture. The pause sprite is on no image yet, so
    // it is made by hand at the same 60 x 60 size.
    const std::shared_ptr<engine::Sprite> playSprite = PopupLayout::AddImage(autoPicture, "ICN_Play").GetSprite();
    auto pauseSprite = std::make_shared<engine::Sprite>("ICN_Pause", nullptr, engine::Rect{0.f, 0.f, 60.f, 60.f});
    autoPicture.SetSiblingIndex(1);

    engine::GameObject& cheatWin =
        RoundButton(canvasObject, "BTN_CheatWin", {-360.f, k_buttonRowY}, "BTN_Cheat", {0.2f, 0.55f, 0.3f, 1.f}, "W");
    engine::GameObject& cheatLose =
        RoundButton(canvasObject, "BTN_CheatLose", {-240.f, k_buttonRowY}, "BTN_Cheat", {0.6f, 0.25f, 0.25f, 1.f}, "L");
    engine::GameObject& snapshotButton = RoundButton(canvasObject, "BTN_Snapshot", {-120.f, k_buttonRowY}, "BTN_Cheat",
                                                     {0.3f, 0.35f, 0.6f, 1.f}, "S");
    // Both readouts sit 80 units below the buttons, at y 625. With centred pivots they meet
    // without overlapping: the first spans x -380 to -220, the second -220 to -20.
    engine::GameObject& fps = PopupLayout::Child(canvasObject, "TXT_Fps", {-300.f, k_buttonRowY - 80.f}, {160.f, 50.f});
    PopupLayout::AddLabel(fps, "60", 40.f);
    engine::GameObject& movesObject =
        PopupLayout::Child(canvasObject, "TXT_Moves", {-120.f, k_buttonRowY - 80.f}, {200.f, 50.f});
    engine::Label& movesLabel = PopupLayout::AddLabel(movesObject, "0:0:0", 40.f);

    engine::GameObject& wellDone = Banner(canvasObject, "IMG_WellDone", {800.f, 240.f}, "WELL DONE!",
                                          {0.85f, 0.62f, 0.15f, 1.f});
    engine::GameObject& versus = Banner(canvasObject, "CNT_Versus", {800.f, 600.f}, "", {0.2f, 0.16f, 0.34f, 0.95f});
    engine::GameObject& resync = Banner(canvasObject, "CNT_Resync", {800.f, 240.f}, "...", {0.2f, 0.2f, 0.26f, 0.95f});

    // The creature canvas, above the board: both rows, the tooltip and the
    // settings button the tutorials find by path.
    engine::GameObject& aliensCanvas = root.CreateChild("Canvas_Aliens");
    shell::SceneTable::AddCanvas(aliensCanvas).SetSortingOrder(k_aliensSortingOrder);
    aliensCanvas.AddComponent<engine::GraphicRaycaster>();
    engine::GameObject* enemyRow = InstantiateInto(engine, AlienTemplates::k_enemyRowPath, aliensCanvas);
    engine::GameObject* allyRow = InstantiateInto(engine, AlienTemplates::k_allyRowPath, aliensCanvas);
    // Half the scaled width, to the left of the middle. A row 1000 units wide would start at -400
    // and, drawn at 0.8, end at 400. The scale belongs in the product because the row's width is
    // given before scaling.
    const float rowLeft = -AlienTemplates::k_rowWidth * k_rowScale * 0.5f;
    for (auto [row, y] : {std::pair{enemyRow, k_enemyRowY}, std::pair{allyRow, k_allyRowY}}) {
        // When a row's template did not load, setUpCombat also leaves that side's group unset.
        if (row == nullptr) continue;
        row->UiRect().anchoredPosition = {rowLeft, y};
        row->SetLocalScale({k_rowScale, k_rowScale, 1.f});
    }
    engine::GameObject* tooltipObject = InstantiateInto(engine, BattleTemplates::k_alienTooltipPath, aliensCanvas);

    // The in-battle settings: its button in the creature canvas's panel, its
    // overlay above the board.
    CombatSettings& settings = CombatSettings::Build(aliensCanvas);
    // The result of Send is looked at once, without waiting. Only a send that has already failed
    // on return is logged; one still running is not followed further.
    settings.m_sendSurrender = [] {
        const engine::AsyncOperation sent = modes::MatchmakingManager::WebSocketWrapper().Send(
            json::Write(PVPClientMessage::Surrender()));
        if (sent.IsDone() && sent.Failed()) {
            logging::Logger::Instance().Warning("CombatSettings: the surrender was not sent: " + sent.Error());
        }
    };
    // In the button row: the corner the overlay picks lies under the top bar's gems.
    if (engine::GameObject* settingsButton = settings.m_settingsButton.Get()) {
        // The anchors move to the centre because anchoredPosition is measured from them; x 480
        // then mirrors the auto button's -480.
        engine::RectTransform& rect = settingsButton->UiRect();
        rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
        rect.anchoredPosition = {480.f, k_buttonRowY};
    }
    // The opener is stored in both combat managers and runs after Build has returned, so it holds
    // a Ref and does nothing once the settings are gone.
    const engine::Ref<CombatSettings> settingsRef(settings);
    auto showSettings = [settingsRef] {
        if (CombatSettings* shown = settingsRef.Get()) shown->OnOpenClicked();
    };

    // The combat presentation of each mode; Init keeps the one the match uses.
    auto setUpCombat = [&](CombatManager& combat) {
        if (allyRow != nullptr) combat.m_allyAliens = allyRow->GetComponent<GameAlienGroup>();
        if (enemyRow != nullptr) combat.m_enemyAliens = enemyRow->GetComponent<GameAlienGroup>();
        combat.m_orbTemplate = Template(engine, board::BoardTemplates::k_orbPath);
        combat.m_explosionTemplate = Template(engine, board::EffectTemplates::k_matchVfxPath);
        // Pushed in enum order, so that in a list that starts empty a projectile's index is its
        // element's number. A template that fails to load still takes its slot as null; skipping
        // it would shift the later elements to the wrong projectile.
        for (int element = 0; element < static_cast<int>(board::ElementType::Count); ++element) {
            const std::string path = BattleTemplates::ProjectilePath(static_cast<board::ElementType>(element));
            combat.m_projectileTemplates.push_back(engine.Resources().Load<engine::ObjectTemplate>(path));
        }
        if (boardObject != nullptr) combat.m_elementsToShake.emplace_back(*boardObject);
        combat.m_settingsOnOpenClicked = showSettings;
    };
    auto& pveCombat = root.CreateChild("PVECombatManager").AddComponent<PVECombatManager>();
    setUpCombat(pveCombat);
    // Of the two managers only this one is given a combat view here. The view hangs under the
    // root, outside both canvases.
    pveCombat.m_combatView = PVECombatView::Build(engine, &root);
    auto& pvpCombat = root.CreateChild("PVPCombatManager").AddComponent<PVPCombatManager>();
    setUpCombat(pvpCombat);

    auto& rewards = root.CreateChild("RewardManager").AddComponent<RewardManager>();
    if (vaultObject != nullptr) {
        if (const auto* vault = vaultObject->GetComponent<ReferenceVault>()) rewards.m_dnaResources = vault->m_dnaResources;
    }
    ContinuePopup& continuePopup = ContinuePopup::Build(canvasObject, &topBar);
    // Created before the match popup on the same canvas, so that the popup comes later among its
    // children and can lie above this screen.
    modes::EndLevel& endLevel = modes::EndLevel::Build(canvasObject);
    // The result screen's Next and Retry open the next or the same level's prefight
    // here, above the screen; the popup draws through the effects camera. Both exist
    // before the screen's first frame, when it looks for the popup.
    engine::GameObject& vfxCamera = root.CreateChild("VFXCamera");
    vfxCamera.SetPosition({0.f, 0.f, -10.f});
    vfxCamera.AddComponent<engine::Camera>().SetOrthographicSize(k_cameraSize);
    // The popup is built whether or not the condition holds; only the backgrounds depend on its
    // view being there.
    if (modes::MatchPopupView* view = modes::WorldMapBuilder::BuildMatchPopup(canvasObject).m_matchPopupView.Get()) {
        view->m_backgrounds = modes::GameSceneBackgrounds::Load(engine.Resources());
    }
    modes::EndPVP& endPvp = modes::EndPVP::Build(canvasObject);
    // The lobby's message popup, over everything, for a PvP channel lost mid-match.
    engine::GameObject& connectionLostObject =
        engine.Instantiate(*shell::GenericNotificationPopup::MakeTemplate(), &root);
    connectionLostObject.SetName("ConnectionLostPopup");
    connectionLostObject.SetActive(false);
    // The popup has just been made inactive, so the search is told with true to include inactive
    // objects; otherwise it would find nothing.
    auto* connectionLost = connectionLostObject.GetComponentInChildren<shell::GenericNotificationPopup>(true);

    // Wired after the other battle parts because it refers to nearly all of them. References to
    // optional parts can stay empty: without the board template m_boardController is null, and
    // without the tooltip m_alienTooltip is not set.
    auto& controller = root.CreateChild("GameController").AddComponent<GameController>();
    controller.m_timeController = timer;
    controller.m_boardController = boardController;
    controller.m_turnManager = turns;
    controller.m_rewardManager = rewards;
    controller.m_continuePopup = continuePopup;
    controller.m_endLevel = endLevel;
    controller.m_endPVP = endPvp;
    if (connectionLost != nullptr) controller.m_connectionLostPopup = *connectionLost;
    controller.m_pVECombatManager = pveCombat;
    controller.m_pVPCombatManager = pvpCombat;
    controller.m_inputManager = input;
    if (tooltipObject != nullptr) controller.m_alienTooltip = tooltipObject->GetComponent<AlienTooltipController>();
    controller.m_alienTemplate = Template(engine, AlienTemplates::k_alienPath);
    controller.m_cheatWin = cheatWin;
    controller.m_cheatLose = cheatLose;
    controller.m_snapshot = snapshotButton;
    controller.m_fps = fps;
    controller.m_moves = movesObject;
    controller.m_auto = autoButton;
    controller.m_battleSettings = settings.m_settingsParent;
    controller.txtMoves = movesLabel;
    controller.m_wellDone = wellDone;
    // The controller has to share ownership of the sprites: no image holds the pause sprite yet,
    // so it would otherwise be freed when Build returns.
    controller.m_playSprite = playSprite;
    controller.m_pauseSprite = pauseSprite;
    controller.m_versus = versus;
    controller.m_resyncPopup = resync;

#if KARVO_DEVTOOLS
    SnapshotLoader& snapshots = SnapshotLoader::Build(canvasObject);
    snapshots.SetController(engine::Ref<SnapshotLoader::Controller>(&controller));
    controller.m_snapshotLoader = snapshots;
    const engine::Ref<SnapshotLoader> snapshotsRef(snapshots);
    // The button is made and given to the controller in every build, while the panel and this
    // click exist only with KARVO_DEVTOOLS. The dereference relies on RoundButton having added a
    // Button.
    snapshotButton.GetComponent<engine::Button>()->OnClick().AddListener([snapshotsRef] {
        if (SnapshotLoader* panel = snapshotsRef.Get()) panel->Show();
    });
#endif

    // Created once the controller is fully wired, so that whatever the loader starts finds those
    // references set.
    auto& loader = root.CreateChild("IngameLoader").AddComponent<IngameLoader>();
    loader.m_gameController = controller;
    loader.m_aspectRatioManager = scaler;
    loader.m_referenceCanvas = canvasObject;
    loader.m_aliensCanvas = aliensCanvas;

    // Sits beside GameRoot, not under it. It passes pointer input to the raycasters of the two
    // canvases; without it their buttons would get no clicks.
    scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
}

}  // namespace battle
