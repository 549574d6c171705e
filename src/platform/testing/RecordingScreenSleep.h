#pragma once

#include <vector>

#include "platform/ScreenSleep.h"

namespace platform {

// Test double: the current wish and every call in order.
class RecordingScreenSleep final : public ScreenSleep {
public:
    void SetKeepAwake(bool keepAwake) override {
        m_keepAwake = keepAwake;
        m_calls.push_back(keepAwake);
    }
    bool KeepAwake() const override { return m_keepAwake; }
    const std::vector<bool>& Calls() const { return m_calls; }

private:
    bool m_keepAwake = false;
    std::vector<bool> m_calls;
};

}  // namespace platform
