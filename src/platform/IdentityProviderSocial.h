#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/IdentityProvider.h"

namespace platform {

// The social login SDK (Facebook login): initialised once, told when the app is
// active, logs the user in with read permissions, holds the current access
// token and answers graph requests. Completions run on the main loop, never
// inside the call that started the work.
class IdentityProviderSocial {
public:
    virtual ~IdentityProviderSocial() = default;

    virtual bool IsInitialized() const = 0;
    // Completes once the SDK has tried; IsInitialized then tells whether it can be used.
    virtual void Initialize(std::function<void()> done) = 0;
    virtual void ActivateApp() = 0;
    // Success carries the access token, the user id and the permissions granted;
    // a user who backs out gives Cancelled.
    virtual void LogInWithReadPermissions(std::vector<std::string> permissions,
                                          std::function<void(IdentityLoginResult result)> done) = 0;
    // Whether a user is logged in, and the token of that login.
    virtual bool IsLoggedIn() const = 0;
    virtual std::optional<IdentityAccessToken> CurrentAccessToken() const = 0;
    // A GET graph request such as "me?fields=name".
    virtual void GraphRequest(std::string query, std::function<void(IdentityGraphResult result)> done) = 0;
};

}  // namespace platform
