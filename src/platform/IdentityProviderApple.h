#pragma once

#include <functional>

#include "platform/IdentityProvider.h"

namespace platform {

// Sign in with Apple: one login whose success carries the identity token (the
// user id and, on the first sign-in only, the name come with it). The completion
// runs on the main loop, never inside the call.
class IdentityProviderApple {
public:
    virtual ~IdentityProviderApple() = default;

    virtual void LogIn(std::function<void(IdentityLoginResult result)> done) = 0;
};

}  // namespace platform
