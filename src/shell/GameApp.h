#pragma once

#include <memory>

#include "platform/Settings.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace platform {
class AdvertSdk;
class AdvertisingId;
class AnalyticsSdk;
class AttributionSdk;
class CredentialStore;
class CustomerEngagementSdk;
class HttpClient;
class IdentityProviderSocial;
class LocalNotificationLayer;
class Preferences;
class ScreenSleep;
class Store;
class SystemInfo;
class UrlOpener;
class WebSocketClient;
}  // namespace platform

namespace backend {
class CommandManager;
class LoginDataStore;
}  // namespace backend

namespace economy {
class AdsManager;
class Purchaser;
struct PurchaseEvents;
}  // namespace economy

namespace shell {

// The device services the game runs on. The desktop set plays with no store,
// no adverts and no analytics; tests hand in fakes.
struct GamePlatform {
    GamePlatform();
    ~GamePlatform();
    GamePlatform(GamePlatform&&) noexcept;
    GamePlatform& operator=(GamePlatform&&) noexcept;

    std::unique_ptr<platform::HttpClient> http;
    // The transport of the PvP channel.
    std::unique_ptr<platform::WebSocketClient> webSocket;
    std::unique_ptr<platform::Preferences> preferences;
    std::unique_ptr<platform::CredentialStore> credentials;
    std::unique_ptr<platform::LocalNotificationLayer> notifications;
    std::unique_ptr<platform::Store> store;
    std::unique_ptr<platform::AdvertSdk> adverts;
    std::shared_ptr<platform::AnalyticsSdk> analyticsSdk;
    std::shared_ptr<platform::AttributionSdk> attributionSdk;
    std::unique_ptr<platform::AdvertisingId> advertisingId;
    std::shared_ptr<platform::SystemInfo> systemInfo;
    std::unique_ptr<platform::CustomerEngagementSdk> engagement;
    std::unique_ptr<platform::UrlOpener> urlOpener;
    // Also found in the engine's services as platform::ScreenSleep (the battle's auto-play).
    std::shared_ptr<platform::ScreenSleep> screenSleep;
    // Optional: without one the social login reports that it cannot start.
    std::unique_ptr<platform::IdentityProviderSocial> social;

    // Files under the settings' data folder, Beast for HTTP and for the PvP
    // channel, and the desktop
    // stand-ins for every SDK.
    static GamePlatform Desktop(engine::Engine& engine, const platform::Settings& settings);
};

// The game put together: wires the services of every subsystem to each other
// and to the device, registers the scenes, and starts at "Splash". The
// process-wide services it wires (the login record, the profile, the tables,
// the tracking client) are reset when it goes, so a test can make another.
class GameApp {
public:
    GameApp(engine::Engine& engine, platform::Settings settings, GamePlatform platform);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Loads "Splash", which runs the start-up sequence.
    void Start();

    const platform::Settings& Settings() const { return m_settings; }
    platform::Preferences& Preferences() { return *m_platform.preferences; }
    backend::LoginDataStore& LoginStore() { return *m_loginStore; }
    economy::Purchaser& Purchaser() { return *m_purchaser; }
    // True once the player asked to quit (the exit popup).
    bool QuitRequested() const { return m_quitRequested; }

private:
    void WireServices();
    // Called by the "Splash" builder: the components kept for the whole run,
    // made once.
    void CreatePersistentServices(engine::Scene& splash);

    engine::Engine& m_engine;
    platform::Settings m_settings;
    GamePlatform m_platform;
    std::unique_ptr<backend::LoginDataStore> m_loginStore;
    std::unique_ptr<backend::CommandManager> m_commands;
    std::unique_ptr<economy::PurchaseEvents> m_purchaseEvents;
    std::unique_ptr<economy::Purchaser> m_purchaser;
    std::unique_ptr<economy::AdsManager> m_ads;
    bool m_persistentCreated = false;
    bool m_quitRequested = false;
};

}  // namespace shell
