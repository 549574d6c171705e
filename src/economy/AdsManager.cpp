/*
 * Runs rewarded adverts on top of the SDK's events. InitializeRewardedAds subscribes once and
 * starts a load; a failed load sets a due time, which the per-frame Input handler checks before
 * loading again. ShowRewardedAd parks the caller's callback in OnComplete, and Finish hands it the
 * first result to arrive. Before initialization a request is answered at once with true.
 */
#include "economy/AdsManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "logging/Logger.h"
#include "platform/AdvertSdk.h"

namespace economy {

namespace {

AdsManager* s_instance = nullptr;

void Console(const std::string& line) { logging::Logger::Instance().Info("[AdMediation] " + line); }

// Subscribes and answers how to unsubscribe.
template <class... Args, class Handler>
std::function<void()> Follow(engine::Event<Args...>& event, Handler handler) {
    // The token is copied but the event is held by reference, so the event must still exist when
    // the returned function runs.
    const engine::EventToken token = event.Add(std::move(handler));
    return [&event, token] { event.Remove(token); };
}

}  // namespace

AdsManager::AdsManager(platform::AdvertSdk& sdk, engine::Engine& engine) : m_sdk(sdk), m_engine(engine) {
    if (s_instance == nullptr) {
        s_instance = this;
    }
    m_retryHandler = m_engine.AddStageHandler(engine::FrameStage::Input, [this] { OnRetryStage(); });
}

AdsManager::~AdsManager() {
    m_engine.RemoveStageHandler(m_retryHandler);
    for (const auto& unsubscribe : m_subscriptions) {
        unsubscribe();
    }
    // A second service never registered itself, so its end must leave the pointer to the first one
    // alone.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

AdsManager* AdsManager::Instance() { return s_instance; }

double AdsManager::RetryDelaySeconds(int attempt) {
    // Attempt 1 gives 2 seconds, 3 gives 8, and 9 is clamped to 6 and gives 64. The clamp also
    // keeps the shift count from going negative or past the width of int.
    return static_cast<double>(1 << std::clamp(attempt, 0, k_maxRetryExponent));
}

void AdsManager::InitializeRewardedAds(const std::string& adUnitId) {
    if (m_initialized) {
        return;
    }
    m_initialized = true;
    m_rewardedAdUnitId = adUnitId;
    m_subscriptions = {
        Follow(m_sdk.OnRewardedAdLoaded, [this] { OnLoaded(); }),
        Follow(m_sdk.OnRewardedAdLoadFailed, [this](int code) { OnLoadFailed(code); }),
        Follow(m_sdk.OnRewardedAdFailedToDisplay, [this](int code) {
            Console("Rewarded ad failed to display with error code: " + std::to_string(code));
            Finish(true);
            LoadRewardedAd();
        }),
        Follow(m_sdk.OnRewardedAdDisplayed, [] { Console("Rewarded ad displayed"); }),
        Follow(m_sdk.OnRewardedAdClicked, [] { Console("Rewarded ad clicked"); }),
        Follow(m_sdk.OnRewardedAdHidden, [this] {
            Console("Rewarded ad dismissed");
            Finish(true);
            LoadRewardedAd();
        }),
        Follow(m_sdk.OnRewardedAdReceivedReward, [this](const std::string&, int) {
            Console("Rewarded ad received reward");
            // Empties OnComplete, so a hidden event that follows finds no callback and cannot
            // report the earned reward as missed.
            Finish(false);
        }),
    };
    LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
    Console("Loading rewarded ad");
    m_sdk.LoadRewardedAd(m_rewardedAdUnitId);
}

bool AdsManager::CanShowAd(std::string_view) const { return false; }

void AdsManager::ShowRewardedAd(std::function<void(bool)> onComplete) {
    if (!onComplete) {
        // A non-empty OnComplete is what marks an advert as showing, so even a caller without a
        // callback needs one stored.
        onComplete = [](bool) {};
    }
    if (!m_initialized || !m_sdk.IsRewardedAdReady(m_rewardedAdUnitId)) {
        Console("Rewarded ad not ready");
        onComplete(true);
        return;
    }
    if (OnComplete) {
        // One advert at a time; replacing the waiting callback would leave the first
        // request without a result.
        Console("A rewarded ad is already showing");
        onComplete(true);
        return;
    }
    Console("Showing rewarded ad");
    // Stored before the SDK call, so an event raised inside that call already finds its callback.
    OnComplete = std::move(onComplete);
    m_sdk.ShowRewardedAd(m_rewardedAdUnitId);
}

void AdsManager::Finish(bool result) {
    if (!OnComplete) {
        return;
    }
    // Emptied before the call: the callback may ask for the next advert.
    std::function<void(bool)> complete = std::move(OnComplete);
    // A moved-from std::function has an unspecified state, and the emptiness test above relies on
    // a real null.
    OnComplete = nullptr;
    complete(result);
}

void AdsManager::OnLoaded() {
    Console("Rewarded ad loaded");
    m_rewardedRetryAttempt = 0;
}

void AdsManager::OnLoadFailed(int errorCode) {
    ++m_rewardedRetryAttempt;
    const double delay = RetryDelaySeconds(m_rewardedRetryAttempt);
    Console("Rewarded ad failed to load with error code " + std::to_string(errorCode) + "; retrying in " +
            std::to_string(static_cast<int>(delay)) + " seconds");
    m_retryDue = m_engine.Clock().UnscaledTimeAsDouble() + delay;
}

void AdsManager::OnRetryStage() {
    // The 1e-9 accepts a frame whose time misses the due time by a rounding error.
    if (m_retryDue < 0.0 || m_engine.Clock().UnscaledTimeAsDouble() + 1e-9 < m_retryDue) {
        return;
    }
    // Cleared before loading, so a failure reported during the call can set a new due time that
    // stays.
    m_retryDue = -1.0;
    LoadRewardedAd();
}

}  // namespace economy
