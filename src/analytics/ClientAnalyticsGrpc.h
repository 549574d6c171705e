#pragma once

#include <memory>

#include "analytics/schema/CoreEvents.h"
#include "analytics/schema/WellKnownTypes.h"

namespace analytics {

// Builds the analytics envelope that rides with every tracking request and with the
// login requests. The application and device records are captured once, at the first
// use in the process, and shared by every later envelope: an advertising answer, an
// attribution id or a rotation arriving afterwards never reaches them. The user and
// network records and the timestamp are new in each envelope. Main loop only.
//
// The envelope carries the access token: callers render it into a form field and
// never log it.
class ClientAnalyticsGrpc {
public:
    static constexpr std::string_view k_noToken = "no-token";
    static constexpr std::string_view k_noUser = "no-user";
    static constexpr std::string_view k_networkProvider = "pollo";
    static constexpr std::string_view k_networkIp = "99.99.99.99";

    // The builder; its first use captures the shared records.
    static ClientAnalyticsGrpc& Instance();
    // A new envelope. A failure while filling it is logged and the envelope is
    // returned as far as it was filled: the login requests depend on it.
    static events::core::ClientEnvelope BuildEvent();
    // The device's UTC time in whole Unix seconds (not corrected by the server offset).
    static Timestamp GetTimestamp();

    const events::core::Device& SharedDevice() const { return m_device; }
    const events::core::Application& SharedApplication() const { return m_application; }

    // Tests: the next use captures the records again.
    static void ResetForTests();

private:
    ClientAnalyticsGrpc();

    events::core::ClientEnvelope Build() const;

    events::core::Device m_device;
    events::core::Application m_application;

    static inline std::unique_ptr<ClientAnalyticsGrpc> m_instance;
};

}  // namespace analytics
