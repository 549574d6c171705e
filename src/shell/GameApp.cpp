/*
 * Assembles the game from a set of device services and takes it apart again. The constructor wires
 * process-wide singletons and per-engine service slots to objects this app owns, mostly as raw
 * pointers, references and callbacks, then registers the scenes. Services that live on engine
 * objects wait until the splash scene is built, which calls back into CreatePersistentServices.
 * The destructor first stops the PvP channel, then destroys the engine's objects, then resets the
 * singletons, and last drops the owned services they used. The engine must therefore outlive the
 * app.
 */
#include "shell/GameApp.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "analytics/AdMediationInit.h"
#include "analytics/Analytics.h"
#include "analytics/AnalyticsMessagingInit.h"
#include "analytics/AnalyticsServices.h"
#include "analytics/ClientAnalyticsGrpc.h"
#include "analytics/TrackingManager.h"
#include "analytics/schema/SchemaMessage.h"
#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/KarvoBackend.h"
#include "backend/LoginDataStore.h"
#include "backend/LoginHandler.h"
#include "backend/Messaging.h"
#include "backend/StaffAccounts.h"
#include "backend/PropsChecker.h"
#include "backend/WebRequestHelper.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/BattleRandom.h"
#include "battle/view/AlienTemplates.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/CreatureTemplates.h"
#include "board/rules/BoardRandom.h"
#include "board/view/BoardTemplates.h"
#include "data/PlayerProgressController.h"
#include "data/PropsData.h"
#include "economy/AdsManager.h"
#include "economy/PurchaseEvents.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/MatchmakingManager.h"
#include "economy/Purchaser.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "platform/AdvertSdk.h"
#include "platform/AdvertisingId.h"
#include "platform/AnalyticsSdk.h"
#include "platform/AttributionSdk.h"
#include "platform/CredentialStore.h"
#include "platform/BeastHttpClient.h"
#include "platform/CustomerEngagementSdk.h"
#include "platform/DesktopAdvertSdk.h"
#include "platform/DesktopAdvertisingId.h"
#include "platform/DesktopAnalyticsSdk.h"
#include "platform/DesktopAttributionSdk.h"
#include "platform/DesktopStore.h"
#include "platform/FileCredentialStore.h"
#include "platform/FileLocalNotificationLayer.h"
#include "platform/FilePreferences.h"
#include "platform/IdentityProviderSocial.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/LocalNotificationLayer.h"
#include "platform/Preferences.h"
#include "platform/Store.h"
#include "platform/SystemInfo.h"
#include "platform/ScreenSleep.h"
#include "platform/UrlOpener.h"
#include "platform/WebSocketBeastClient.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/CommandQueueEvents.h"
#include "shell/DeepLinkListener.h"
#include "shell/DeepLinkManager.h"
#include "shell/DiscordPopup.h"
#include "shell/ExitGamePopup.h"
#include "shell/InputBlocker.h"
#include "shell/LocKit.h"
#include "shell/LocalNotificationsService.h"
#include "shell/ManageScenes.h"
#include "shell/PopupManager.h"
#include "shell/RequestNotificationPermissionsManager.h"
#include "shell/SceneTable.h"
#include "shell/SplashManager.h"
#include "shell/Tooltip.h"
#include "shell/UpdateManager.h"

