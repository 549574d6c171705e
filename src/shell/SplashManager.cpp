/*
 * Builds the splash screen in code and carries the start-up through its steps in one coroutine.
 * BuildScene creates the objects and hands them to the component; Start connects the buttons and
 * launches a run. Where a step needs a reply, its callback stores the data and sets a flag in
 * RunFlags, and the coroutine stays suspended until it sees that flag. Required replies that
 * cannot be read go through FailStartUp, while a failed login leaves the run waiting for a button.
 * The order matters: later steps use the addresses, texts, login and profile brought in by earlier
 * ones.
 */
#include "shell/SplashManager.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include "analytics/Analytics.h"
#include "analytics/AnalyticsMessagingInit.h"
#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/KarvoBackend.h"
#include "backend/LoginHandler.h"
#include "backend/Messaging.h"
#include "backend/PropsChecker.h"
#include "backend/ServiceAddress.h"
#include "backend/WebRequestHelper.h"
#include "battle/rules/ElementTypeDamageCalculator.h"
#include "battle/rules/TablesElementMultipliers.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileResolver.h"
#include "data/ProfileResolverResponse.h"
#include "data/PropsData.h"
#include "economy/LiveOpsData.h"
#include "economy/MailData.h"
#include "economy/Purchaser.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "json/Json.h"
#include "logging/Console.h"
#include "logging/Logger.h"
#include "platform/CustomerEngagementSdk.h"
#include "platform/Preferences.h"
#include "shell/LoadingManager.h"
#include "shell/LoadingType.h"
#include "shell/LocKit.h"
#include "shell/LocalNotificationsManager.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/SoundService.h"
#include "tutorial/TutorialManager.h"

