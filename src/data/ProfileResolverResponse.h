#pragma once

#include "analytics/schema/StringifiedEvent.h"
#include "data/ProfileData.h"
#include "json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace data {

// NA for rules that cannot fail; no local rule answers LEVELUP (only server replies do).
enum class ProfileResolverResult : std::int32_t { NA = 0, OK = 1, KO = 2, LEVELUP = 3 };

// The answer of a profile rule, and the JSON form of every backend reply that concerns
// the profile. The reply's "e" member has no reader and no writer here.
struct ProfileResolverResponse {
    ProfileResolverResult result = ProfileResolverResult::NA;
    ProfileData profile;               // the profile after the command
    std::optional<std::string> meta;   // JSON text of command data (a loot, a small map); absent when none
    std::vector<analytics::StringifiedEvent> es; // analytics events the command produced; never sent

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("result", &ProfileResolverResponse::result),
            json::Member("profile", &ProfileResolverResponse::profile),
            json::Member("meta", &ProfileResolverResponse::meta),
            json::Member("es", &ProfileResolverResponse::es),
        };
    }

    bool operator==(const ProfileResolverResponse&) const = default;
};

} // namespace data

KARVO_JSON_ENUM(data::ProfileResolverResult, NA, OK, KO, LEVELUP);
