#pragma once

#include <string>

#include "platform/AdvertisingId.h"

namespace platform {

// Scriptable advertising-id request: it waits until the test answers it.
class FakeAdvertisingId final : public AdvertisingId {
public:
    bool RequestAdvertisingIdentifierAsync(Answer answer) override {
        ++m_requests;
        if (!m_supported) return false;
        m_pending = std::move(answer);
        return true;
    }

    void SetSupported(bool supported) { m_supported = supported; }
    // Runs the waiting answer; false when none waits.
    bool Answer(const std::string& id, bool trackingEnabled, const std::string& error = {}) {
        AdvertisingId::Answer pending = std::move(m_pending);
        m_pending = nullptr;
        if (!pending) return false;
        pending(id, trackingEnabled, error);
        return true;
    }
    int Requests() const { return m_requests; }

private:
    bool m_supported = true;
    int m_requests = 0;
    AdvertisingId::Answer m_pending;
};

}  // namespace platform
