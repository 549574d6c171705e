#pragma once

#include "battle/rules/CombatResolver.h"

namespace battle {

// The combat resolver of battles against the computer. The enemy squad comes in rounds;
// the player always has the move, and the enemies answer inside it: first every enemy
// whose ultimate is full uses it, then every enemy whose cooldown runs out attacks.
// Their order and the targets of their attacks come from the process-wide PvE source,
// which nothing reproduces; only the single-target ultimate draws from the sequence.
class PVECombatResolver final : public CombatResolver {
public:
    // Loads the Ally squad (with its Mana) and round 1's enemies (with their EnemyMana).
    // Every round's enemies are built once here, so a round that cannot be loaded stops
    // the match before it starts instead of in the middle of a move.
    void Init(SnapshotManager& sm, const MatchData& matchData, Tavin& pTavin,
              std::shared_ptr<const BattleTables> tables) override;
    void LoadSnapshot(const CombatSnapshot& snapshotToLoad, GroupType currentGroupType) override;
    // The player's attacks without the PvP multiplier, then the enemies' answer; the mode
    // passed is not used.
    void MakeAllAliensAttack(std::int32_t focusedAlien, GameMode mode) override;
    // At most one creature: the focused one if alive, else one living rival at a drawn
    // index.
    void GetAliensToAttack(GroupType attacker, bool isUltimate, Targets& targets) override;
    void EnemyLose() override;
    // An enemy that survives a normal hit absorbs part of its orbs.
    void AttackEnd(bool isUltimate, GameAlienResolver& attacker, GameAlienResolver& hittedAlien,
                   std::int32_t numAliens, float absortion) override;
    GameMode UltimateMode() const override { return GameMode::PVE; }

    void CheckEnemyUltimates();
    bool CheckPVEAlienUltimate(const GameAlienResolver& alien) const;
    void UsePVEAlienUltimate(GameAlienResolver& alien);
    void CheckEnemyAttack();
    void AbsorbOrbs(GameAlienResolver& attacker, GameAlienResolver& hittedAlien, float absortion);
    void NextRound();
    void NextRoundAliens();
    void InitRounds(std::vector<RoundData> rounds);
    void LoadRounds(std::int32_t actualRound, bool finalRound);

    bool FinalRound() const { return m_finalRound; }
    const std::vector<RoundData>& getRounds() const { return m_rounds; }
    std::int32_t ActualRound() const { return m_actualRound; }

    // Raised when a round is won and another follows.
    board::Event<> OnNextRound;

private:
    // The living enemies in an order drawn from the PvE source: each gets a random key
    // and they are sorted by it (equal keys keep squad order).
    Targets LivingEnemiesInRandomOrder();
    const RoundData* Round(std::int32_t number) const;

    std::int32_t m_actualRound = 1;
    std::int32_t m_totalRounds = 0;
    bool m_finalRound = false;
    std::vector<RoundData> m_rounds;
    PVEMatchData m_matchData;
};

} // namespace battle
