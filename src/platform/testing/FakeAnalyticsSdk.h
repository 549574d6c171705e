#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/AnalyticsSdk.h"

namespace platform {

// Scriptable analytics SDK: the dependency check waits until the test finishes it
// (from any thread, as the real SDK's worker does); every logged event is kept.
class FakeAnalyticsSdk final : public AnalyticsSdk {
public:
    struct LoggedEvent {
        std::string name;
        std::string parameterName;
        std::string value;

        bool operator==(const LoggedEvent&) const = default;
    };

    void CheckAndFixDependenciesAsync(DependencyCheckDone done) override {
        std::lock_guard lock(m_mutex);
        ++m_checks;
        m_pendingCheck = std::move(done);
    }
    void LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({name, parameterName, value});
    }

    // Runs the waiting check's completion on the calling thread; false when none waits.
    bool FinishCheck(DependencyStatus status) {
        DependencyCheckDone done;
        {
            std::lock_guard lock(m_mutex);
            done = std::move(m_pendingCheck);
            m_pendingCheck = nullptr;
        }
        if (!done) return false;
        done(status);
        return true;
    }
    // Main loop only, as the SDK's notifications are.
    void DeliverToken(const std::string& token) { OnTokenReceived.Invoke(token); }
    void DeliverMessage(const std::string& sender) { OnMessageReceived.Invoke(sender); }

    int Checks() const {
        std::lock_guard lock(m_mutex);
        return m_checks;
    }
    std::vector<LoggedEvent> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    int m_checks = 0;
    DependencyCheckDone m_pendingCheck;
    std::vector<LoggedEvent> m_events;
};

}  // namespace platform
