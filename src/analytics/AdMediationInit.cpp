/*
 * Starts the advert SDK with its key and, once the SDK reports it is initialised, has the ads
 * manager set up rewarded ads for the ad unit.
 */
#include "analytics/AdMediationInit.h"

#include "economy/AdsManager.h"
#include "logging/Logger.h"
#include "platform/AdvertSdk.h"

namespace analytics {

AdMediationInit::AdMediationInit(platform::AdvertSdk& sdk, economy::AdsManager& ads, std::string sdkKey,
                                 std::string adUnitId)
    : m_sdk(sdk), m_ads(ads), m_sdkKey(std::move(sdkKey)), m_adUnitId(std::move(adUnitId)) {}

void AdMediationInit::Start() {
    // Subscribed before InitializeSdk, so an initialisation that completes during that call is
    // still heard.
    m_initialized = m_sdk.OnSdkInitialized.Add([this] {
        logging::Logger::Instance().Info("[AdMediation] SDK initialised successfully");
        m_ads.InitializeRewardedAds(m_adUnitId);
    });
    logging::Logger::Instance().Info("[AdMediation] Initialising the SDK");
    m_sdk.SetSdkKey(m_sdkKey);
    m_sdk.InitializeSdk();
}

// The handler captures this, so it must be removed before the object goes away.
void AdMediationInit::OnDestroy() { m_sdk.OnSdkInitialized.Remove(m_initialized); }

}  // namespace analytics
