#pragma once

#include "battle/rules/CombatResolver.h"

namespace battle {

// The combat resolver of a battle between two players. Random targets come from the
// match's fixed sequence, so the server draws the same ones.
class PVPCombatResolver final : public CombatResolver {
public:
    // Loads both squads (both with their Mana) and puts them into the last snapshot; the
    // acting squad is set by the first turn event.
    void Init(SnapshotManager& sm, const MatchData& matchData, Tavin& pTavin,
              std::shared_ptr<const BattleTables> tables) override;
    void LoadSnapshot(const CombatSnapshot& snapshotToLoad, GroupType currentGroupType) override;
    // The rival's focused creature if it lives; else one living rival drawn from the
    // sequence (one position consumed); else none.
    void GetAliensToAttack(GroupType attacker, bool isUltimate, Targets& targets) override;
    void EnemyLose() override;
    GameMode UltimateMode() const override { return GameMode::PVP; }

    // The turn rules' turn event: the acting squad is now that of `groupType`.
    void SetAlienTurn(GroupType groupType, std::int32_t turn);
};

} // namespace battle
