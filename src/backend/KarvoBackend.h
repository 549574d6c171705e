#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace data {
struct ProfileData;
}
namespace engine {
class Engine;
}

namespace backend {

class PropsChecker;

// The backend object kept for the whole run: sets the frame rate, refreshes the
// menu badges once a second, drives the tables-version poll, reports the app
// going to the background and back, and restarts at "Splash" after a long stay
// in the background. A copy brought by a later scene removes its own object.
class KarvoBackend final : public shell::BaseComponent {
public:
    static constexpr float HEARTBEAT_TIME_BADGES = 1.f;
    static constexpr int k_targetFrameRate = 60;

    // What the heartbeat needs from parts built elsewhere (one set per engine).
    struct Hooks {
        // The mails of the mailbox that the profile does not hold yet and whose
        // version list allows this application's version. Without it the mails
        // badge is left alone.
        std::function<int(const data::ProfileData&)> countNewMails;
    };
    static Hooks& HooksOf(engine::Engine& engine);

    // The live component; null when there is none.
    static KarvoBackend* Instance();
    // The checker of the live component; null when there is none.
    static PropsChecker* propsChecker();

    // " -> from Last: " ms since the previous call " Elapsed: " ms since the
    // first; both move the "last" mark to now.
    std::string GetElapsedTime();
    double GetElapsedTimeDouble();

    // The four refreshes of the heartbeat, in its order; each skips quietly what
    // the profile or the tables lack.
    void RefreshBadges();

    bool ReloadSplashPending() const { return m_reloadSplash; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    void RefreshShopBadges(const data::ProfileData& profile, std::int64_t now);
    void RefreshHatchBadges(const data::ProfileData& profile, std::int64_t now);
    void RefreshMailBadge(const data::ProfileData& profile);
    void RefreshMissionBadge(const data::ProfileData& profile);
    bool IsMenuSceneActive() const;
    bool IsSceneLoaded(const char* name) const;
    std::chrono::system_clock::time_point Now() const;

    engine::Ref<PropsChecker> m_propsChecker;
    float timerBadges = 0.f;
    std::chrono::system_clock::time_point onBackgroundStartTime{};
    bool m_reloadSplash = false;
    std::chrono::system_clock::time_point m_startTime{};
    std::chrono::system_clock::time_point m_lastTime{};
};

}  // namespace backend
