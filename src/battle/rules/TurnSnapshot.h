#pragma once

#include "battle/rules/GroupType.h"
#include "json/Json.h"

#include <cstdint>

namespace battle {

// The turn state after a step; written only by the turn rules.
struct TurnSnapshot {
    GroupType currentPlayer = GroupType::Ally;
    std::int32_t turn = 0; // counts from 1 once the match starts
    std::int32_t remainingSwaps = 0;
    bool turnChanged = false;

    bool operator==(const TurnSnapshot&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("currentPlayer", &TurnSnapshot::currentPlayer),
            json::Member("turn", &TurnSnapshot::turn),
            json::Member("remainingSwaps", &TurnSnapshot::remainingSwaps),
            json::Member("turnChanged", &TurnSnapshot::turnChanged),
        };
    }
};

} // namespace battle
