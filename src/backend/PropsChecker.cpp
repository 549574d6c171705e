/*
 * Polls the backend for the version of the game tables and flags when it differs from the one held
 * locally. Frame time accumulates in run() until petition() posts a form; the answer comes back to
 * OnAnswer, which compares the versions and stores the new one. Two flags gate the polls: one
 * while a request is in flight, the other while a found change has not been cleared.
 */
#include "backend/PropsChecker.h"

#include <exception>
#include <string>

#include "backend/Constants.h"
#include "backend/WebRequestHelper.h"
#include "data/PlayerProgressController.h"
#include "data/PropsData.h"
#include "engine/Ref.h"
#include "json/Json.h"
#include "json/Value.h"
#include "logging/Logger.h"
#include "shell/LocalNotificationsService.h"
#include "backend/LoginData.h"

namespace backend {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

std::string LoginEmail() {
    // The record is reached through a hook that may be unset or return null; both cases, like a
    // record without an email, give an empty string.
    const auto& context = shell::LocalNotificationsService::CurrentContext();
    const LoginData* record = context.loginRecord ? context.loginRecord() : nullptr;
    return record && record->Email ? *record->Email : std::string();
}

// The answer as the log shows it: one member a line, indented by two spaces.
std::string Indented(const json::Value& object) {
    std::string text = "{";
    bool first = true;
    for (const auto& [key, value] : object.Members()) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += json::Write(key) + ": " + json::Write(value);
    }
    // Without members no line was opened, so an empty object comes out as "{}" on one line.
    return text + (first ? "}" : "\n}");
}

}  // namespace

platform::HttpClient* PropsChecker::Client() const {
    if (m_client != nullptr) {
        return m_client;
    }
    WebRequestHelper* helper = WebRequestHelper::Instance();
    return helper ? &helper->Client() : nullptr;
}

void PropsChecker::run(float seconds) {
    if (!m_start) {
        return;
    }
    m_elapsedTime += seconds;
    if (m_elapsedTime >= m_checkIntervalSeconds) {
        // The overshoot is dropped, not carried over: with an interval of 10, reaching 10.4
        // restarts the count at 0. This happens even when petition() then declines to send.
        m_elapsedTime = 0.f;
        petition();
    }
}

void PropsChecker::petition() {
    if (m_needRefresh || m_waitingForCurrentPetitionResponse) {
        return;
    }
    // Raised before Send, so that a callback run during Send could lower it for good; raised
    // afterwards, it would stay up and block later polls.
    m_waitingForCurrentPetitionResponse = true;
    try {
        platform::HttpClient* client = Client();
        if (client == nullptr || !Constants::LoginURL()) {
            throw std::runtime_error(client == nullptr ? "no HTTP client" : "no login address");
        }
        const platform::HttpFormFields fields = {
            {"command", "CheckRedisPetitions"},
            {"arguments", LoginEmail()},
            {"hash", ""},
            {"ClientProfile", ""},
            {"evnt", ""},
            {"ts", std::to_string(data::PlayerProgressController::Instance().GetNormalizedTimestamp())},
            {"endPoint", "/v1/friends"},
            {"friendsActive", "false"},
        };
        // The callback reaches the component through the Ref and drops the answer when that yields
        // null.
        client->Send(platform::HttpRequest::PostForm(*Constants::LoginURL() + "/props-version", fields),
                     [self = engine::Ref<PropsChecker>(this)](platform::HttpResponse response) {
                         if (PropsChecker* checker = self.Get()) {
                             checker->OnAnswer(response);
                         }
                     });
    } catch (const std::exception& exception) {
        Log().Error(std::string("PropsChecker: the version poll could not be sent: ") + exception.what());
        // A send that threw is treated as having no answer to wait for, so the flag is lowered
        // here; otherwise petition() would keep returning early.
        m_waitingForCurrentPetitionResponse = false;
    }
}

void PropsChecker::OnAnswer(const platform::HttpResponse& response) {
    // Lowered before the answer is judged, so the early returns below still let the next poll go
    // out.
    m_waitingForCurrentPetitionResponse = false;
    json::Value answer;
    if (!json::Read(response.body, answer) || !answer.IsObject()) {
        Log().Warning("PropsChecker: unreadable version answer (status " + std::to_string(response.status) + ")");
        return;
    }
    Log().Info(Indented(answer));
    const json::Value* result = answer.Find("result");
    const json::Value* backendVersion = answer.Find("propsVersion");
    if (result == nullptr || !result->IsString() || result->Text() != "OK") {
        return;
    }
    if (backendVersion == nullptr || !backendVersion->IsString()) {
        Log().Warning("PropsChecker: the version answer has no propsVersion");
        return;
    }
    data::PropsData& props = data::PropsData::Instance();
    const std::string current = props.Version().value_or(std::string());
    Log().Info("CurrentVersion: " + current + ", BackendVersion: " + backendVersion->Text());
    // With no version held, current is empty and a non-empty answer counts as a change. The new
    // version is stored right away, so once the flag is cleared, the same answer does not raise it
    // again.
    m_needRefresh = current != backendVersion->Text();
    props.SetVersion(backendVersion->Text());
}

}  // namespace backend
