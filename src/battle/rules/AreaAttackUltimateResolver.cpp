/*
 * Reads the targets from the user's group type, opens an ultimate snapshot, then passes the whole
 * list to one Attack call at factor 1.0, so the sharing out happens there.
 */
#include "battle/rules/AreaAttackUltimateResolver.h"

#include "battle/rules/CombatResolver.h"
#include "battle/rules/SnapshotManager.h"

namespace battle {

void AreaAttackUltimateResolver::UseUltimate(GameAlienResolver& alien, CombatResolver& combatManager,
                                             SnapshotManager& sm, GameMode mode) const {
    const CombatResolver::Targets targets = combatManager.GetAllAliensToAttack(alien.GroupType());
    sm.AddNewUltimateSnapshot(alien.GetSnapshot(), false);
    combatManager.Attack(alien, targets, 1.0f, mode, true);
}

} // namespace battle
