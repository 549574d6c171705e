#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

namespace platform {
class AdvertSdk;
}
namespace economy {
class AdsManager;
}

namespace analytics {

// Starts the ad-mediation SDK when its scene starts and, once the SDK is ready, sets up
// the rewarded adverts. The SDK key and the unit id are deployment settings.
class AdMediationInit final : public engine::Component {
public:
    AdMediationInit(platform::AdvertSdk& sdk, economy::AdsManager& ads, std::string sdkKey, std::string adUnitId);

    void Start() override;
    void OnDestroy() override;

private:
    platform::AdvertSdk& m_sdk;
    economy::AdsManager& m_ads;
    std::string m_sdkKey;
    std::string m_adUnitId;
    engine::EventToken m_initialized;
};

}  // namespace analytics