namespace shell {
namespace {

// Creates an object that survives scene changes. Components that must last for the whole run go on
// such objects, since a single scene load would otherwise take them away.
engine::GameObject& KeptObject(engine::Engine& engine, const char* name) {
    engine::GameObject& object = engine.CreateObject(name);
    engine.DontDestroyOnLoad(object);
    return object;
}

}  // namespace

// Defined here and not in the header because the header only forward-declares the service types. A
// unique_ptr needs the complete type wherever its destructor may be generated, and the includes
// above provide it.
GamePlatform::GamePlatform() = default;
GamePlatform::~GamePlatform() = default;
GamePlatform::GamePlatform(GamePlatform&&) noexcept = default;
GamePlatform& GamePlatform::operator=(GamePlatform&&) noexcept = default;

// Fills in each service but the social provider, which stays null. Preferences, credentials and
// notifications share one data folder; the store, the adverts and the system info are also given
// the engine.
GamePlatform GamePlatform::Desktop(engine::Engine& engine, const platform::Settings& settings) {
    const std::filesystem::path dataFolder = settings.dataFolder;
    GamePlatform platform;
    platform.http = std::make_unique<platform::BeastHttpClient>(platform::HttpClientOptions::FromSettings(settings));
    platform.webSocket = std::make_unique<platform::WebSocketBeastClient>();
    platform.preferences = std::make_unique<platform::FilePreferences>(dataFolder);
    platform.credentials = std::make_unique<platform::FileCredentialStore>(dataFolder);
    platform.notifications = std::make_unique<platform::FileLocalNotificationLayer>(dataFolder);
    platform.store = std::make_unique<platform::DesktopStore>(engine);
    platform.adverts = std::make_unique<platform::DesktopAdvertSdk>(engine);
    platform.analyticsSdk = std::make_shared<platform::DesktopAnalyticsSdk>();
    platform.attributionSdk = std::make_shared<platform::DesktopAttributionSdk>();
    platform.advertisingId = std::make_unique<platform::DesktopAdvertisingId>();
    platform.systemInfo = std::make_shared<platform::LinuxSystemInfo>(settings, &engine);
    platform.engagement = std::make_unique<platform::DesktopCustomerEngagementSdk>();
    platform.urlOpener = std::make_unique<platform::DesktopUrlOpener>();
    platform.screenSleep = std::make_shared<platform::DesktopScreenSleep>();
    return platform;
}

GameApp::GameApp(engine::Engine& engine, platform::Settings settings, GamePlatform platform)
    : m_engine(engine), m_settings(std::move(settings)), m_platform(std::move(platform)) {
    // Reads m_settings and m_platform, not the parameters, which have been moved from by now. The
    // credential store is dereferenced here, so a platform set without one cannot be used. It is
    // declared before m_loginStore in the class and so is destroyed after it.
    m_loginStore = std::make_unique<backend::LoginDataStore>(m_settings.dataFolder, *m_platform.credentials);
    WireServices();
    SceneTable::Register(m_engine.Scenes(), [](engine::Scene& scene) { SplashManager::BuildScene(scene); });
}

GameApp::~GameApp() {
    // The channel polls at this engine's input stage: it goes while the engine lives.
    modes::MatchmakingManager::ResetWebSocketWrapper();
    modes::MatchmakingManager::ResetForTests();
    // The scenes' components (the kept ones too) hold references into the
    // platform services and the queue: they go first.
    m_engine.DestroyAllObjects();
    // The process-wide services point at what this app owns.
    backend::LoginHandler::Instance().Reset();
    analytics::Analytics::ResetForTests();
    // Installing an empty set drops the shared service pointers and the login callbacks that
    // WireServices put in.
    analytics::AnalyticsServices::Install({});
    analytics::AnalyticsMessagingInit::ResetForTests();
    analytics::TrackingManager::ResetForTests();
    analytics::ClientAnalyticsGrpc::ResetForTests();
    data::PlayerProgressController::Instance().Reset();
    data::PropsData::Instance().Reset();
    backend::Constants::Clear();
    // Both sources hold a reference to this engine. Emptying them keeps the random classes, which
    // outlast the app, from reading the clock of an engine that may be gone.
    board::BoardRandom::SetTickCountSource({});
    battle::BattleRandom::SetTickCountSource({});
    // The purchaser was built on the command queue, so it goes before the queue does. The purchase
    // events and the platform services it was also given are members that are destroyed after this
    // body ends.
    m_purchaser.reset();
    m_ads.reset();
    m_commands.reset();
}

// Runs once, from the constructor, before a scene is built. Most callbacks below look their value
// up when called, so they may be installed before there is a login record or a token. Raw pointers
// handed out here stay valid because m_platform and m_loginStore keep the objects.
void GameApp::WireServices() {
    engine::Engine& engine = m_engine;

    // Clocks: the profile's device clock and the seeds of the random sources.
    data::PlayerProgressController::Instance().SetDeviceClock(
        [&engine] { return engine.Clock().UtcNowUnixSeconds() * 1000; });
    // A millisecond count cut to 32 bits, so it wraps and can be negative. At 1,700,000,000
    // seconds the product is 1,700,000,000,000; its low 32 bits are 3,487,918,080, which as a
    // signed value is -807,049,216. Going through the unsigned type makes the cut explicit.
    const auto tickCount = [&engine] {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(engine.Clock().UtcNowUnixSeconds() * 1000));
    };
    board::BoardRandom::SetTickCountSource(tickCount);
    battle::BattleRandom::SetTickCountSource(tickCount);
    // A platform set without one keeps the desktop's.
    if (!m_platform.screenSleep) m_platform.screenSleep = std::make_shared<platform::DesktopScreenSleep>();
    // The engine gets a share of the ownership, so the object is found through the services and
    // also stays in m_platform.
    engine.Services().Provide<platform::ScreenSleep>(m_platform.screenSleep);

