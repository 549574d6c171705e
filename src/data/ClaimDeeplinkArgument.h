#pragma once

#include "json/Json.h"

#include <optional>
#include <string>

namespace data {

// The argument of the server-decided "ClaimDeeplink": the prize's id and the link's free
// meta text, each null when the link lacks it.
struct ClaimDeeplinkArgument {
    std::optional<std::string> deeplink;
    std::optional<std::string> meta;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("deeplink", &ClaimDeeplinkArgument::deeplink),
            json::Member("meta", &ClaimDeeplinkArgument::meta),
        };
    }
};

} // namespace data
