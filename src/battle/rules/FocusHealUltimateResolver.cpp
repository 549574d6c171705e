#include "battle/rules/FocusHealUltimateResolver.h"

#include "battle/rules/CombatResolver.h"
#include "battle/rules/SnapshotManager.h"

namespace battle {

namespace {

float ShareOfLife(const GameAlienResolver& alien) {
    const GameAlienModel& model = alien.GetGameAlienModel();
    return static_cast<float>(model.CurrentEnergy) / static_cast<float>(model.TotalEnergy);
}

} // namespace

void FocusHealUltimateResolver::UseUltimate(GameAlienResolver& alien, CombatResolver& combatManager,
                                            SnapshotManager& sm, GameMode mode) const {
    GameAlienResolver* weakest = nullptr;
    float weakestShare = 0.0f;
    for (GameAlienResolver* candidate : combatManager.GetPlayer(alien.GroupType()).Aliens()) {
        const float share = ShareOfLife(*candidate);
        // Only a strictly smaller share replaces the choice: ties go to the earlier one.
        if (weakest == nullptr || share < weakestShare) {
            weakest = candidate;
            weakestShare = share;
        }
    }
    // With nobody alive to heal nothing is recorded, as for a single attack without target.
    if (weakest == nullptr) return;

    sm.AddNewUltimateSnapshot(alien.GetSnapshot(), true);
    AlienAttacker record;
    record.Attacker = alien.GetSnapshot();
    Heal(record, *weakest, HealInMode(alien.UltimatePower(), combatManager, mode));
    if (AlienUltimate* ultimate = sm.GetCurrentUltimateSnapshot()) ultimate->AlienUltimateAttack = std::move(record);
}

} // namespace battle
