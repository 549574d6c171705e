/*
 * Takes the scripted result when LogIn is called, not when Poll delivers it, so overlapping logins
 * get results in call order.
 */
#include "platform/testing/ScriptedIdentityProviderApple.h"

namespace platform {

void ScriptedIdentityProviderApple::LogIn(std::function<void(IdentityLoginResult result)> done) {
    ++m_logInCalls;
    Later([result = TakeNext(m_results, IdentityLoginResult::Cancelled()), done = std::move(done)] {
        if (done) {
            done(result);
        }
    });
}

}  // namespace platform
