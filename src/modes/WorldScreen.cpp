/*
 * Drives the world map from the player's profile: it fills the pager's cards, opens one world's
 * saga map and takes a chosen node through the "StartLevel" command to the prefight popup. Awake
 * builds cards and maps, then Start launches a routine that may open a world handed over by
 * another scene. LoadStage begins loading the background into prefightHandle, and the popup
 * routine later waits on that same handle, so a stage is normally loaded before its level is
 * requested. Profile, tables and login record are fetched again at each use, and a missing profile
 * mostly ends the call quietly.
 */
#include "modes/WorldScreen.h"

#include <charconv>
#include <exception>
#include <optional>
#include <utility>

#include "backend/CommandManager.h"
#include "backend/LoginHandler.h"
#include "battle/rules/MatchSetupData.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileQueries.h"
#include "data/RuleArithmetic.h"
#include "data/ProfileResolver.h"
#include "data/ProfileResolverResponse.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/HorizontalScrollSnap.h"
#include "engine/ui/Image.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/Helper.h"
#include "modes/LevelStartReply.h"
#include "modes/MatchPopupController.h"
#include "modes/MatchPopupView.h"
#include "modes/StagesScreen.h"
#include "modes/WorldItem.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/BottonBarMenu.h"
#include "shell/ClickSound.h"
#include "shell/ExitGamePopup.h"
#include "shell/LocalNotificationsManager.h"
#include "shell/ManageScenes.h"
#include "shell/RequestNotificationPermissionsManager.h"
#include "shell/SoundService.h"
#include "tutorial/TutorialManager.h"

namespace modes {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

std::shared_ptr<data::ProfileData> Profile() { return data::PlayerProgressController::Instance().ProfileData(); }

// Gives 0 when the tables carry no Worlds; LoadWorlds then fills at most the first card, and
// CheckLoadNode turns down a handed-over world of 1 or more. Tables() must already return a
// non-null pointer here.
int WorldCount() {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    return tables->Worlds.Has() ? static_cast<int>(tables->Worlds->size()) : 0;
}

// Worlds count from 1. A profile whose NodesStatus is absent or empty is placed in world 1, so the
// query runs only when there is an entry to look at. CurrentNode follows the same rule.
int CurrentWorld(const data::ProfileData& profile) {
    return profile.NodesStatus && !profile.NodesStatus->empty() ? data::ProfileQueries::GetCurrentWorld(profile) : 1;
}

int CurrentNode(const data::ProfileData& profile) {
    return profile.NodesStatus && !profile.NodesStatus->empty() ? data::ProfileQueries::GetCurrentNode(profile) : 1;
}

// With no TutorialManager instance the tutorials count as viewed, so a handed-over node can still
// start.
bool AllTutorialsViewed() {
    const tutorial::TutorialManager* director = tutorial::TutorialManager::Instance();
    return director == nullptr || director->AllTutorialsViewed();
}

}  // namespace

// The base class declares its fields first. m_scrollSnap and the two permission popup templates
// are not declared here, and the code that uses them accepts null.
void WorldScreen::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.List(m_worlds);
    fields.List(m_stagesScreen);
    fields.Reference(m_matchPopup);
    fields.List(m_worldScreenVfx);
}

// The bottom bar is looked up first because GenerateWorld receives it for each map. Without a
// profile the pager still moves to world 1, while LoadWorlds leaves the cards unfilled.
void WorldScreen::Awake() {
    if (engine::GameObject* root = GetGameObject().GetScene().RootObjects().empty()
                                       ? nullptr
                                       : GetGameObject().GetScene().RootObjects().front()) {
        if (shell::BottonBarMenu* bar = root->GetComponentInChildren<shell::BottonBarMenu>(true)) m_bottomBar = *bar;
    }
    const std::shared_ptr<data::ProfileData> profile = Profile();
    const int world = profile ? CurrentWorld(*profile) : 1;
    LoadWorlds(world);
    // The pager counts pages from 0 and worlds from 1: world 3 is page 2. LoadCurrentStage adds
    // the 1 back.
    if (engine::HorizontalScrollSnap* pager = m_scrollSnap.Get()) pager->MoveToIndex(world - 1);
    for (std::size_t i = 0; i < m_stagesScreen.size(); ++i) {
        if (StagesScreen* stages = m_stagesScreen[i].Get()) {
            stages->GenerateWorld(static_cast<int>(i) + 1, m_bottomBar.Get());
        }
    }
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) {
        // The action captures nothing and looks for the engine and the popup when it runs, so it
        // holds no pointer to this screen or to a popup that may have gone.
        back->ChangeExitAction([] {
            if (engine::Engine* current = engine::Engine::Current()) {
                if (shell::ExitGamePopup* quit = current->FindObjectOfType<shell::ExitGamePopup>(true)) quit->ShowPopup();
            }
        });
    }
}

