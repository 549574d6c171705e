#include "battle/rules/CombatSnapshot.h"

#include "battle/rules/GameAlienGroupResolver.h"

namespace battle {

AlienGroupSnapshot AlienGroupSnapshot::FromSquad(const GameAlienGroupResolver& squad) {
    AlienGroupSnapshot group;
    group.gameAliens.reserve(squad.Size());
    for (const GameAlienResolver* alien : squad.AllAliens()) {
        AlienSnapshot entry;
        entry.squadPosition = alien->squadPosition;
        entry.alienModel = alien->GetGameAlienModel();
        group.gameAliens.push_back(std::move(entry));
    }
    return group;
}

} // namespace battle
