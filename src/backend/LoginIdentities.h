#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/OrderedMap.h"

namespace json {
class Value;
}

namespace backend {

// One identity linked to the account: "provider" ("email", "facebook" or
// "apple") and "id" (the address for "email"), as the backend sends it.
using LoginIdentity = json::OrderedMap<std::string, std::string>;

// The identities linked to the account in use. Absent until a login answer
// names them; changed by the login, link and unlink answers; never stored.
struct LoginIdentities {
    static inline std::optional<std::vector<LoginIdentity>> identities;

    // A JSON array of objects as a list of identities: string and number members
    // are kept as text, members of other kinds are dropped; none when the value
    // is not an array of objects.
    static std::optional<std::vector<LoginIdentity>> FromJson(const json::Value& value);
    // The list as a JSON array ("[]" when absent).
    static std::string ToJson(const std::optional<std::vector<LoginIdentity>>& list);
};

}  // namespace backend
