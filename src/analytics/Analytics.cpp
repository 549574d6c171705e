/*
 * Reports actions and notifications to the backend as form POSTs, or holds them back until the
 * login state allows it. Each send looks up the access token first; if the call may go, Post adds
 * the envelope and starts the request, otherwise the call is wrapped in a closure and queued.
 * ConsumeQueue runs those closures, which enter the same public methods again and so pass the same
 * checks as a new call. The queue is static and has no lock.
 */
#include "analytics/Analytics.h"

#include <exception>
#include <utility>

#include "analytics/AnalyticsMessagingInit.h"
#include "analytics/AnalyticsServices.h"
#include "analytics/ClientAnalyticsGrpc.h"
#include "analytics/schema/SchemaMessage.h"
#include "backend/Constants.h"
#include "backend/LoginData.h"
#include "backend/WebRequestHelper.h"
#include "logging/Logger.h"
#include "platform/AnalyticsSdk.h"
#include "platform/CrashReporter.h"

namespace analytics {
namespace {

using backend::WebRequestHelper;

constexpr const char* k_accessTokenHeader = "X-Access-Token";

logging::Logger& Log() { return logging::Logger::Instance(); }

// The access token of a loaded record, or null while there is none to send.
const std::string* AccessToken(const backend::LoginData* record) {
    // No record, an unset token and an empty token all count as no token, so callers need just one
    // null test.
    if (record == nullptr || !record->Token || record->Token->empty()) {
        return nullptr;
    }
    // The pointer leads into the record itself, so it is valid only while that record lives
    // unchanged. Callers use it at once and do not keep it.
    return &*record->Token;
}

// The "email" entry gets the envelope's user id, which is the login e-mail or "no-user". It goes
// to the metadata only; the log line carries the kind of call and the error text.
void ReportFailure(const char* exType, const std::string& email, const std::string& text) {
    const std::shared_ptr<platform::CrashReporter> reporter = platform::CrashReporter::Current();
    reporter->SetUserMetadata("exType", exType);
    reporter->SetUserMetadata("email", email);
    Log().Error(std::string("[Analytics] ") + exType + " failed: " + text);
}

// Used when building or starting a request throws. At that point there may be no envelope, so no
// user is recorded.
void ReportException(const char* exType, const std::string& message) {
    platform::CrashReporter::Current()->SetUserMetadata("exType", exType);
    Log().Exception(std::string("[Analytics] ") + exType + ": " + message);
}

// Builds the envelope, then starts the POST with the envelope and the attribution id
// appended to `fields`. The completion reports a failure with the envelope's user.
void Post(std::string_view endpoint, const char* exType, const std::string& token,
          WebRequestHelper::Fields fields) {
    // Built at sending time and not at queuing time, so a replayed call carries the token, network
    // state and time of the replay.
    const events::core::ClientEnvelope envelope = ClientAnalyticsGrpc::BuildEvent();
    // Copied out because the completion may run after this function has returned and the envelope
    // is gone. Context and User are both optional; without either, the user is empty.
    std::string user = envelope.Context && envelope.Context->User ? envelope.Context->User->Id : std::string();
    fields.emplace_back("envelope", ToJson(envelope));
    fields.emplace_back("appsflyerid", AnalyticsServices::AttributionId());
    // The completion captures exType as a bare pointer. That holds because the callers pass string
    // literals, which live as long as the process; a temporary string's c_str() would dangle.
    WebRequestHelper::POST(
        backend::Constants::LoginURL().value_or(std::string()), endpoint, {{k_accessTokenHeader, token}}, fields,
        [exType, user = std::move(user)](bool error, std::string text, std::int64_t) {
            if (error) {
                ReportFailure(exType, user, text);
            }
        },
        WebRequestHelper::WebRequestErrorBehaviour::CONTINUE);
}

}  // namespace

void Analytics::SendAction(const std::string& action, const std::string& trigger, const std::string& type) {
    // A record without a token yet (a first run before the guest account exists) waits
    // like no record at all: sending it would only fail and lose the action.
    const std::string* token = AccessToken(AnalyticsServices::LoginRecord());
    if (token == nullptr) {
        // Captures copies of the texts, since the caller's references may be dead by the replay.
        // Calling SendAction again looks the token up afresh.
        Enqueue({"SendAction", [action, trigger, type] { SendAction(action, trigger, type); }});
        Log().Info("Cannot send " + action + " without a token");
    } else {
        // The second handler catches thrown objects that do not derive from std::exception, which
        // would otherwise reach the caller.
        try {
            Post(k_trackAction, "sendAction", *token, {{"action", action}, {"trigger", trigger}, {"type", type}});
        } catch (const std::exception& exception) {
            ReportException("sendAction", exception.what());
        } catch (...) {
            ReportException("sendAction", "unknown failure");
        }
    }
    Mirror(action);
}

void Analytics::SendNotification(const std::string& uid, const std::string& trigger, const std::string& type,
                                 const std::string& ts) {
    const std::string* token = AccessToken(AnalyticsServices::LoginRecord());
    // A token left from an earlier run passes the first test but not the second, so the event
    // still waits for a login in this run.
    if (token == nullptr || !AnalyticsServices::LoginSuccessful()) {
        Enqueue({"SendNotification",
                 [uid, trigger, type, ts] { SendNotification(uid, trigger, type, ts); }});
        Log().Info("Cannot send " + trigger + " notification without a token");
        return;
    }
    try {
        Post(k_trackNotification, "sendNotification", *token,
             {{"uid", uid}, {"trigger", trigger}, {"type", type}, {"ts", ts}});
    } catch (const std::exception& exception) {
        ReportException("sendNotification", exception.what());
    } catch (...) {
        ReportException("sendNotification", "unknown failure");
    }
}

void Analytics::ConsumeQueue() {
    if (!m_trackingQueue) {
        return;
    }
    // The token itself is not tested here. If the record has none, the replay starts and each call
    // puts itself back in the queue.
    if (AnalyticsServices::LoginRecord() == nullptr || !AnalyticsServices::LoginSuccessful()) {
        Log().Info("Cannot Consume Tracking Queue, not logged in yet.");
        return;
    }
    // Only the calls waiting now: one that defers itself again joins the queue for the
    // next replay instead of running round this loop for ever.
    std::deque<DeferredCall> replay = std::exchange(*m_trackingQueue, {});
    // With three calls waiting, of which the second defers itself, this loop ends after three
    // turns and the member queue then holds that one call.
    while (!replay.empty()) {
        DeferredCall call = std::move(replay.front());
        replay.pop_front();
        Log().Info("Dequeuing pending track event " + call.name);
        call.run();
    }
}

std::size_t Analytics::PendingCount() { return m_trackingQueue ? m_trackingQueue->size() : 0; }

void Analytics::ResetForTests() { m_trackingQueue.reset(); }

void Analytics::Enqueue(DeferredCall call) {
    if (!m_trackingQueue) {
        m_trackingQueue.emplace();
    }
    m_trackingQueue->push_back(std::move(call));
}

void Analytics::Mirror(const std::string& action) {
    const std::shared_ptr<platform::AnalyticsSdk>& sdk = AnalyticsServices::Current().analyticsSdk;
    // The flag comes from the finished dependency check and the pointer from Install, so one can
    // be there without the other. An action arriving before both is dropped here and not queued.
    if (!AnalyticsMessagingInit::Initialized() || !sdk) {
        Log().Info("[Analytics] select_content not sent: the analytics SDK is not initialised");
        return;
    }
    try {
        sdk->LogEvent(std::string(platform::AnalyticsSdk::k_eventSelectContent),
                      std::string(platform::AnalyticsSdk::k_parameterItemName), action);
    } catch (const std::exception& exception) {
        Log().Exception(std::string("[Analytics] select_content failed: ") + exception.what());
    }
}

}  // namespace analytics
