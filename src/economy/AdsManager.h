#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"

namespace engine {
class Engine;
}
namespace platform {
class AdvertSdk;
}

namespace economy {

// The rewarded-advert service: keeps one advert loaded (failed loads retry after
// 2, 4, ... 64 seconds of real time), shows it on request and gives every request
// exactly one result. Main thread only: the retry waits on the engine's clock.
class AdsManager {
public:
    static constexpr int k_maxRetryExponent = 6;

    // `sdk` and `engine` must outlive the service. The first one alive is Instance().
    AdsManager(platform::AdvertSdk& sdk, engine::Engine& engine);
    ~AdsManager();
    AdsManager(const AdsManager&) = delete;
    AdsManager& operator=(const AdsManager&) = delete;

    static AdsManager* Instance();

    // Once the ad-mediation SDK is ready: keeps the unit id, follows the SDK's
    // rewarded-advert notifications and loads the first advert.
    void InitializeRewardedAds(const std::string& adUnitId);
    void LoadRewardedAd();
    // Advert buttons stay hidden in this build.
    bool CanShowAd(std::string_view kind) const;
    // `onComplete(false)` when the reward was earned; true when no advert was ready,
    // it failed to display or was closed without a reward, and also at once when an
    // advert is already on screen (that request keeps its own result).
    void ShowRewardedAd(std::function<void(bool)> onComplete);

    int RewardedRetryAttempt() const { return m_rewardedRetryAttempt; }
    // 2 to the power min(6, attempt), in seconds.
    static double RetryDelaySeconds(int attempt);

private:
    void Finish(bool result);
    void OnLoaded();
    void OnLoadFailed(int errorCode);
    void OnRetryStage();

    platform::AdvertSdk& m_sdk;
    engine::Engine& m_engine;
    std::string m_rewardedAdUnitId;
    bool m_initialized = false;
    int m_rewardedRetryAttempt = 0;
    std::function<void(bool)> OnComplete;
    // Unscaled engine time at which the next load is due; negative when none waits.
    double m_retryDue = -1.0;
    engine::EventToken m_retryHandler;
    std::vector<std::function<void()>> m_subscriptions;  // unsubscribers
};

}  // namespace economy
