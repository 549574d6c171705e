/*
 * Copies a live squad into a group snapshot, one entry per creature in squad order, so that later
 * changes to the creatures leave the recorded models untouched.
 */
#include "battle/rules/CombatSnapshot.h"

#include "battle/rules/GameAlienGroupResolver.h"

namespace battle {

AlienGroupSnapshot AlienGroupSnapshot::FromSquad(const GameAlienGroupResolver& squad) {
    AlienGroupSnapshot group;
    group.gameAliens.reserve(squad.Size());
    for (const GameAlienResolver* alien : squad.Squad()) {
        // Built in place: the model is copied once.
        AlienSnapshot& entry = group.gameAliens.emplace_back();
        entry.squadPosition = alien->squadPosition;
        entry.alienModel = alien->GetGameAlienModel();
    }
    return group;
}

} // namespace battle
