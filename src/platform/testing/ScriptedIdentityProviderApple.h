#pragma once

#include <deque>
#include <functional>

#include "platform/IdentityProviderApple.h"
#include "platform/testing/ScriptedIdentityProvider.h"

namespace platform {

// Test double of Sign in with Apple: each login takes the next scripted result
// (Cancelled when none is left), delivered only from Poll, in call order.
class ScriptedIdentityProviderApple final : public IdentityProviderApple, public ScriptedIdentityProvider {
public:
    void ScriptLogIn(IdentityLoginResult result) { m_results.push_back(std::move(result)); }

    void LogIn(std::function<void(IdentityLoginResult result)> done) override;

    int LogInCalls() const { return m_logInCalls; }

private:
    std::deque<IdentityLoginResult> m_results;
    int m_logInCalls = 0;
};

}  // namespace platform