namespace shell {
namespace {

using Behaviour = backend::WebRequestHelper::WebRequestErrorBehaviour;

logging::Logger& Log() { return logging::Logger::Instance(); }

// The device's UTC clock as the profile's times are kept.
json::DateTime DeviceUtcNow(engine::Engine& engine) {
    return json::DateTime::FromUnixSeconds(engine.Clock().UtcNowUnixSeconds());
}

// The returned reference is to a component on the new child object, so it is valid only as long as
// that object exists.
engine::Label& AddLabel(engine::GameObject& parent, const char* name, engine::Vector2 position, float fontSize) {
    engine::GameObject& object = parent.CreateChild(name);
    object.UiRect().anchoredPosition = position;
    object.SetUiRectSize({900.f, 120.f});
    engine::Label& label = object.AddComponent<engine::Label>();
    label.SetFontSize(fontSize);
    label.SetAlignment(engine::TextAlignment::Center);
    label.SetRaycastTarget(false);
    return label;
}

// The text argument is a text key, looked up once while the button is built. The label does not
// follow later changes of the text table, so the key must be present before this call.
engine::Button& AddButton(engine::GameObject& parent, const char* name, engine::Vector2 position,
                          std::string_view text) {
    engine::GameObject& object = parent.CreateChild(name);
    object.UiRect().anchoredPosition = position;
    object.SetUiRectSize({420.f, 140.f});
    object.AddComponent<engine::Image>().SetColor(SceneTable::k_buttonColor);
    engine::Button& button = object.AddComponent<engine::Button>();
    engine::GameObject& labelObject = object.CreateChild("Text");
    SceneTable::Stretch(labelObject);
    engine::Label& label = labelObject.AddComponent<engine::Label>();
    label.SetText(LocKit::Instance().Get(text));
    label.SetFontSize(48.f);
    label.SetAlignment(engine::TextAlignment::Center);
    // With the raycast target off, the text leaves presses to the button it lies on.
    label.SetRaycastTarget(false);
    return button;
}

}  // namespace

// Keys are added bare here, while lookups in this file pass them with a leading "#". On a first
// start both BuildScene and the run call this, so adding a key that is already present must stay
// harmless.
void SplashManager::AddFallbackTexts() {
    LocKit& texts = LocKit::Instance();
    texts.AddKey("connection_error", "Error");
    texts.AddKey("connection_error_restart", "The game will restart...");
    texts.AddKey("generic_retry", "Retry");
    texts.AddKey("generic_login", "Login");
    texts.AddKey("update_available", "New version available!");
    texts.AddKey("generic_update", "Update");
}

void SplashManager::BuildScene(engine::Scene& scene) {
    engine::Engine& engine = scene.GetEngine();
    // On a first start the splash's own buttons are labelled before any text
    // table has arrived; a later splash keeps the table it has.
    if (!LocKit::Instance().Initialized()) AddFallbackTexts();
    // Find and the two checks let the scene be built when no Services object is registered or its
    // function is empty.
    if (const Services* services = engine.Services().Find<Services>(); services && services->createPersistentServices) {
        services->createPersistentServices(scene);
    }

    scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    engine::GameObject& canvasObject = scene.CreateObject("Canvas_Splash");
    SceneTable::AddCanvas(canvasObject);
    canvasObject.AddComponent<engine::GraphicRaycaster>();

    LoadingManager& loading = SceneTable::AddLoadingBar(canvasObject);
    loading.SetLoadingType(LoadingType::Splash);

    // The references below must be set before Start runs, because Start adds no listener for a
    // button that is still null.
    SplashManager& splash = scene.CreateObject("SplashManager").AddComponent<SplashManager>();
    splash.m_loadingManager = &loading;
    splash.m_errorText = &AddLabel(canvasObject, "ErrorText", {0.f, -480.f}, 48.f);
    // The two positions are 480 apart and each button is 420 wide, which leaves a gap of 60
    // between them.
    splash.m_retryButton = &AddButton(canvasObject, "RetryButton", {-240.f, -300.f}, "#generic_retry");
    splash.m_loginButton = &AddButton(canvasObject, "LoginButton", {240.f, -300.f}, "#generic_login");
    // The director outlives the scene once it has started: a later splash reuses it.
    tutorial::TutorialManager* director = tutorial::TutorialManager::Instance();
    if (director == nullptr) {
        director = &scene.CreateObject("TutorialManager").AddComponent<tutorial::TutorialManager>();
    }
    splash.m_tutorialManager = director;
}

// Returns the engine's own object by reference, so what the app fills in through it is what each
// run reads.
SplashManager::Services& SplashManager::ServicesOf(engine::Engine& engine) {
    return engine.Services().Get<Services>();
}

// The listeners are added here and not in StartRun; otherwise each Retry would add another pair
// and one press would act several times.
void SplashManager::Start() {
    m_profileResolver = &data::ProfileResolver::Instance();
    engine::Input::Of(GetEngine()).SetMultiTouchEnabled(false);
    if (m_retryButton) m_retryButton->OnClick().AddListener([this] { Retry(); });
    if (m_loginButton) m_loginButton->OnClick().AddListener([this] { GoToLogin(); });
    ShowLoginButtons(false);
    StartRun();
}

// Each run gets its own RunFlags, so a reply that belongs to a stopped run sets a flag nobody
// waits on and cannot push the new run forward. The handle in m_run is overwritten, so a running
// routine has to be stopped first.
void SplashManager::StartRun() {
    m_run = StartCoroutine(WaitForAllToLoad(std::make_shared<RunFlags>()), "WaitForAllToLoad");
}

void SplashManager::Retry() {
    if (m_errorText) m_errorText->SetText("");
    ShowLoginButtons(false);
    // Must come before StartRun, which replaces m_run; afterwards the old routine could no longer
    // be reached and two runs would go on side by side.
    StopCoroutine(m_run);
    StartRun();
}

// The record is changed before the scene change begins, so the login screen finds it already
// Unlogged. Without a record the scene still changes.
void SplashManager::GoToLogin() {
    if (backend::LoginData* record = backend::LoginHandler::LoginData()) {
        record->LoggedType = backend::LoggedType::Unlogged;
    }
    StartCoroutine(ManageScenes::ChangeScene("Login", LoadingType::Worldmap), "GoToLogin");
}

// A routine of its own because the gateway callback that triggers it is a plain function and
// cannot await the load.
engine::Routine SplashManager::HardReset() { co_await ManageScenes::LoadSceneSingle(k_updateScene); }

// Callers pass fixed marks, from 0.1 at the gateway to 1 at the store, not a measured share of the
// work. The game tables have no mark of their own, so the bar stays at 0.1 during that step.
void SplashManager::SetProgress(float progress) {
    if (m_loadingManager) m_loadingManager->SetProgress(progress);
}

// Changes the text and nothing else. A callback that calls this returns without setting its flag,
// so the run stays suspended at that step.
void SplashManager::ShowError(const std::string& text) {
    if (m_errorText) m_errorText->SetText(text);
}

void SplashManager::ShowLoginButtons(bool shown) {
    if (m_retryButton) m_retryButton->GetGameObject().SetActive(shown);
    if (m_loginButton) m_loginButton->GetGameObject().SetActive(shown);
}

// Reads into a new response object, so a reply that fails to parse leaves the current profile as
// it was. On false the restart has already been requested, and the caller has only to leave its
// flag unset.
bool SplashManager::TakeProfileReply(const std::string& what, const std::string& text) {
    auto response = std::make_shared<data::ProfileResolverResponse>();
    if (const json::Result read = json::Read(text, *response); !read) {
        FailStartUp(what, read.Message());
        return false;
    }
    // This shared_ptr points at the profile member but shares ownership of the whole response,
    // which therefore lives as long as the profile is held. A separate owner for the member would
    // try to delete something that was never allocated by itself.
    data::PlayerProgressController::Instance().SetProfileData(
        std::shared_ptr<data::ProfileData>(response, &response->profile));
    return true;
}

// Returns to its caller after asking for the restart, so callers must return too and must not set
// their step's flag.
void SplashManager::FailStartUp(const std::string& what, const std::string& reason) {
    Log().Error("Start-up: " + what + " cannot be used: " + reason);
    backend::WebRequestHelper::RestartApp();
}

// The coroutine keeps its own copy of the flags pointer in its frame. That is why the wait
// conditions below can hold the raw pointer from flags.get(): the set cannot go away while the
// routine is suspended.
engine::Routine SplashManager::WaitForAllToLoad(std::shared_ptr<RunFlags> flags) {
    engine::Engine& engine = GetEngine();
    // The reference is used again after many waits, so the Services object must stay in place for
    // the whole run.
    const Services& services = ServicesOf(engine);
    // Callbacks that use this component copy the watch and test it before touching any member,
    // since a reply may arrive after the scene has been replaced.
    const engine::LifetimeWatch alive = m_lifetime.Watch();

    // 1. The gateway. The fallback texts give the error and update scenes words
    // before the text table arrives.
    Log().Info("Start-up: gateway");
    LocKit& texts = LocKit::Instance();
    AddFallbackTexts();
    flags->propsReady = false;
    flags->lockitReady = false;
    flags->gatewayReady = false;
    flags->mailsReady = false;
    SetProgress(0.1f);
    backend::LoginHandler::Instance().CheckSaveFile();
    // The configured address passes the same check as the addresses it hands
    // out, before anything is sent to it.
    if (!backend::ServiceAddress::IsAcceptable(services.gateway, backend::AddressKind::Http,
                                               services.allowLoopbackHttp)) {
        Log().Error("Start-up: the gateway address is refused (it must be https, or http to this machine when "
                    "loopback http is allowed): " + services.gateway);
        ShowError("Error");
        co_return;
    }
    backend::WebRequestHelper::GET_COMPLETE_URL(
        services.gateway + "/version/" + services.applicationVersion, {},
        [this, alive, flags, allowLoopback = services.allowLoopbackHttp](bool error, std::string text, std::int64_t) {
            if (error || alive.Expired()) return;
            logging::Console::WriteLine(text);
            // "KO" is tested first, so it is never handed to SetBackend as an address reply. A
            // reply that SetBackend refuses takes the same way out as "KO": the "Update" scene.
            if (text != "KO" && backend::Constants::SetBackend(text, allowLoopback)) {
                flags->gatewayReady = true;
                return;
            }
            logging::Console::WriteLine(text);
            // gatewayReady stays false, so the main routine remains suspended at this step while
            // the other scene loads.
            m_hardReset = StartCoroutine(HardReset(), "HardReset");
        },
        Behaviour::RESTART_APP);
    {
        // The flag is what moves the run on, not the end of the request. After an error or a
        // refused reply the condition stays false and no later step starts.
        engine::WaitUntil step{[run = flags.get()] { return run->gatewayReady; }};
        co_await step;
    }

    // 2. The game tables.
    Log().Info("Start-up: game tables");
    // From here on requests name only a path, so they rely on the addresses accepted in the
    // gateway step.
    backend::WebRequestHelper::GET_PROPS(
        "/props-client",
        [this, alive, flags](bool error, std::string text, std::int64_t) {
            if (alive.Expired()) return;
            if (error) {
                ShowError("Error, retrying...");
                return;
            }
            if (const json::Result loaded = data::PropsData::Instance().LoadProps(text); !loaded) {
                FailStartUp("the game tables", loaded.Message());
                return;
            }
            // The floating texts of a battle read the multipliers of the tables just loaded.
            battle::ElementTypeDamageCalculator::SetTables(
                std::make_shared<battle::TablesElementMultipliers>(data::PropsData::Instance().Tables()));
            flags->propsReady = true;
            // propsReady is already set, so trouble with the checker does not hold up the
            // start-up. If reading k_propsCheckerTime throws, the exception is logged and the
            // checker is started without a new interval.
            if (backend::PropsChecker* checker = backend::KarvoBackend::propsChecker()) {
                try {
                    const auto tables = data::PropsData::Instance().Tables();
                    checker->SetCheckIntervalSeconds(tables->Gameplay.GetFloat("k_propsCheckerTime"));
                } catch (const std::exception& exception) {
                    Log().Warning(std::string("Start-up: no tables-version interval: ") + exception.what());
                }
                checker->startChecker();
            }
        },
        Behaviour::RESTART_APP);
    {
        engine::WaitUntil step{[run = flags.get()] { return run->propsReady; }};
        co_await step;
    }

    // 3. The texts of the chosen language.
    Log().Info("Start-up: texts");
    SetProgress(0.33f);
    // The language code becomes the file name: if CheckSelectedLanguage returns "en", the request
    // is for "/en.json".
    backend::WebRequestHelper::GET_PROPS(
        "/" + texts.CheckSelectedLanguage() + ".json",
        [alive, flags](bool error, std::string text, std::int64_t) {
            if (error || alive.Expired()) return;
            if (const json::Result loaded = LocKit::Instance().LoadLocKit(text); !loaded) {
                FailStartUp("the text table", loaded.Message());
                return;
            }
            flags->lockitReady = true;
        },
        Behaviour::RESTART_APP);
    {
        engine::WaitUntil step{[run = flags.get()] { return run->lockitReady; }};
        co_await step;
    }

    // 4. The live-op definitions; the start-up carries on without them.
    Log().Info("Start-up: live-op definitions");
    // "#splash_loading" is not among the fallback texts, so this line has to wait until the text
    // table has been loaded.
    if (m_loadingManager) m_loadingManager->SetText(texts.Get("#splash_loading"));
    SetProgress(0.66f);
    flags->liveopsReady = false;
    // This callback captures neither the component nor the watch, because it touches only the
    // shared flags and the process-wide LiveOpsData.
    backend::WebRequestHelper::GET(
        "/live-ops/definitions",
        [flags](bool error, std::string text, std::int64_t) {
            if (!error) {
                if (const json::Result loaded = economy::LiveOpsData::Instance().Load(text); !loaded) {
                    Log().Warning("Start-up: the live-op definitions cannot be read: " + loaded.Message());
                }
            }
            // Set after a failed request, an unreadable reply and a successful load alike, so this
            // step cannot stop the run.
            flags->liveopsReady = true;
        },
        Behaviour::CONTINUE);
    {
        engine::WaitUntil step{[run = flags.get()] { return run->liveopsReady; }};
        co_await step;
    }

    // 5. The login. A failure waits here for Retry or Login.
    Log().Info("Start-up: login");
    SetProgress(0.8f);
    flags->loadingReady = false;
    backend::LoginHandler::Instance().CheckLoggedType(
        [this, alive, flags, engagement = services.engagement](bool error, std::string text, std::int64_t) {
            if (alive.Expired()) return;
            if (error) {
                logging::Console::WriteLine(text);
                // loadingReady stays false, which keeps the routine suspended here. Retry then
                // stops it and begins again at the gateway, not at the login.
                ShowError("Error");
                ShowLoginButtons(true);
                return;
            }
            flags->loadingReady = true;
            const backend::LoginData* record = backend::LoginHandler::LoginData();
            if (engagement != nullptr && record != nullptr) engagement->SetUser(record->Email.value_or(""));
        });
    {
        engine::WaitUntil step{[run = flags.get()] { return run->loadingReady; }};
        co_await step;
    }

    // 6. The default profile.
    Log().Info("Start-up: default profile");
    // Placed after the login wait because the queue holds actions tracked before there was a
    // login.
    analytics::Analytics::ConsumeQueue();
    SetProgress(0.9f);
    flags->loadedProfile = false;
    backend::CommandManager* queue = backend::CommandManager::Instance();
    // The property checker and the purchaser may be absent and are then skipped, but without the
    // command queue no profile can be fetched, so the run ends here. The pointer is used again in
    // steps 7 and 8, so the queue must outlive the waits between them.
    if (queue == nullptr) {
        FailStartUp("the command queue", "none was created");
        co_return;
    }
    queue->ProfileBackendCommand(
        "FillDefaultProfile", std::string(), {},
        [this, alive, flags](bool error, std::string text, std::int64_t) {
            if (alive.Expired()) return;
            if (error) {
                ShowError(text);
                return;
            }
            if (TakeProfileReply("the default profile", text)) flags->loadedProfile = true;
        });
    {
        engine::WaitUntil step{[run = flags.get()] { return run->loadedProfile; }};
        co_await step;
    }

    // 7. New missions when a reload time has come.
    Log().Info("Start-up: missions");
    SetProgress(0.95f);
    flags->_loadedMissions = false;
    {
        const json::DateTime now = DeviceUtcNow(engine);
        const auto profile = data::PlayerProgressController::Instance().ProfileData();
        // Both the profile pointer and its Missions value may be empty; the two reload times are
        // then default-constructed. The local profile pointer keeps the missions alive while they
        // are read.
        const data::MissionsStruct* missions = profile && profile->Missions ? &*profile->Missions : nullptr;
        const json::DateTime daily = missions ? missions->DailyReloadTime : json::DateTime();
        const json::DateTime weekly = missions ? missions->WeeklyReloadTime : json::DateTime();
        // Prints only the day and month of the daily time, whereas the decision compares full
        // ticks and also looks at the weekly time.
        logging::Console::WriteLine("now " + std::to_string(now.Day()) + "-" + std::to_string(now.Month()) +
                                    ", DRT " + std::to_string(daily.Day()) + "-" + std::to_string(daily.Month()));
        // One reached time is enough, and equality counts. With the daily reload at 10:00 today
        // and the weekly one three days ahead, a clock at 10:00 sends the request and one at 09:59
        // does not.
        if (now.UtcTicks() >= daily.UtcTicks() || now.UtcTicks() >= weekly.UtcTicks()) {
            logging::Console::WriteLine("UPDATING MISSIONS BECAUSE NEEDED");
            queue->ProfileBackendCommand(
                "GetNewMissions", false, {},
                [this, alive, flags](bool error, std::string text, std::int64_t) {
                    if (alive.Expired()) return;
                    if (error) {
                        ShowError(text);
                        return;
                    }
                    // The reply is a complete profile, which replaces the one fetched in step 6.
                    if (TakeProfileReply("the new missions", text)) flags->_loadedMissions = true;
                });
        } else {
            logging::Console::WriteLine("NO MISSIONS UPDATE NEEDED");
            // No request is sent on this path, so the flag is set directly; otherwise the wait
            // below would never end.
            flags->_loadedMissions = true;
        }
    }
    {
        engine::WaitUntil step{[run = flags.get()] { return run->_loadedMissions; }};
        co_await step;
    }

    // 8. The mail list.
    Log().Info("Start-up: mail list");
    SetProgress(0.98f);
    // Unlike the two commands before it, this reply goes to MailData and leaves the current
    // profile alone.
    queue->ProfileBackendCommunityCommand([this, alive, flags](bool error, std::string text, std::int64_t) {
        if (alive.Expired()) return;
        if (error) {
            ShowError(text);
            return;
        }
        Log().Info("____________________MAILSSSSS_______________________");
        Log().Info(" Start Mail list ---> " + text);
        if (const json::Result loaded = economy::MailData::Instance().LoadMails(text); !loaded) {
            FailStartUp("the mail list", loaded.Message());
            return;
        }
        flags->mailsReady = true;
    });
    {
        engine::WaitUntil step{[run = flags.get()] { return run->mailsReady; }};
        co_await step;
    }

    // 9. Sound and the store.
    Log().Info("Start-up: sound and store");
    // The returned service is not needed here; the call is made to bring it up with the app's
    // preferences.
    if (services.preferences != nullptr) SoundService::Instance(engine, *services.preferences);
    SetProgress(1.f);
    if (economy::Purchaser* purchaser = economy::Purchaser::Instance()) purchaser->InitializePurchasing();

    // 10. The first run schedules the reminders afresh.
    if (services.preferences != nullptr && !services.preferences->HasKey(k_firstTimeLoginKey)) {
        // The check looks at whether the key exists, not at its value, so storing it is what keeps
        // later starts out of this block.
        services.preferences->SetInt(k_firstTimeLoginKey, 1);
        // Cancelling comes first, because afterwards it would remove the reminders just scheduled.
        LocalNotificationsManager::CancelAllLocalNotifications();
        LocalNotificationsManager::TryToScheduleLocalNotifications();
    }

    // 11. The push tokens the push SDK has reported by now.
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    const std::string email = record != nullptr ? record->Email.value_or("") : "";
    // The two tokens are tested separately, so both, one or none may be sent. A token not yet
    // reported is not waited for, and a missing email goes out as an empty string.
    if (!analytics::AnalyticsMessagingInit::PushToken().empty()) {
        backend::Messaging::SendToken(email, "firebase", analytics::AnalyticsMessagingInit::PushToken());
    }
    if (!analytics::AnalyticsMessagingInit::NativePushToken().empty()) {
        backend::Messaging::SendToken(email, "ios", analytics::AnalyticsMessagingInit::NativePushToken());
    }

    // 12. The first sequential tutorial, or the world map.
    Log().Info("Start-up: tutorials or the world map");
    if (m_tutorialManager) {
        m_tutorialManager->Init();
        // True means a tutorial has taken over, so the run ends without opening the world map on
        // top of it.
        if (m_tutorialManager->TryThrowTutorials()) co_return;
    }
    co_await ManageScenes::ChangeScene("WorldMap", LoadingType::Worldmap);
}

}  // namespace shell
