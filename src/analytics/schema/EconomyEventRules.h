#pragma once

#include "analytics/schema/EconomyEvents.h"
#include "analytics/schema/StringifiedEvent.h"
#include "data/ProfileData.h"
#include "json/OrderedMap.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The currency events of a profile command: a comparison of the currencies before and
// after it.
namespace analytics {

using CurrencyAmounts = json::OrderedMap<std::string, std::int64_t>;

// The currencies in the order the comparison visits them. "XP" counts as one.
inline constexpr std::array<std::string_view, 9> k_currencies = {
    "Food", "Gems", "XP", "Energy", "RedEssence", "BlueEssence", "GreenEssence", "YellowEssence", "PurpleEssence",
};

// Food, gems, experience points, the energy counter's value and the essences of Fire,
// Water, Plant, Light and Shadow, under the names above. A counter or essence the profile
// lacks has no entry (the comparison counts it 0).
CurrencyAmounts GetCurrencies(const data::ProfileData& profile);

// Appends, for each currency in order whose amount changed between `previous` and the
// profile now, an earned event (amount up) or a spent event (amount down), with the change
// as a positive amount and `command` as the reason. A currency missing on either side
// counts 0.
void AppendCurrenciesEvents(std::string_view command, std::vector<StringifiedEvent>& eventList,
                            const data::ProfileData& profile, const CurrencyAmounts& previous);

}  // namespace analytics