// CheckLives must run before CheckLoadNode clears the hand-over, because a waiting LoadCustomNode
// is what keeps the permission popup from appearing over a level about to open.
void WorldScreen::Start() {
    CheckLives();
    m_started = true;
    shell::AnalyticsHooks::Action(GetEngine(), "app.open", "system", "auto");
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    if (record != nullptr && record->MusicEnabled) {
        // A logic_error from the sound service is only logged, so that CheckLoadNode still gets
        // started below.
        try {
            shell::SoundService::Instance().PlayMusic(shell::ClipType::MAP_MUSIC);
        } catch (const std::logic_error& error) {
            Log().Warning(std::string("WorldScreen: no music: ") + error.what());
        }
    }
    StartCoroutine(CheckLoadNode());
}

void WorldScreen::OnEnable() {
    // Until Start has set the flag the cards are left alone, since Awake has filled them. Later
    // activations refill them, as the profile may have moved on in the meantime.
    if (m_started) {
        if (const std::shared_ptr<data::ProfileData> profile = Profile()) LoadWorlds(CurrentWorld(*profile));
    }
    for (const engine::Ref<engine::GameObject>& vfx : m_worldScreenVfx) {
        if (engine::GameObject* object = vfx.Get()) object->SetActive(true);
    }
}

void WorldScreen::LoadWorlds(int currentWorld) {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (!profile) return;
    const int worlds = WorldCount();
    // The bound is inclusive to reach one card past the last world. With 3 worlds and 5 cards,
    // indices 0 to 3 receive worlds 1 to 4 and the fifth card is untouched; with only 3 cards the
    // size check stops the loop at index 2.
    for (int i = 0; i <= worlds && i < static_cast<int>(m_worlds.size()); ++i) {
        if (WorldItem* card = m_worlds[static_cast<std::size_t>(i)].Get()) card->SetWorld(i + 1, currentWorld, *profile);
    }
}

// Loads the background first, then shows the map, so that a node chosen there finds prefightHandle
// already set for this world. Missing popup, view or backgrounds skip only the picture; the saga
// map still opens.
void WorldScreen::LoadStage(int world) {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (!profile || world < 1) return;
    const int currentWorld = CurrentWorld(*profile);
    if (world > currentWorld) return;

    MatchPopupView* view = m_matchPopup.Get() ? m_matchPopup->m_matchPopupView.Get() : nullptr;
    GameSceneBackgrounds* backgrounds = view ? view->m_backgrounds.get() : nullptr;
    // Clearing the handle makes a routine still waiting on the previous world's background fail
    // its comparison and leave the view alone, even when no new load follows. An empty handle also
    // lets the popup open without waiting.
    prefightHandle = {};
    if (backgrounds != nullptr) {
        backgrounds->ReleaseAll(GetEngine().Resources());
        const int index = world - 1;
        const int count = static_cast<int>(backgrounds->GetBackgrounds().size());
        // The index is zero-based, so world 3 with 2 backgrounds gives 2 >= 2: it is logged and
        // nothing is loaded.
        if (index >= count) {
            Log().Info(std::to_string(count) + " available, asked for " + std::to_string(index));
        } else {
            prefightHandle = backgrounds->GetBackgrounds()[static_cast<std::size_t>(index)].LoadAssetAsync(
                GetEngine().Resources());
            StartCoroutine(ShowBackgroundWhenLoaded(prefightHandle, engine::Ref<MatchPopupView>(*view)));
        }
    }

    // The current world passes the player's current node. An earlier world passes the number of
    // its node entries, for example 15 when 15 are recorded, or 0 when the profile has no entry
    // for it.
    int node = 0;
    if (world == currentWorld) {
        node = CurrentNode(*profile);
    } else if (profile->NodesStatus) {
        if (const auto entry = profile->NodesStatus->find(world); entry != profile->NodesStatus->end()) {
            node = static_cast<int>(entry->second.Nodes.size());
        }
    }
    const std::size_t index = static_cast<std::size_t>(world - 1);
    if (index < m_stagesScreen.size()) {
        if (StagesScreen* stages = m_stagesScreen[index].Get()) {
            stages->GetGameObject().SetActive(true);
            // The map keeps this callback, so it holds a Ref and does nothing once the screen is
            // gone.
            engine::Ref<WorldScreen> self(*this);
            stages->LoadWorld(node, world == currentWorld, world, [self](int w, int n) {
                if (WorldScreen* screen = self.Get()) screen->PlayPVE(w, n);
            });
        }
    }
    shell::PlayEffectSound(shell::SoundsDictionary::ENTER_WORLD);
}

