/*
 * Refreshes the menu badges and steps the tables poll from Update, and uses the app's pause and
 * focus events to decide on a restart. The live component is kept in a slot among the engine's
 * services: Awake claims it, OnDestroy frees it and Instance reads it, and Update and
 * OnApplicationFocus do nothing on a component that does not own it. A pause leaves a time and a
 * flag behind, which the next gain of focus uses up. The badge counts come from the player's
 * profile, the game tables and the server's time.
 */
#include "backend/KarvoBackend.h"

#include <algorithm>
#include <array>
#include <exception>

#include "backend/LoginData.h"
#include "backend/PropsChecker.h"
#include "board/rules/ElementType.h"
#include "data/ChestKinds.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "logging/Logger.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BadgeManager.h"
#include "shell/LocalNotificationsManager.h"
#include "shell/LocalNotificationsService.h"
#include "shell/ManageScenes.h"
#include "shell/SystemConsoleRedirector.h"

namespace backend {
namespace {

// Kept in the engine's services instead of a static variable, so the live component belongs to one
// engine and not to the process.
struct KarvoBackendSlot {
    engine::Ref<KarvoBackend> instance;
};

// Compared with the active scene's name; in other scenes the badges are left as they are.
constexpr std::array<const char*, 5> k_menuScenes = {"WorldMap", "SquadScreen", "Shop", "Battle", "HatchScreen"};

logging::Logger& Log() { return logging::Logger::Instance(); }

// Null both when the context offers no login record function and when that function has no record
// to give.
const LoginData* LoginRecord() {
    const auto& context = shell::LocalNotificationsService::CurrentContext();
    return context.loginRecord ? context.loginRecord() : nullptr;
}

// The heartbeat runs every second: a profile or tables that lack an entry skip
// that one refresh instead of failing (and logging) every second.
template <class Work>
void Tolerant(Work work) {
    // Each refresh gets its own call, so one that throws does not hold back those after it.
    // Exceptions not derived from std::exception still pass through.
    try {
        work();
    } catch (const std::exception& exception) {
        Log().Debug(std::string("KarvoBackend: badge refresh skipped: ") + exception.what());
    }
}

}  // namespace

KarvoBackend::Hooks& KarvoBackend::HooksOf(engine::Engine& engine) { return engine.Services().Get<Hooks>(); }

// Null in three cases: no current engine, no slot made yet, or a slot whose component is gone.
KarvoBackend* KarvoBackend::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    KarvoBackendSlot* slot = engine ? engine->Services().Find<KarvoBackendSlot>() : nullptr;
    return slot ? slot->instance.Get() : nullptr;
}

PropsChecker* KarvoBackend::propsChecker() {
    KarvoBackend* backend = Instance();
    return backend ? backend->m_propsChecker.Get() : nullptr;
}

