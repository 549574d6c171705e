#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class IdentityLoginStatus { Success, Cancelled, Failed };

// What an identity provider hands back after a login. `token` is a secret that
// only the backend may see: it is never logged.
struct IdentityLoginResult {
    IdentityLoginStatus status = IdentityLoginStatus::Cancelled;
    // The social login's access token, or Sign in with Apple's identity token.
    std::string token;
    // The provider's id for the user.
    std::string userId;
    // The user's name when the provider tells it, else empty.
    std::string name;
    // Social login: the read permissions granted.
    std::vector<std::string> permissions;
    // Failed: the provider's description.
    std::string error;

    bool Succeeded() const { return status == IdentityLoginStatus::Success; }

    static IdentityLoginResult Success(std::string token, std::string userId, std::string name = {},
                                       std::vector<std::string> permissions = {}) {
        return {IdentityLoginStatus::Success,
                std::move(token),
                std::move(userId),
                std::move(name),
                std::move(permissions),
                {}};
    }
    static IdentityLoginResult Cancelled() { return {}; }
    static IdentityLoginResult Failed(std::string error) {
        IdentityLoginResult result;
        result.status = IdentityLoginStatus::Failed;
        result.error = std::move(error);
        return result;
    }
};

// The social provider's access token as its SDK holds it after a login.
struct IdentityAccessToken {
    std::string token;
    std::string userId;
    std::vector<std::string> permissions;
};

// The answer to a graph request: the JSON text of the result, or an error.
struct IdentityGraphResult {
    bool failed = false;
    std::string error;
    std::string json;
};

}  // namespace platform
