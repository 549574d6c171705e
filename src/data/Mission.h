#pragma once

#include "json/Json.h"

#include <optional>
#include <string>

namespace data {

// A mission: a row of the Missions table and, once assigned, an entry of the profile's
// missions. Texts the server may leave null stay null, so the profile writes back
// exactly what it read.
struct Mission {
    std::optional<std::string> Frequency; // "daily" or "weekly", compared in lower case
    std::optional<std::string> Type;      // mission type key, selects the progress handler
    int Amount = 0;                       // the count that completes the mission
    std::optional<std::string> Loot;
    std::optional<std::string> Description;
    int Progress = 0;
    bool Claimed = false; // the reward has been collected
    int Id = 0;           // key of the mission's row in the Missions table
    std::optional<std::string> LocizeId;  // text key, shown as "#" + LocizeId
    std::optional<std::string> ExtraInfo; // extra condition of some handlers (an orb colour)

    bool isCompleted() const { return Progress >= Amount; }

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Frequency", &Mission::Frequency),
            json::Member("Type", &Mission::Type),
            json::Member("Amount", &Mission::Amount),
            json::Member("Loot", &Mission::Loot),
            json::Member("Description", &Mission::Description),
            json::Member("Progress", &Mission::Progress),
            json::Member("Claimed", &Mission::Claimed),
            json::Member("Id", &Mission::Id),
            json::Member("LocizeId", &Mission::LocizeId),
            json::Member("ExtraInfo", &Mission::ExtraInfo),
        };
    }

    bool operator==(const Mission&) const = default;
};

} // namespace data
