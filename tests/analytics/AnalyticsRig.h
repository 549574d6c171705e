#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/Analytics.h"
#include "analytics/AnalyticsMessagingInit.h"
#include "analytics/AnalyticsServices.h"
#include "analytics/ClientAnalyticsGrpc.h"
#include "analytics/TrackingManager.h"
#include "backend/Constants.h"
#include "backend/LoginData.h"
#include "backend/WebRequestHelper.h"
#include "devbackend/UrlForm.h"
#include "engine/testing/TestHarness.h"
#include "platform/CrashReporter.h"
#include "platform/testing/FakeAnalyticsSdk.h"
#include "platform/testing/FakeAttributionSdk.h"
#include "platform/testing/FixedSystemInfo.h"
#include "platform/testing/RecordingCrashReporter.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "shell/SystemConsoleRedirector.h"

namespace analytics::testing {

inline constexpr const char* k_gatewayAnswer =
    R"({"login":"https://login.test","props":"https://props.test","aeon":"https://mm.test",)"
    R"("pvp":"wss://pvp.test","friends":"https://friends.test"})";

// The analytics side on the fake clock: the request helper on a scripted transport,
// fake SDKs, fixed system information, a recording crash reporter, and a login record
// the test loads, fills and marks as logged in. Every process-wide state the analytics
// classes keep starts fresh and is put back afterwards.
class AnalyticsRig {
public:
    AnalyticsRig() : AnalyticsRig(std::make_unique<platform::ScriptedHttpClient>()) {}
    // On another transport; Client() and the form readers then do not apply.
    explicit AnalyticsRig(std::unique_ptr<platform::HttpClient> client) {
        ResetProcessState();
        backend::Constants::SetBackend(k_gatewayAnswer);
        m_client = dynamic_cast<platform::ScriptedHttpClient*>(client.get());
        m_helper = &backend::WebRequestHelper::Create(m_harness.GetEngine(), std::move(client));
        m_helper->SetTokenRenewal([this](backend::WebRequestHelper::RenewalCompletion) { ++renewals; });
        m_helper->SetQueueReset([this] { ++queueResets; });
        platform::CrashReporter::SetCurrent(crashReporter);
        AnalyticsServices::Install({
            .systemInfo = systemInfo,
            .analyticsSdk = analyticsSdk,
            .attributionSdk = attributionSdk,
            .loginRecord = [this]() -> const backend::LoginData* { return record ? &*record : nullptr; },
            .loginSuccessful = [this] { return loginSuccessful; },
        });
        m_harness.RunFrames(1);  // the helper wakes
    }
    ~AnalyticsRig() {
        AnalyticsServices::Install({});
        platform::CrashReporter::SetCurrent(nullptr);
        backend::Constants::Clear();
        ResetProcessState();
    }
    AnalyticsRig(const AnalyticsRig&) = delete;
    AnalyticsRig& operator=(const AnalyticsRig&) = delete;

    static void ResetProcessState() {
        Analytics::ResetForTests();
        ClientAnalyticsGrpc::ResetForTests();
        TrackingManager::ResetForTests();
        AnalyticsMessagingInit::ResetForTests();
        shell::SystemConsoleRedirector::ResetForTests();
    }

    engine::TestHarness& Harness() { return m_harness; }
    platform::ScriptedHttpClient& Client() { return *m_client; }

    // A record as start-up leaves it after a successful login.
    void LogIn(std::string token = "tok-1", std::string email = "player@mail.test") {
        record.emplace();
        record->Token = std::move(token);
        record->Email = std::move(email);
        loginSuccessful = true;
    }

    // Starts the SDK's component and lets its dependency check pass.
    void MakeSdkReady() {
        m_harness->CreateObject("AnalyticsMessagingInit").AddComponent<AnalyticsMessagingInit>(*analyticsSdk);
        analyticsSdk->FinishCheck(platform::AnalyticsSdk::DependencyStatus::Available);
        m_harness.RunFrames(1);
    }

    // The decoded form of request `index`.
    std::vector<std::pair<std::string, std::string>> Form(std::size_t index) const {
        return devbackend::UrlForm::Decode(m_client->Requests().at(index).request.body).value_or(devbackend::Fields{});
    }
    std::string Field(std::size_t index, const std::string& name) const {
        for (const auto& [key, value] : Form(index)) {
            if (key == name) return value;
        }
        return "<absent>";
    }
    std::size_t Sent() const { return m_client->Requests().size(); }

    std::shared_ptr<platform::FixedSystemInfo> systemInfo = std::make_shared<platform::FixedSystemInfo>();
    std::shared_ptr<platform::FakeAnalyticsSdk> analyticsSdk = std::make_shared<platform::FakeAnalyticsSdk>();
    std::shared_ptr<platform::FakeAttributionSdk> attributionSdk = std::make_shared<platform::FakeAttributionSdk>();
    std::shared_ptr<platform::RecordingCrashReporter> crashReporter =
        std::make_shared<platform::RecordingCrashReporter>();
    std::optional<backend::LoginData> record;
    bool loginSuccessful = false;
    int renewals = 0;
    int queueResets = 0;

private:
    engine::TestHarness m_harness;
    platform::ScriptedHttpClient* m_client = nullptr;
    backend::WebRequestHelper* m_helper = nullptr;
};

}  // namespace analytics::testing
