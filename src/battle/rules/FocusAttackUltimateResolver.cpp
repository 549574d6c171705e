#include "battle/rules/FocusAttackUltimateResolver.h"

#include "battle/rules/CombatResolver.h"
#include "battle/rules/SnapshotManager.h"
#include "battle/rules/Tavin.h"

namespace battle {

void FocusAttackUltimateResolver::UseUltimate(GameAlienResolver& alien, CombatResolver& combatManager,
                                              SnapshotManager& sm, GameMode mode) const {
    GameAlienGroupResolver& rival = combatManager.GetRival(alien.GroupType());
    GameAlienResolver* target = rival.FocusedAlien(rival.FocusedAlienPosition);
    if (target == nullptr || !target->IsAlive()) {
        // A draw only when the focus is missing or dead; with no living rival a dead focus
        // stays the target, and without any target nothing is recorded.
        const std::size_t living = rival.LivingCount();
        if (living != 0) {
            const std::int32_t index = alien.GetTavin().Next(0, static_cast<std::int32_t>(living));
            target = rival.LivingAt(static_cast<std::size_t>(index));
        } else if (target == nullptr) {
            return;
        }
    }
    sm.AddNewUltimateSnapshot(alien.GetSnapshot(), false);
    combatManager.Attack(alien, {target}, 1.0f, mode, true);
}

} // namespace battle
