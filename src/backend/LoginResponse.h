#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "json/Record.h"
#include "json/Value.h"

namespace backend {

// The answer of "/login", "/login-pin" and "/login-refresh-token". Missing
// members stay absent. `result` and `profile` are not used by the logins, so
// their content never fails the answer.
struct LoginResponse {
    std::optional<std::string> result;
    std::optional<std::string> email;
    std::optional<std::string> refreshToken;
    std::optional<std::string> token;
    std::optional<std::string> role;
    // Server time in Unix milliseconds (a number, or a decimal integer text).
    std::optional<std::int64_t> ts;
    std::optional<std::string> profile;
    std::optional<std::string> version;
    // Read apart into `LoginIdentities` (json::Value keeps whatever the members are).
    json::Value identities;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("result", &LoginResponse::result, json::Lenient),
            json::Member("email", &LoginResponse::email),
            json::Member("refreshToken", &LoginResponse::refreshToken),
            json::Member("token", &LoginResponse::token),
            json::Member("role", &LoginResponse::role),
            json::Member("ts", &LoginResponse::ts),
            json::Member("profile", &LoginResponse::profile, json::Lenient),
            json::Member("version", &LoginResponse::version),
            json::Member("identities", &LoginResponse::identities),
        };
    }
};

}  // namespace backend
