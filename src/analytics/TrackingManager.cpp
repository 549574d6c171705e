/*
 * Keeps one tracking component across scenes and stores the platform's advertising answer in it.
 * Awake claims the shared instance or removes the newcomer, Start asks for the identifier, and the
 * answer comes back through a callback. SetUserData stands apart: it is static, needs no instance
 * and is tried at each envelope build.
 */
#include "analytics/TrackingManager.h"

#include "analytics/AnalyticsServices.h"
#include "backend/LoginData.h"
#include "engine/Engine.h"
#include "logging/Logger.h"
#include "platform/AdvertisingId.h"
#include "platform/AttributionSdk.h"
#include "shell/SystemConsoleRedirector.h"

namespace analytics {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

}  // namespace

TrackingManager::TrackingManager(platform::AdvertisingId& advertisingId) : m_advertisingId(advertisingId) {}

TrackingManager* TrackingManager::Instance() { return m_instance.Get(); }

void TrackingManager::ResetForTests() { m_userDataSet = false; }

void TrackingManager::Awake() {
    if (TrackingManager* existing = m_instance.Get(); existing != nullptr && existing != this) {
        Log().Info("[TrackingManager] one exists already; this one removes itself");
        // Destroys the whole game object and not just this component; m_instance still points to
        // the first manager.
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    shell::SystemConsoleRedirector::Redirect();
    m_instance = this;
    GetEngine().DontDestroyOnLoad(GetGameObject());
}

void TrackingManager::Start() {
    // Keeps a duplicate that lost in Awake from asking a second time, should Start still reach it.
    if (m_instance.Get() != this) {
        return;
    }
    Log().Info("Getting ad info");
    engine::Ref<TrackingManager> self(this);
    // The answer may come after the component is gone, so the callback holds a Ref and tests it.
    // With no answer the id stays empty and tracking counts as not enabled.
    const bool asked = m_advertisingId.RequestAdvertisingIdentifierAsync(
        [self](const std::string& id, bool trackingEnabled, const std::string&) {
            if (TrackingManager* manager = self.Get()) {
                manager->OnAdvertisingAnswer(id, trackingEnabled);
            }
        });
    if (!asked) {
        Log().Info("No advertising identifier on this platform");
    }
}

void TrackingManager::OnAdvertisingAnswer(const std::string& id, bool trackingEnabled) {
    Log().Info("AdId: " + id + " enabled: " + (trackingEnabled ? "True" : "False"));
    m_adId = id;
    m_adTrackingEnabled = trackingEnabled;
}

void TrackingManager::OnDestroy() {
    // Only the owner clears the instance; otherwise the end of a duplicate would unregister the
    // live manager.
    if (m_instance.Get() == this) {
        m_instance.Reset();
    }
    BaseComponent::OnDestroy();
}

void TrackingManager::SetUserData() {
    if (m_userDataSet) {
        return;
    }
    const backend::LoginData* record = AnalyticsServices::LoginRecord();
    // Leaves the flag unset, so a later envelope tries again once there is a token.
    if (record == nullptr || !record->Token || record->Token->empty()) {
        return;
    }
    Log().Info("[TrackingManager] Setting the attribution customer user id");
    if (const auto& attribution = AnalyticsServices::Current().attributionSdk) {
        attribution->SetCustomerUserId(record->Email.value_or(std::string()));
    }
    m_userDataSet = true;
}

}  // namespace analytics
