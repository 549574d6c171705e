/*
 * Opens an ultimate snapshot, heals the living members one by one while gathering the results in a
 * local record, then moves that record into the current snapshot.
 */
#include "battle/rules/AreaHealUltimateResolver.h"

#include "battle/rules/CombatResolver.h"
#include "battle/rules/SnapshotManager.h"

namespace battle {

void AreaHealUltimateResolver::UseUltimate(GameAlienResolver& alien, CombatResolver& combatManager,
                                           SnapshotManager& sm, GameMode mode) const {
    sm.AddNewUltimateSnapshot(alien.GetSnapshot(), true);
    AlienAttacker record;
    record.Attacker = alien.GetSnapshot();
    const CombatResolver::Targets living = combatManager.GetPlayer(alien.GroupType()).Aliens();
    const auto n = static_cast<std::int32_t>(living.size());
    for (GameAlienResolver* target : living) {
        // Dividing inside the loop means an empty list never divides by zero. A power of 100 over
        // 3 living gives 33 each.
        const std::int32_t share = alien.UltimatePower() / n; // the remainder is lost
        Heal(record, *target, HealInMode(share, combatManager, mode));
    }
    if (AlienUltimate* ultimate = sm.GetCurrentUltimateSnapshot()) ultimate->AlienUltimateAttack = std::move(record);
}

} // namespace battle