    // The login record and what the login requests carry.
    backend::LoginHandler& login = backend::LoginHandler::Instance();
    // The handler is a singleton that receives plain pointers into this app, which is why the
    // destructor resets it before the members go. The social provider may be null.
    login.SetRecordStore(m_loginStore.get());
    login.SetPreferences(m_platform.preferences.get());
    login.SetSocialProvider(m_platform.social.get());
    // Four callbacks and not four values: the client event, the attribution id and the two push
    // tokens are read at the time of the call, so a token that arrives after the wiring is still
    // picked up.
    login.SetEnvironment(backend::LoginEnvironment{
        [] { return analytics::ToJson(analytics::ClientAnalyticsGrpc::BuildEvent()); },
        [] { return analytics::AnalyticsServices::AttributionId(); },
        [] { return analytics::AnalyticsMessagingInit::PushToken(); },
        [] { return analytics::AnalyticsMessagingInit::NativePushToken(); },
    });

    // The PvP channel of the run, polled once per frame. A platform without a
    // transport of its own keeps the channel's default one.
    if (m_platform.webSocket) {
        // The move leaves m_platform.webSocket null. The client is handed over before the wrapper
        // is fetched and attached to the engine below.
        modes::MatchmakingManager::UseWebSocketClient(std::move(m_platform.webSocket));
    }
    modes::MatchmakingManager::WebSocketWrapper().AttachTo(engine);

    // Tracking.
    analytics::AnalyticsServices::Install({
        m_platform.systemInfo,
        m_platform.analyticsSdk,
        m_platform.attributionSdk,
        [] { return static_cast<const backend::LoginData*>(backend::LoginHandler::LoginData()); },
        [] { return backend::LoginHandler::LoginSuccessful(); },
    });
    // The hooks let shell code send tracking events through the engine's services. Both targets
    // are plain function addresses, so they capture nothing of this app.
    AnalyticsHooks& hooks = engine.Services().Get<AnalyticsHooks>();
    hooks.SendAction = &analytics::Analytics::SendAction;
    hooks.SendNotification = &analytics::Analytics::SendNotification;

    // Texts: the device's language and the player's choice.
    LocKit::Instance().SetLanguageSources({
        [systemInfo = m_platform.systemInfo] {
            // The callback holds its own share of the system info, so the LocKit singleton can
            // call it without depending on the lifetime of m_platform.
            return std::string(platform::SystemLanguageName(systemInfo->Language()));
        },
        [] {
            // With no login record there is no chosen language either, and the answer is an empty
            // optional, the same as for a record whose player has not chosen.
            const backend::LoginData* record = backend::LoginHandler::LoginData();
            return record != nullptr ? record->SelectedLanguage : std::nullopt;
        },
        {},
    });

    // The command queue, the store and the adverts.
    m_commands = std::make_unique<backend::CommandManager>(engine, [] {
        // The token is looked up at each call and not captured, so the queue sees a renewed token.
        // Without a login record it gets an empty optional.
        const backend::LoginData* record = backend::LoginHandler::LoginData();
        return record != nullptr ? record->Token : std::nullopt;
    });
    m_purchaseEvents = std::make_unique<economy::PurchaseEvents>();
    CommandQueueEvents& queueEvents = engine.Services().Get<CommandQueueEvents>();
    // The three forwards carry purchase events from the economy side to the queue events in the
    // engine's services, so that listeners there need not know the purchaser. The loot string is
    // passed on unchanged.
    m_purchaseEvents->OnPurchaseStarted.Add([&queueEvents] { queueEvents.OnPurchaseStarted.Invoke(); });
    m_purchaseEvents->OnPurchaseFailed.Add([&queueEvents] { queueEvents.OnPurchaseFailed.Invoke(); });
    m_purchaseEvents->OnPurchaseSuccess.Add(
        [&queueEvents](const std::string& loot) { queueEvents.OnPurchaseSuccess.Invoke(loot); });
    // Takes references to the queue and the events, so both are made above. The store and the
    // preferences are dereferenced too and must be present in the platform set.
    m_purchaser = std::make_unique<economy::Purchaser>(*m_platform.store, *m_platform.preferences, *m_commands,
                                                       *m_purchaseEvents, &analytics::Analytics::SendAction);
    m_ads = std::make_unique<economy::AdsManager>(*m_platform.adverts, engine);

