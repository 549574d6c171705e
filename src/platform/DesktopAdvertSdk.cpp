#include "platform/DesktopAdvertSdk.h"

#include "engine/Engine.h"

namespace platform {

void DesktopAdvertSdk::InitializeSdk() {
    std::weak_ptr<int> alive = m_alive;
    m_engine.Post([this, alive] {
        if (alive.lock()) OnSdkInitialized.Invoke();
    });
}

void DesktopAdvertSdk::LoadRewardedAd(const std::string&) {
    std::weak_ptr<int> alive = m_alive;
    m_engine.Post([this, alive] {
        if (alive.lock()) OnRewardedAdLoadFailed.Invoke(k_noFill);
    });
}

}  // namespace platform
