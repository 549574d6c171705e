#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/CombatSnapshot.h"
#include "battle/rules/MatchData.h"
#include "battle/view/CombatManager.h"
#include "engine/Event.h"
#include "engine/Routine.h"

namespace battle {

// The combat replay of a battle against the computer (levels, titans,
// quests): the "LEVEL" and "ROUND" banners and the switch to the next
// round's enemies, the enemy phase after each player move (enemy ultimates,
// then enemy attacks, then the cooldown counters), the magic enemies take
// when hit, the result with its celebrations, and a log of where the
// creatures on screen differ from the rules' last snapshot. The acting row
// is the ally row for the whole battle.
class PVECombatManager : public CombatManager {
public:
    using CombatManager::Init;

    // Shows the level banner (normal and quest battles pass showRounds true)
    // or, with false (titans), raises OnNextRound at once and keeps the enemy
    // row visible as soon as it is built.
    void Init(std::int32_t currentLevel, bool showRounds);
    // Takes the rounds from the match set-up; with `showText` the banner
    // routine shows "LEVEL n", otherwise OnNextRound is raised at once.
    void ShowGameLevelText(std::int32_t gameLevel, bool showText);
    void InitRounds(std::int32_t totalRounds, std::vector<RoundData> rounds);
    std::int32_t CurrentRound() const { return m_actualRound; }
    bool FinalRound() const { return m_finalRound; }

    // The base registration with the first round's creatures, the enemies
    // then shown or hidden as the banner asks.
    void RegisterOnClickEnemyFunction(AlienCallback callback, const std::vector<data::AlienData>& roundAliens) override;
    void RegisterOnClickEnemyFunctionAfterSnapshot(AlienCallback callback, const CombatSnapshot& cSnapshot) override;
    void BattleResult(GroupType groupType) override;
    void EnemyLose() override;
    // A hit enemy takes the magic the rules gave it after the hit.
    void AttackEnd(bool isUltimate, GameAlienController& attacker, GameAlienController& hittedAlien,
                   float currentMagic) override;
    // 0.3 world units above the creature's position.
    engine::Vector3 GetProjectileSpawnPosition(const GameAlienController& alien) const override;

    // Whether an enemy attacks in the last combat snapshot.
    bool EnemiesAttack() const;
    // The enemy phase: their ultimates, their attacks, the cooldowns, then
    // OnPVEAlienStopAttacking. Start it on this component.
    engine::Routine MakePveAttacks();
    // "ROUND a/b" for the banner's time, between OnEndRound and OnNextRound.
    engine::Routine ShowRoundText();
    // Logs (error log) every alive creature whose energy, magic or ultimate
    // flag differs from `cs` (null: the last combat snapshot). Changes nothing.
    void CheckCombatWithSnapshot(const CombatSnapshot* cs = nullptr) const;
    // The same for every creature, dead ones too, one line per difference
    // without label or values.
    void CheckCombatWithSnapshot_(const CombatSnapshot* cs = nullptr) const;
    void ActivateCooldown();
    // Every enemy takes its cooldown from its entry of the last combat snapshot.
    void RefreshCooldown();

    engine::Event<> OnNextRound;
    engine::Event<> OnEndRound;
    engine::Event<> OnPVEAlienStartAttacking;
    engine::Event<> OnPVEAlienStopAttacking;

    // Read and cleared by the battle controller, which then shows the round banner.
    bool m_startNewRound = false;
    // Set while a banner shows; the battle controller keeps input off meanwhile.
    bool m_showingRound = false;
    std::int32_t m_actualRound = 1;
    std::int32_t m_totalRounds = 0;
    bool m_finalRound = false;
    bool m_showRounds = false;
    std::vector<RoundData> m_rounds;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine SetGameLevelText(std::int32_t gameLevel);
    // Shows `text` on the banner and waits its time.
    engine::Routine ShowBanner(std::string text);
    engine::Routine EnemyUltimateWithDelay();
    engine::Routine EnemyAttackWithDelay();
    void ActivateFirstRoundAliens();
    void NextRoundAliens();
    void NextRound();
    void AbsorbOrbs(GameAlienController& hittedAlien, float currentMagic);
    // `label` empty: the unlabelled check of every creature.
    void DiffSnap(const GameAlienGroup* row, const std::optional<AlienGroupSnapshot>& group,
                  const std::string& label) const;

    engine::EventToken m_roundHandler;
};

}  // namespace battle
