#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/Event.h"
#include "platform/AnalyticsSdk.h"
#include "shell/BaseComponent.h"

namespace engine {
class Engine;
}

namespace analytics {

// Starts the analytics and push-messaging SDK when its object is created and keeps
// what other parts read: whether the SDK is ready (the tracked-action mirror) and the
// push tokens (the login requests and start-up).
//
// The SDK finishes its dependency check on a worker thread; that continuation only
// posts the result to the main loop, where everything here happens: the flag, the
// handler registration and the tokens are main-loop state, so readers on the main
// loop need no lock.
class AnalyticsMessagingInit final : public shell::BaseComponent {
public:
    explicit AnalyticsMessagingInit(platform::AnalyticsSdk& sdk);
    ~AnalyticsMessagingInit() override;

    static bool Initialized() { return m_initialized; }
    // The latest push registration token; empty until the SDK reports one.
    static const std::string& PushToken() { return m_pushToken; }
    // The other mobile platform's native push token: this build never has one.
    static const std::string& NativePushToken() { return m_nativePushToken; }

    // Tests: back to the state at process start.
    static void ResetForTests();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Where the worker's continuation is posted; cleared when the component goes, so
    // a late answer finds no engine and is dropped.
    struct MainLoop {
        std::mutex mutex;
        engine::Engine* engine = nullptr;
    };

    void OnDependenciesChecked(platform::AnalyticsSdk::DependencyStatus status);
    void InitializeMessaging();
    void DetachMainLoop();

    platform::AnalyticsSdk& m_sdk;
    std::shared_ptr<MainLoop> m_mainLoop = std::make_shared<MainLoop>();
    engine::EventToken m_tokenHandler;
    engine::EventToken m_messageHandler;

    static inline bool m_initialized = false;
    static inline std::string m_pushToken;
    static inline std::string m_nativePushToken;
};

}  // namespace analytics