void WorldScreen::LoadCurrentStage() {
    const engine::HorizontalScrollSnap* pager = m_scrollSnap.Get();
    LoadStage((pager ? pager->CurrentPage() : 0) + 1);
}

void WorldScreen::PlayPVE(int world, int mission) {
    shell::PlayEffectSound(shell::SoundsDictionary::BOTTOM_BAR_CLICKS);
    PlayAgainstCPU("worldmap", world, mission);
}

void WorldScreen::PlayAgainstCPU(const std::string& type, int world, int mission) {
    // A mission of -1 replaces the world argument too, whatever the caller passed. This happens
    // before the arguments and the trigger are built, so both carry the resolved numbers, such as
    // "button.sagamap.world.2.node.5".
    if (mission == -1) {
        const std::shared_ptr<data::ProfileData> profile = Profile();
        if (!profile) return;
        world = CurrentWorld(*profile);
        mission = CurrentNode(*profile);
    }
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    // Without a login token the request is not queued; the error is logged and no popup opens.
    if (record == nullptr || !record->Token || record->Token->empty()) {
        Log().Error(std::string(backend::CommandManager::k_noToken));
        return;
    }
    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) {
        Log().Error("WorldScreen: no command queue");
        return;
    }
    json::OrderedMap<std::string, std::string> arguments;
    arguments["LevelType"] = type;
    arguments["World"] = std::to_string(world);
    arguments["Node"] = std::to_string(mission);
    const std::string trigger = "button.sagamap.world." + std::to_string(world) + ".node." + std::to_string(mission);
    commands->ProfileBackendCommand(
        "StartLevel", arguments, "",
        [this, trigger](bool error, std::string reply, std::int64_t) { OnStartLevelReply(error, reply, trigger); },
        backend::CommandCaller(*this));
}

void WorldScreen::OnStartLevelReply(bool error, const std::string& reply, const std::string& trigger) {
    if (error) return;
    const std::optional<LevelStartReply::Level> level = LevelStartReply::Apply(reply, "WorldScreen");
    // PrepareMatch runs only for a reply that yielded a level, and the popup needs both to
    // succeed. The world and node come from the reply, not from the request.
    if (!level || !LevelStartReply::PrepareMatch(level->world, level->node, level->lives, "WorldScreen")) return;
    StartCoroutine(loadTopAddressableAndThenShowPopup(level->lives));
    // Recorded once the routine has been started, which can be before the popup is visible if the
    // background is still loading.
    shell::AnalyticsHooks::Action(GetEngine(), "section.prefightpopup.open", trigger, "user");
}