// The first component to wake keeps the slot. A later one destroys its whole game object and
// returns before it changes anything, so the live component and its checker go on undisturbed.
void KarvoBackend::Awake() {
    KarvoBackendSlot& slot = GetEngine().Services().Get<KarvoBackendSlot>();
    if (slot.instance && slot.instance.Get() != this) {
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    // A checker already on the object is reused; adding one without looking would leave two on it.
    PropsChecker* checker = GetGameObject().GetComponent<PropsChecker>();
    if (checker == nullptr) {
        checker = &GetGameObject().AddComponent<PropsChecker>();
    }
    m_propsChecker = *checker;
    shell::SystemConsoleRedirector::Redirect();
    // Claimed only after m_propsChecker is set, so whoever finds the component through Instance()
    // finds its checker too.
    slot.instance = *this;
    GetEngine().DontDestroyOnLoad(GetGameObject());
    // Both marks start equal, so the first call of GetElapsedTime reports the same number twice,
    // unless GetElapsedTimeDouble has moved the "last" mark before it.
    m_startTime = m_lastTime = Now();
}

// Only the owner empties the slot. Without the comparison, a duplicate destroyed by Awake would
// unregister the live component.
void KarvoBackend::OnDestroy() {
    if (KarvoBackendSlot* slot = GetEngine().Services().Find<KarvoBackendSlot>(); slot && slot->instance.Get() == this) {
        slot->instance = nullptr;
    }
}

void KarvoBackend::Start() { GetEngine().Clock().SetTargetFrameRate(k_targetFrameRate); }

std::chrono::system_clock::time_point KarvoBackend::Now() const { return GetEngine().Clock().UtcNow(); }

void KarvoBackend::Update() {
    if (Instance() != this) {
        return;
    }
    // An access token that was never set does not stop the heartbeat; an empty one does.
    if (const LoginData* record = LoginRecord(); record && record->Token && record->Token->empty()) {
        return;
    }
    // Taken after the token check, so an empty token halts both the badge timer and the tables
    // poll.
    const float delta = GetEngine().Clock().DeltaTime();
    timerBadges += delta;
    if (timerBadges >= HEARTBEAT_TIME_BADGES) {
        // The surplus is dropped: 0.99 plus a frame of 0.02 makes 1.01, and counting starts again
        // at 0, not 0.01. One very long frame thus causes a single refresh. The reset also happens
        // outside the menu scenes, so a menu just entered may wait up to a second.
        timerBadges = 0.f;
        if (IsMenuSceneActive()) {
            RefreshBadges();
        }
    }
    // The poll receives the time of each frame that gets this far, whatever scene is active.
    if (PropsChecker* checker = m_propsChecker.Get()) {
        checker->run(delta);
    }
}

bool KarvoBackend::IsMenuSceneActive() const {
    const engine::Scene* active = GetEngine().Scenes().ActiveScene();
    return active != nullptr &&
           std::find(k_menuScenes.begin(), k_menuScenes.end(), active->Name()) != k_menuScenes.end();
}

bool KarvoBackend::IsSceneLoaded(const char* name) const { return GetEngine().Scenes().GetSceneByName(name) != nullptr; }

// The badge manager is looked up here because the refreshes below use the result of Find without
// testing it. The local shared pointer keeps the profile alive until the last of them is done.
void KarvoBackend::RefreshBadges() {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    if (!profile || shell::BadgeManager::Find(GetEngine()) == nullptr) {
        return;
    }
    std::int64_t now = 0;
    try {
        now = data::PlayerProgressController::Instance().GetNormalizedTimestamp();
    } catch (const std::exception& exception) {
        Log().Debug(std::string("KarvoBackend: no server time: ") + exception.what());
        // Without the server's time none of the four runs, not even mail and missions, which don't
        // use it.
        return;
    }
    Tolerant([&] { RefreshShopBadges(*profile, now); });
    Tolerant([&] { RefreshHatchBadges(*profile, now); });
    Tolerant([&] { RefreshMailBadge(*profile); });
    Tolerant([&] { RefreshMissionBadge(*profile); });
}

// A chest kind counts its free chests plus the keys held, and the shop shows both kinds together.
// One free diamond chest with 2 diamond keys and 3 metal keys alone give 3, 3 and 6.
void KarvoBackend::RefreshShopBadges(const data::ProfileData& profile, std::int64_t now) {
    const data::ProfileResolver& rules = data::ProfileResolver::Instance();
    const auto diamond = rules.RefreshFreeChest(profile, data::ChestType::Diamond, now).value + profile.DiamondKeys;
    const auto metal = rules.RefreshFreeChest(profile, data::ChestType::Metal, now).value + profile.MetalKeys;
    shell::BadgeManager& badges = *shell::BadgeManager::Find(GetEngine());
    badges.UpdateBadge(shell::BadgeType::Shop, static_cast<int>(diamond + metal), true);
    badges.UpdateBadge(shell::BadgeType::Chest1, static_cast<int>(diamond), true);
    badges.UpdateBadge(shell::BadgeType::Chest2, static_cast<int>(metal), true);
}

// Counts unlocked nests that are free, nests whose egg is due, and elements with enough essence
// for an egg; locked nests are passed over.
void KarvoBackend::RefreshHatchBadges(const data::ProfileData& profile, std::int64_t now) {
    shell::BadgeManager& badges = *shell::BadgeManager::Find(GetEngine());
    int freeNests = 0;
    int ready = 0;
    if (profile.Nests) {
        for (const auto& [id, nest] : *profile.Nests) {
            if (!nest.Unlocked) {
                continue;
            }
            if (nest.hatchingEgg.empty()) {
                ++freeNests;
            }
            // A HatchTime of 0 means that no hatching is set; without that test it would count as
            // long overdue.
            if (nest.HatchTime != 0 && nest.HatchTime <= now) {
                const shell::BadgeType type = id == "RentNest"    ? shell::BadgeType::RentNest
                                              : id == "LevelNest" ? shell::BadgeType::LevelNest
                                                                  : shell::BadgeType::Default;
                badges.UpdateBadge(type, 1, true);
                ++ready;
            }
        }
    }
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    struct EggBadge {
        board::ElementType element;
        shell::BadgeType badge;
    };
    // Pairs each element with its own badge; note that Shadow goes to DarkEgg.
    constexpr std::array<EggBadge, 5> k_eggBadges = {{
        {board::ElementType::Fire, shell::BadgeType::FireEgg},
        {board::ElementType::Water, shell::BadgeType::WaterEgg},
        {board::ElementType::Plant, shell::BadgeType::PlantEgg},
        {board::ElementType::Shadow, shell::BadgeType::DarkEgg},
        {board::ElementType::Light, shell::BadgeType::LightEgg},
    }};
    int eggsReady = 0;
    for (const EggBadge& egg : k_eggBadges) {
        // A missing essence counts as none; an element without an egg container can't hatch.
        int collected = 0;
        if (profile.EssenceCollected) {
            if (auto found = profile.EssenceCollected->find(data::PropsData::ElementName(egg.element));
                found != profile.EssenceCollected->end()) {
                collected = found->second;
            }
        }
        const auto container = tables->EggContainers.find(egg.element);
        const bool canHatch =
            container != tables->EggContainers.end() && collected >= container->second.EssenceForHatching;
        // Sent for 0 as well as 1, so the badge manager gets the present state of each element on
        // every pass.
        badges.UpdateBadge(egg.badge, canHatch ? 1 : 0, true);
        eggsReady += canHatch ? 1 : 0;
    }
    // Eggs count only while a nest can take them. With one nest due and two eggs ready, a free
    // nest makes the total 1 + 2 = 3, and no free nest leaves it at 1.
    badges.UpdateBadge(shell::BadgeType::Hatch, freeNests == 0 ? ready : ready + eggsReady, true);
}

void KarvoBackend::RefreshMailBadge(const data::ProfileData& profile) {
    const Hooks& hooks = HooksOf(GetEngine());
    if (!hooks.countNewMails) {
        return;
    }
    shell::BadgeManager::Find(GetEngine())->UpdateBadge(shell::BadgeType::Mails, hooks.countNewMails(profile), true);
}

void KarvoBackend::RefreshMissionBadge(const data::ProfileData& profile) {
    if (!profile.Missions) {
        return;
    }
    const auto& missions = profile.Missions->Missions;
    // A mission counts from its completion until its reward is claimed.
    const int completed = static_cast<int>(std::count_if(missions.begin(), missions.end(), [](const data::Mission& m) {
        return m.isCompleted() && !m.Claimed;
    }));
    if (completed > 0) {
        shell::BadgeManager::Find(GetEngine())->UpdateBadge(shell::BadgeType::Missions, completed, true);
    }
}

void KarvoBackend::OnApplicationPause(bool paused) {
    // The UTC wall clock: a daylight-saving change while away must not count.
    onBackgroundStartTime = Now();
    // A call with false clears the flag and moves the time as well, so the check in
    // OnApplicationFocus depends on focus coming back before that call.
    m_reloadSplash = paused;
}

void KarvoBackend::OnApplicationFocus(bool focused) {
    if (Instance() != this) {
        return;
    }
    engine::Engine& engine = GetEngine();
    // While "Splash" is loaded neither direction is reported to analytics; the restart check and
    // the notification report below still run.
    const bool inSplash = IsSceneLoaded("Splash");
    if (!focused) {
        if (!inSplash) {
            shell::AnalyticsHooks::Action(engine, "app.background", "system", "auto");
        }
        return;
    }
    if (!inSplash) {
        shell::AnalyticsHooks::Action(engine, "app.foreground", "system", "auto");
    }
    if (m_reloadSplash) {
        const engine::Scene* active = engine.Scenes().ActiveScene();
        // The game scene is not interrupted by a restart. The flag is cleared below all the same,
        // so a stay in the background during a game is not counted later.
        if (active == nullptr || active->Name() != shell::ManageScenes::k_gameScene) {
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(Now() - onBackgroundStartTime).count();
            try {
                const float limit = data::PropsData::Instance().Tables()->Gameplay.GetFloat("k_inactivityMaxTime");
                // Whole seconds, rounded down: with a limit of 300, a stay of 299.9 s counts as
                // 299 and does not restart, while exactly 300 does. If reading the limit throws,
                // the app stays where it is.
                if (static_cast<float>(seconds) >= limit) {
                    Log().Info("Enough time passed to restar the app! " + std::to_string(seconds));
                    shell::ManageScenes::LoadSceneSingle("Splash");
                } else {
                    Log().Info("Not enough time passed to restart the app " + std::to_string(seconds) + ".");
                }
            } catch (const std::exception& exception) {
                Log().Warning(std::string("KarvoBackend: no inactivity limit: ") + exception.what());
            }
        }
        m_reloadSplash = false;
    }
    const std::int32_t opened = shell::LocalNotificationsManager::GetLastRespondedNotificationID();
    // -1 stands for no notification having been answered.
    if (opened != -1) {
        const std::int32_t kind = shell::LocalNotificationsService::GetLocalNotificationTypeFromUid(opened);
        shell::AnalyticsHooks::Notification(engine, std::to_string(opened), shell::LocalNotificationsIdName(kind),
                                            "open", "0");
    }
}

// Both spans are taken before the mark moves. Started at 0 ms, last called at 1200 and now at
// 1500, it reports 300 and 1500.
std::string KarvoBackend::GetElapsedTime() {
    const auto now = Now();
    const auto sinceLast = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastTime).count();
    const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_startTime).count();
    m_lastTime = now;
    return " -> from Last: " + std::to_string(sinceLast) + " Elapsed: " + std::to_string(sinceStart);
}

double KarvoBackend::GetElapsedTimeDouble() {
    const auto now = Now();
    // Moves the mark without reporting it, so the next GetElapsedTime measures from this call.
    m_lastTime = now;
    return std::chrono::duration<double, std::milli>(now - m_startTime).count();
}

}  // namespace backend
