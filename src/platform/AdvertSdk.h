#pragma once

#include <string>

#include "engine/Event.h"

namespace platform {

// The ad-mediation SDK: its start-up and its rewarded adverts. Every notification is
// raised on the main loop, never inside the call that caused it.
class AdvertSdk {
public:
    virtual ~AdvertSdk() = default;

    virtual void SetSdkKey(const std::string& key) = 0;
    // Starts the SDK; OnSdkInitialized follows once it is ready.
    virtual void InitializeSdk() = 0;

    virtual bool IsRewardedAdReady(const std::string& unitId) const = 0;
    virtual void LoadRewardedAd(const std::string& unitId) = 0;
    virtual void ShowRewardedAd(const std::string& unitId) = 0;

    engine::Event<> OnSdkInitialized;
    engine::Event<> OnRewardedAdLoaded;
    engine::Event<int> OnRewardedAdLoadFailed;       // error code
    engine::Event<int> OnRewardedAdFailedToDisplay;  // error code
    engine::Event<> OnRewardedAdDisplayed;
    engine::Event<> OnRewardedAdClicked;
    engine::Event<> OnRewardedAdHidden;
    engine::Event<const std::string&, int> OnRewardedAdReceivedReward;  // label, amount
};

}  // namespace platform
