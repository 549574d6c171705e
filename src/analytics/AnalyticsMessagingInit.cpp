/*
 * Brings the SDK up in two steps on two threads. Awake notes the engine and starts the dependency
 * check; the answer arrives on a worker thread, is posted to the engine, and there the handlers
 * are registered and the ready flag is raised. The two threads meet only in a small shared record,
 * whose mutex guards the engine pointer.
 */
#include "analytics/AnalyticsMessagingInit.h"

#include "engine/Engine.h"
#include "engine/Ref.h"
#include "logging/Logger.h"

namespace analytics {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

}  // namespace

AnalyticsMessagingInit::AnalyticsMessagingInit(platform::AnalyticsSdk& sdk) : m_sdk(sdk) {}

// Repeats the detach for an object deleted without OnDestroy; clearing the pointer twice changes
// nothing.
AnalyticsMessagingInit::~AnalyticsMessagingInit() { DetachMainLoop(); }

void AnalyticsMessagingInit::ResetForTests() {
    m_initialized = false;
    m_pushToken.clear();
    m_nativePushToken.clear();
}

void AnalyticsMessagingInit::Awake() {
    {
        // Set before the check starts, because an answer that came at once and found no engine
        // would be dropped.
        std::lock_guard lock(m_mainLoop->mutex);
        m_mainLoop->engine = &GetEngine();
    }
    Log().Info("[AnalyticsMessaging] Initialising the SDK's dependencies");
    engine::Ref<AnalyticsMessagingInit> self(this);
    // The continuation shares ownership of the record, so the mutex still exists if the answer
    // comes after the component is gone.
    m_sdk.CheckAndFixDependenciesAsync(
        [mainLoop = m_mainLoop, self](platform::AnalyticsSdk::DependencyStatus status) {
            // On the SDK's worker thread: hand over and touch nothing else.
            std::lock_guard lock(mainLoop->mutex);
            if (mainLoop->engine == nullptr) {
                return;
            }
            // Posted with the lock held, so DetachMainLoop cannot return while the worker is still
            // using the engine.
            mainLoop->engine->Post([self, status] {
                // Checked here because the component can be destroyed between the post and this
                // run.
                if (AnalyticsMessagingInit* init = self.Get()) {
                    init->OnDependenciesChecked(status);
                }
            });
        });
}

void AnalyticsMessagingInit::OnDependenciesChecked(platform::AnalyticsSdk::DependencyStatus status) {
    if (status != platform::AnalyticsSdk::DependencyStatus::Available) {
        Log().Error("[AnalyticsMessaging] Could not resolve all of the SDK's dependencies: " +
                    std::string(platform::AnalyticsSdk::StatusName(status)));
        return;
    }
    Log().Info("[AnalyticsMessaging] SDK initialised");
    InitializeMessaging();
    // Raised last, so an exception during registration leaves the SDK marked as not ready.
    m_initialized = true;
}

void AnalyticsMessagingInit::InitializeMessaging() {
    Log().Info("[AnalyticsMessaging] Initialising messaging");
    // Removed before being added, so a second registration never doubles a handler.
    m_sdk.OnTokenReceived.Remove(m_tokenHandler);
    // Writes to a static and captures no object, so the token outlives this component.
    m_tokenHandler = m_sdk.OnTokenReceived.Add([](const std::string& token) {
        m_pushToken = token;
        Log().Info("[AnalyticsMessaging] Received a push registration token");
    });
    m_sdk.OnMessageReceived.Remove(m_messageHandler);
    m_messageHandler = m_sdk.OnMessageReceived.Add(
        [](const std::string& sender) { Log().Info("Received a new message from: " + sender); });
    Log().Info("[AnalyticsMessaging] Messaging initialised");
}

void AnalyticsMessagingInit::DetachMainLoop() {
    std::lock_guard lock(m_mainLoop->mutex);
    m_mainLoop->engine = nullptr;
}

void AnalyticsMessagingInit::OnDestroy() {
    DetachMainLoop();
    m_sdk.OnTokenReceived.Remove(m_tokenHandler);
    m_sdk.OnMessageReceived.Remove(m_messageHandler);
    m_tokenHandler = {};
    m_messageHandler = {};
    BaseComponent::OnDestroy();
}

}  // namespace analytics