engine::Routine WorldScreen::ShowBackgroundWhenLoaded(engine::ResourceRequest handle, engine::Ref<MatchPopupView> view) {
    while (!handle.IsDone()) co_await engine::NextFrame{};
    // A later LoadStage replaced the handle: its own routine sets the picture.
    if (!(handle == prefightHandle)) co_return;
    // The view is held by a Ref because it may be destroyed during the frames spent waiting.
    MatchPopupView* shown = view.Get();
    if (shown == nullptr) co_return;
    if (std::shared_ptr<engine::Sprite> sprite = handle.Get<engine::Sprite>()) {
        shown->SetWorldBGSprite(std::move(sprite));
    } else {
        Log().Error("WorldScreen: the world background holds no sprite");
    }
}

// Waits for the handle as it stands on each frame, so a LoadStage call in the meantime shifts the
// wait to the newer background. A finished load without a sprite does not hold the popup back.
engine::Routine WorldScreen::loadTopAddressableAndThenShowPopup(int lives) {
    while (prefightHandle.IsValid() && !prefightHandle.IsDone()) co_await engine::NextFrame{};
    if (MatchPopupController* popup = m_matchPopup.Get()) {
        engine::Ref<WorldScreen> self(*this);
        popup->ShowPopup(lives, [self] {
            if (WorldScreen* screen = self.Get()) screen->CheckLives();
        });
    }
}

engine::Routine WorldScreen::CheckLoadNode() {
    {
        // A missing or destroyed bar ends the wait, so the hand-over does not hang on it.
        engine::WaitUntil loaded{[bar = m_bottomBar] { return bar.Get() == nullptr || bar->Loaded; }};
        co_await loaded;
    }
    shell::SceneHandOver& handOver = shell::ManageScenes::HandOver();
    const int world = handOver.LoadCustomWorld;
    if (world == -1 || world > WorldCount()) co_return;
    // The stage is opened before the level is requested, so the popup waits for this world's
    // background. Both hand-over fields are reset last because LoadCustomNode is still read on the
    // next line; -1 means nothing is waiting.
    LoadStage(world);
    if (handOver.LoadCustomNode != -1 && AllTutorialsViewed()) PlayAgainstCPU("worldmap", world, handOver.LoadCustomNode);
    handOver.LoadCustomWorld = -1;
    handOver.LoadCustomNode = -1;
}

void WorldScreen::CheckLives() {
    if (shell::LocalNotificationsManager::Authorized() || shell::ManageScenes::HandOver().LoadCustomNode != -1) return;
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (!profile) return;
    const std::int64_t now = data::PlayerProgressController::Instance().DeviceUtcNow().ToUnixSeconds();
    // Starting from 1 means a failed refresh is not taken for an empty stock of lives, and the
    // titan check below still runs.
    int lives = 1;
    try {
        lives = data::ProfileResolver::Instance().RefreshLives(*profile, now).value;
    } catch (const std::exception& error) {
        Log().Error(std::string("WorldScreen: energy: ") + error.what());
    }
    // At most one popup is offered per call. With lives at 0 but "lifes.pve" not requestable, the
    // condition fails as a whole and the titan branch gets its turn.
    if (lives == 0 && shell::LocalNotificationsManager::CanRequestAuthorization("lifes.pve")) {
        OfferPermission(m_livesRequestPopup, "lifes.pve");
    } else if (profile->TitanLife && profile->TitanLife->value == 0 &&
               shell::LocalNotificationsManager::CanRequestAuthorization("lifes.titan")) {
        OfferPermission(m_titanRequestPopup, "lifes.titan");
    }
}

// The trigger given to Init is the same key CheckLives tested with CanRequestAuthorization, so the
// two must stay in step. A null template means no offer, and a scene without roots passes a null
// parent.
void WorldScreen::OfferPermission(const std::shared_ptr<engine::ObjectTemplate>& popup, const std::string& trigger) {
    if (!popup) return;
    const std::vector<engine::GameObject*> roots = GetGameObject().GetScene().RootObjects();
    engine::GameObject& made = GetEngine().Instantiate(*popup, roots.empty() ? nullptr : roots.front());
    if (auto* permission = made.GetComponentInChildren<shell::RequestNotificationPermissionsManager>(true)) {
        permission->Init("#notification_lifes_title", "#notification_lifes_body", trigger, {});
    }
}

}  // namespace modes
