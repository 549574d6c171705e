#pragma once

#include <memory>

#include "engine/Component.h"
#include "platform/HttpClient.h"

namespace backend {

// The periodic check of the game tables' version. The start-up sets the
// interval and starts it once the tables are loaded; KarvoBackend's frame
// update drives it through run(). A changed version raises NeedRefresh once and
// stops the polls until the bottom bar has offered the reload and cleared it.
class PropsChecker final : public engine::Component {
public:
    bool NeedRefresh() const { return m_needRefresh; }
    void SetNeedRefresh(bool value) { m_needRefresh = value; }
    float CheckIntervalSeconds() const { return m_checkIntervalSeconds; }
    void SetCheckIntervalSeconds(float seconds) { m_checkIntervalSeconds = seconds; }
    bool IsStarted() const { return m_start; }
    bool IsWaitingForResponse() const { return m_waitingForCurrentPetitionResponse; }

    void startChecker() { m_start = true; }
    void stopChecker() { m_start = false; }
    // One poll, unless a change is pending or a poll is in flight.
    void petition();
    // Advances the poll clock by `seconds` and polls when the interval is reached.
    void run(float seconds);

    // The transport of the polls; by default the request helper's client.
    void SetHttpClient(platform::HttpClient* client) { m_client = client; }

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<PropsChecker>(); }

private:
    void OnAnswer(const platform::HttpResponse& response);
    platform::HttpClient* Client() const;

    bool m_needRefresh = false;
    bool m_start = false;
    float m_elapsedTime = 0.f;
    bool m_waitingForCurrentPetitionResponse = false;
    float m_checkIntervalSeconds = 0.f;
    platform::HttpClient* m_client = nullptr;
};

}  // namespace backend
