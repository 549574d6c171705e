#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/LifetimeToken.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class Engine;
class Label;
class Scene;
}  // namespace engine

namespace data {
class ProfileResolver;
}

namespace platform {
class CustomerEngagementSdk;
class Preferences;
}  // namespace platform

namespace tutorial {
class TutorialManager;
}

namespace shell {

class LoadingManager;

// The component of the first scene, "Splash": brings the client from a cold
// start to the world map. It asks the gateway for the service addresses,
// downloads the game tables and the texts, loads the live-op definitions,
// logs in, replays the actions tracked before login, fetches the default
// profile, new missions when due and the mail list, starts the sound service
// and the store, schedules the local notifications on the first run,
// registers the push tokens, and then starts the first sequential tutorial or
// opens the "WorldMap" group. The player lands here again after the "Error"
// scene and after a long stay in the background.
//
// One run of the start-up routine waits for each step's completion before the
// next step starts, so no two of its requests are in flight at once. A reply
// that arrives but cannot be used (tables or texts that do not load, a profile
// or mail list that cannot be read) leads to the "Error" scene like a failed
// request, never to a run that waits forever.
class SplashManager final : public BaseComponent {
public:
    // What the start-up needs from the app; one per engine, filled before
    // "Splash" first loads.
    struct Services {
        std::string gateway;             // the gateway's base address
        std::string applicationVersion;  // asked of the gateway
        bool allowLoopbackHttp = false;
        platform::Preferences* preferences = nullptr;
        platform::CustomerEngagementSdk* engagement = nullptr;
        // Creates the components kept for the whole run (the request helper, the
        // command queue's partners, the heartbeat, the outside services, the
        // purchaser, the input blocker, the back-button stack) unless they exist.
        std::function<void(engine::Scene& splash)> createPersistentServices;
    };
    static Services& ServicesOf(engine::Engine& engine);

    static constexpr std::string_view k_firstTimeLoginKey = "FirstTimeLogin";
    static constexpr std::string_view k_updateScene = "Update";

    // Starts a new run from the gateway step (after a failed login).
    void Retry();
    // Leaves for the login screen with the record set to Unlogged.
    void GoToLogin();
    // Loads "Update" alone, replacing every loaded scene.
    engine::Routine HardReset();

    engine::Ref<tutorial::TutorialManager> m_tutorialManager;
    engine::Ref<engine::Label> m_errorText;
    engine::Ref<engine::Button> m_retryButton;
    engine::Ref<engine::Button> m_loginButton;
    engine::Ref<LoadingManager> m_loadingManager;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SplashManager>(*this); }

    // Builds the "Splash" scene: the persistent services the start-up needs
    // (once per process: a second load finds them and adds none), the loading
    // bar, the error text, the two buttons and this component.
    static void BuildScene(engine::Scene& scene);
    // The few texts the splash, error and update scenes show before the text
    // table arrives.
    static void AddFallbackTexts();

protected:
    void Start() override;

private:
    // The completion flags of one run; a new run makes a new set.
    struct RunFlags {
        bool gatewayReady = false;
        bool propsReady = false;
        bool lockitReady = false;
        bool liveopsReady = false;
        bool loadingReady = false;
        bool loadedProfile = false;
        bool _loadedMissions = false;
        bool mailsReady = false;
    };

    engine::Routine WaitForAllToLoad(std::shared_ptr<RunFlags> flags);
    void StartRun();
    void SetProgress(float progress);
    void ShowError(const std::string& text);
    void ShowLoginButtons(bool shown);
    // A reply that arrived but cannot be used: the same end as a failed request.
    static void FailStartUp(const std::string& what, const std::string& reason);
    // Makes a command reply's profile the current one; false (and "Error") when
    // the reply cannot be read.
    static bool TakeProfileReply(const std::string& what, const std::string& text);

    const data::ProfileResolver* m_profileResolver = nullptr;
    engine::RoutineHandle m_run;
    engine::RoutineHandle m_hardReset;
    // Completions of a run whose component is gone must not touch it.
    engine::LifetimeToken m_lifetime;
};

}  // namespace shell
