#pragma once

#include "battle/rules/CombatSnapshot.h"
#include "battle/rules/TurnSnapshot.h"
#include "board/rules/BoardSnapshot.h"

#include <cstdint>
#include <vector>

namespace battle {

// One step of a match: a move on the board, an ultimate or a revival.
struct GameSnapshot {
    std::vector<board::BoardSnapshot> boardSnapshots;
    CombatSnapshot combatSnapshot;
    TurnSnapshot turnSnapshot;
    std::int32_t tavinCnt = 0; // position of the fixed sequence recorded for this step

    // Called on the server's snapshot with the local last one: answers whether they agree
    // on the last board, both squads' life, magic and ultimate, the turn and the sequence
    // position. Logs the first difference only, the local value first.
    bool Compare(const GameSnapshot& pCurrentSnapshot) const;

    bool operator==(const GameSnapshot&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("boardSnapshots", &GameSnapshot::boardSnapshots),
            json::Member("combatSnapshot", &GameSnapshot::combatSnapshot),
            json::Member("turnSnapshot", &GameSnapshot::turnSnapshot),
            json::Member("tavinCnt", &GameSnapshot::tavinCnt),
        };
    }
};

} // namespace battle
