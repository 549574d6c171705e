/*
 * Answers initialisation and load requests through callbacks posted to the engine, not inside the
 * call; each one holds a lifetime watch and does nothing once this object is gone.
 */
#include "platform/DesktopAdvertSdk.h"

#include "engine/Engine.h"

namespace platform {

void DesktopAdvertSdk::InitializeSdk() {
    engine::LifetimeWatch alive = m_lifetime.Watch();
    m_engine.Post([this, alive] {
        if (alive.Alive()) OnSdkInitialized.Invoke();
    });
}

void DesktopAdvertSdk::LoadRewardedAd(const std::string&) {
    engine::LifetimeWatch alive = m_lifetime.Watch();
    m_engine.Post([this, alive] {
        if (alive.Alive()) OnRewardedAdLoadFailed.Invoke(k_noFill);
    });
}

}  // namespace platform
