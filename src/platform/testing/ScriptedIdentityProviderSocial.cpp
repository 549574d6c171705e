/*
 * Answers social login calls from scripts: each call picks its result at once, but the SDK state
 * and the caller's completion change only when Poll runs the queued work.
 */
#include "platform/testing/ScriptedIdentityProviderSocial.h"

namespace platform {

void ScriptedIdentityProviderSocial::Initialize(std::function<void()> done) {
    ++m_initializeCalls;
    Later([this, done = std::move(done)] {
        // A failing script does not undo an earlier success, and done runs either way, so callers
        // must check IsInitialized.
        m_initialized = m_initialized || m_initializeSucceeds;
        if (done) {
            done();
        }
    });
}

void ScriptedIdentityProviderSocial::LogInWithReadPermissions(std::vector<std::string> permissions,
                                                              std::function<void(IdentityLoginResult result)> done) {
    m_logInRequests.push_back(std::move(permissions));
    Later([this, result = TakeNext(m_logIns, IdentityLoginResult::Cancelled()), done = std::move(done)] {
        // The SDK holds the token of the last successful login only.
        m_token.reset();
        // The token is settled before done runs, so the completion already sees the new login
        // state; a cancelled or failed login leaves the user logged out.
        if (result.Succeeded()) {
            m_token = IdentityAccessToken{result.token, result.userId, result.permissions};
        }
        if (done) {
            done(result);
        }
    });
}

void ScriptedIdentityProviderSocial::GraphRequest(std::string query,
                                                  std::function<void(IdentityGraphResult result)> done) {
    m_graphQueries.push_back(std::move(query));
    Later([result = TakeNext(m_graphs, IdentityGraphResult{true, "no scripted answer", {}}), done = std::move(done)] {
        if (done) {
            done(result);
        }
    });
}

}  // namespace platform
