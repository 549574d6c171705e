/*
 * Assembles envelopes from a part fixed at first use and a part read anew. The constructor takes
 * the device and application records from whatever services are installed at that moment, so
 * Install has to come before the first envelope. Build copies those records and adds the current
 * token, user, network state and time.
 */
#include "analytics/ClientAnalyticsGrpc.h"

#include <exception>

#include "analytics/AnalyticsServices.h"
#include "analytics/TrackingManager.h"
#include "backend/LoginData.h"
#include "engine/Engine.h"
#include "logging/Logger.h"
#include "platform/SystemInfo.h"

namespace analytics {
namespace {

namespace core = events::core;

// Treats unset and empty alike. The pointer leads into the argument, so the optional must outlive
// its use.
const std::string* PresentText(const std::optional<std::string>& text) {
    return text && !text->empty() ? &*text : nullptr;
}

}  // namespace

ClientAnalyticsGrpc::ClientAnalyticsGrpc() {
    const std::shared_ptr<platform::SystemInfo>& info = AnalyticsServices::Current().systemInfo;
    const TrackingManager* tracking = TrackingManager::Instance();

    m_device.Type = core::DeviceType::Mobile;
    // This default remains when no system information is installed; otherwise the block below
    // overwrites it.
    m_device.Language = std::string(platform::SystemLanguageName(platform::SystemLanguage::Unknown));
    if (info) {
        m_device.Id = info->DeviceUniqueIdentifier();
        m_device.Brand = info->DeviceName();
        m_device.Model = info->DeviceModel();
        m_device.OsName = info->OperatingSystem();
        m_device.Language = std::string(platform::SystemLanguageName(info->Language()));
        m_device.ScreenWidth = info->ScreenWidth();
        m_device.ScreenHeight = info->ScreenHeight();
    }
    // Without a tracking manager yet, nothing has said that tracking is allowed.
    const bool trackingEnabled = tracking != nullptr && tracking->AdTrackingEnabled();
    // A text, and the inverse of the flag: tracking enabled gives "False", meaning not limited.
    m_device.IsLimitedAdTracking = trackingEnabled ? "False" : "True";
    m_device.AdId = tracking != nullptr ? tracking->AdId() : std::string();
    m_device.UaId = AnalyticsServices::AttributionId();

    m_application.Platform = core::Platform::Android;
    m_application.ClientEngine = core::ClientEngine::GameEngine;
    if (info) {
        m_application.Id = info->ApplicationIdentifier();
        m_application.Version = info->ApplicationVersion();
    }
}

ClientAnalyticsGrpc& ClientAnalyticsGrpc::Instance() {
    if (!m_instance) {
        // std::make_unique cannot reach the private constructor, so the object is created with
        // new.
        m_instance.reset(new ClientAnalyticsGrpc());
    }
    return *m_instance;
}

void ClientAnalyticsGrpc::ResetForTests() { m_instance.reset(); }

Timestamp ClientAnalyticsGrpc::GetTimestamp() {
    Timestamp timestamp;
    // Without a running engine there is no clock, and Seconds keeps its default.
    if (const engine::Engine* current = engine::Engine::Current()) {
        timestamp.Seconds = current->Clock().UtcNowUnixSeconds();
    }
    return timestamp;
}

core::ClientEnvelope ClientAnalyticsGrpc::BuildEvent() { return Instance().Build(); }

core::ClientEnvelope ClientAnalyticsGrpc::Build() const {
    core::ClientEnvelope envelope;
    // The filling order decides what survives an exception: one thrown while reading the network
    // state still returns the token, device and user, but not the timestamp.
    try {
        const backend::LoginData* record = AnalyticsServices::LoginRecord();
        const std::string* token = record != nullptr ? PresentText(record->Token) : nullptr;
        const std::string* email = record != nullptr ? PresentText(record->Email) : nullptr;
        // An unset or empty token goes out as "no-token", and the e-mail below likewise as
        // "no-user", so neither field is blank.
        envelope.Sid = token != nullptr ? *token : std::string(k_noToken);

        // emplace returns a reference into the envelope, so the lines below fill it in place.
        core::Context& context = envelope.Context.emplace();
        context.App = m_application;
        context.Device = m_device;
        core::User& user = context.User.emplace();
        user.Id = email != nullptr ? *email : std::string(k_noUser);
        core::Network& network = context.Network.emplace();
        network.Provider = std::string(k_networkProvider);
        network.Ip = std::string(k_networkIp);
        const std::shared_ptr<platform::SystemInfo>& info = AnalyticsServices::Current().systemInfo;
        network.Speed = std::string(platform::NetworkReachabilityName(
            info ? info->InternetReachability() : platform::NetworkReachability::NotReachable));

        envelope.ClientTimestamp = GetTimestamp();
        // Adds nothing to the envelope. Each build is a chance to pass on the customer user id
        // once a token exists; coming last, a failure here costs no envelope field.
        TrackingManager::SetUserData();
    } catch (const std::exception& exception) {
        logging::Logger::Instance().Error(std::string("Error trying to fill envelope: ") + exception.what());
    }
    return envelope;
}

}  // namespace analytics