    // Notifications, the push-token service, the store page and quitting.
    LocalNotificationsService::ContextOf(engine) = {
        m_platform.notifications.get(),
        [] { return backend::LoginHandler::LoginData(); },
        [] { backend::LoginHandler::Instance().Save(); },
    };
    // Only the address is known yet. The client of the same configuration is filled in by
    // CreatePersistentServices, once the request helper exists.
    backend::Messaging::ConfigOf(engine).serviceAddress = m_settings.pushTokenService;
    backend::StaffAccounts::Of(engine).domains = m_settings.staffMailDomains;
    UpdateManager::StoreLinkOf(engine) = {
        m_settings.applicationId,
        [opener = m_platform.urlOpener.get()](const std::string& url) { opener->Open(url); },
    };
    // Quitting merely raises a flag that QuitRequested reports; nothing is torn down inside the
    // popup's click. The callback captures this, so the app must stay at one address, and its copy
    // operations are deleted.
    ExitGamePopup::QuitHookOf(engine).quit = [this] { m_quitRequested = true; };

    // The shared popups: the community page, the notification opt-out, the tooltip.
    DiscordPopup::CommunityLinkOf(engine) = {
        m_settings.communityUrl,
        [opener = m_platform.urlOpener.get()](const std::string& url) { opener->Open(url); },
    };
    RequestNotificationPermissionsManager::OptOutStoreOf(engine).preferences = m_platform.preferences.get();
    Tooltip::RegisterResource(engine.Resources());
    // The battle board's and the creatures' content, which the "Game" scene builds from.
    board::BoardTemplates::Register(engine.Resources());
    battle::CreatureTemplates::Register(engine.Resources());
    battle::AlienTemplates::Register(engine.Resources());
    battle::BattleTemplates::Register(engine.Resources());
    modes::GameSceneBackgrounds::Register(engine.Resources());
    // A prize link waits for the end of the lobby's popup queue.
    PopupManager::QueueEndOf(engine).onQueueEnded = [] { DeepLinkManager::Instance().ConsumeLastDeepLink(); };
    platform::SystemInfoSlot::Of(engine).info = m_platform.systemInfo;

    SplashManager::Services& splash = SplashManager::ServicesOf(engine);
    splash.gateway = m_settings.gateway;
    splash.applicationVersion = m_settings.applicationVersion;
    splash.allowLoopbackHttp = m_settings.allowLoopbackHttp;
    splash.preferences = m_platform.preferences.get();
    splash.engagement = m_platform.engagement.get();
    // The splash builder gets a callback because the lasting components are made during its scene
    // build, not during the wiring.
    splash.createPersistentServices = [this](engine::Scene& scene) { CreatePersistentServices(scene); };
}

void GameApp::CreatePersistentServices(engine::Scene&) {
    // The splash scene can be loaded again, for example from the error notice. A second pass would
    // add a second set of kept objects and create the request helper from an HTTP client that has
    // already been moved away.
    if (m_persistentCreated) return;
    m_persistentCreated = true;
    engine::Engine& engine = m_engine;

    // Takes over the platform's HTTP client, leaving m_platform.http null. It comes first because
    // token renewal, the command queue, messaging and the props checker below all use this helper
    // or its client.
    backend::WebRequestHelper& helper = backend::WebRequestHelper::Create(engine, std::move(m_platform.http));
    backend::LoginHandler::InstallTokenRenewal(helper);
    m_commands->ConnectTo(helper);
    backend::Messaging::ConfigOf(engine).client = &helper.Client();

    engine::GameObject& heartbeat = KeptObject(engine, "KarvoBackend");
    heartbeat.AddComponent<backend::PropsChecker>().SetHttpClient(&helper.Client());
    heartbeat.AddComponent<backend::KarvoBackend>();

    // The advertising id is passed by reference and stays owned by m_platform. The kept objects
    // are destroyed early in the destructor, while it still exists.
    KeptObject(engine, "TrackingManager").AddComponent<analytics::TrackingManager>(*m_platform.advertisingId);
    KeptObject(engine, "AnalyticsMessagingInit")
        .AddComponent<analytics::AnalyticsMessagingInit>(*m_platform.analyticsSdk);
    // Needs the adverts manager that WireServices made, along with the SDK key and the unit id
    // from the settings.
    KeptObject(engine, "AdMediationInit")
        .AddComponent<analytics::AdMediationInit>(*m_platform.adverts, *m_ads, m_settings.advertSdkKey,
                                                  m_settings.advertUnitId);
    KeptObject(engine, "InputBlocker").AddComponent<InputBlocker>();
    KeptObject(engine, "BackButtonManager").AddComponent<BackButtonManager>();
    // Made with the first lasting services, so a deferred link that arrives
    // during the start-up is kept until the lobby's popup queue ends.
    DeepLinkListener::AddTo(KeptObject(engine, "DeepLinkListener"), m_platform.attributionSdk);
}

// Relies on the constructor having registered the scenes. The caller decides when to start, so it
// can still reach the wired services before the first scene loads.
void GameApp::Start() { ManageScenes::LoadSceneSingle("Splash"); }

}  // namespace shell
