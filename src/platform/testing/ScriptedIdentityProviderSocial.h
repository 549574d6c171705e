#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/IdentityProviderSocial.h"
#include "platform/testing/ScriptedIdentityProvider.h"

namespace platform {

// Test double of the social login SDK. Every call is recorded; answers come from
// the script, in order, and are delivered only from Poll, in call order (calls
// made by a completion are answered on a later Poll). With nothing scripted a
// login is cancelled and a graph request fails.
class ScriptedIdentityProviderSocial final : public IdentityProviderSocial, public ScriptedIdentityProvider {
public:
    // Whether Initialize leaves the SDK usable (true unless scripted otherwise).
    void ScriptInitialize(bool succeeds) { m_initializeSucceeds = succeeds; }
    void SetInitialized(bool initialized) { m_initialized = initialized; }
    void ScriptLogIn(IdentityLoginResult result) { m_logIns.push_back(std::move(result)); }
    void ScriptGraph(IdentityGraphResult result) { m_graphs.push_back(std::move(result)); }

    bool IsInitialized() const override { return m_initialized; }
    void Initialize(std::function<void()> done) override;
    void ActivateApp() override { ++m_activateCalls; }
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(IdentityLoginResult result)> done) override;
    bool IsLoggedIn() const override { return m_token.has_value(); }
    std::optional<IdentityAccessToken> CurrentAccessToken() const override { return m_token; }
    void GraphRequest(std::string query, std::function<void(IdentityGraphResult result)> done) override;

    int InitializeCalls() const { return m_initializeCalls; }
    int ActivateCalls() const { return m_activateCalls; }
    // The permissions of every login asked for, in order.
    const std::vector<std::vector<std::string>>& LogInRequests() const { return m_logInRequests; }
    const std::vector<std::string>& GraphQueries() const { return m_graphQueries; }

private:
    bool m_initialized = false;
    bool m_initializeSucceeds = true;
    std::optional<IdentityAccessToken> m_token;
    std::deque<IdentityLoginResult> m_logIns;
    std::deque<IdentityGraphResult> m_graphs;
    int m_initializeCalls = 0;
    int m_activateCalls = 0;
    std::vector<std::vector<std::string>> m_logInRequests;
    std::vector<std::string> m_graphQueries;
};

}  // namespace platform
