#pragma once

#include <cstdint>

#include "battle/rules/GroupType.h"
#include "battle/view/CombatManager.h"
#include "engine/Routine.h"

namespace battle {

// The combat replay of a match against another player: the acting row
// follows the turn, so a move replays the attackers of the side that made it
// and only the side whose turn it is may use an ultimate; the winners
// celebrate for k_celebrationSeconds before the result is settled on screen.
// No acting row until the first turn change.
class PVPCombatManager : public CombatManager {
public:
    static constexpr float k_celebrationSeconds = 2.f;

    // The acting row becomes that side's; `turn` is not used.
    void SetAlienTurn(GroupType groupType, std::int32_t turn);
    void BattleResult(GroupType groupType) override;
    void EnemyLose() override;
    // The rows are about to be rebuilt from a snapshot: a celebration under way ends
    // without settling a result, and no winner is kept.
    void ForgetResult();

private:
    engine::Routine ManageResult(GroupType groupType);
};

}  // namespace battle
