#pragma once

#include "battle/rules/GameMode.h"
#include "battle/rules/UltimateType.h"

#include <cstdint>

namespace battle {

class CombatResolver;
class GameAlienResolver;
class SnapshotManager;
struct AlienAttacker;

// The effect of one kind of ultimate. It runs after the user's magic has been reset,
// applies the effect and records it in the last combat snapshot. Stateless: every
// creature of a kind shares the one resolver of that kind.
class UltimateBaseResolver {
public:
    virtual ~UltimateBaseResolver() = default;
    virtual void UseUltimate(GameAlienResolver& alien, CombatResolver& combatManager, SnapshotManager& sm,
                             GameMode mode) const = 0;

    // The resolver of a kind; none for a value outside the four kinds.
    static const UltimateBaseResolver* ForType(UltimateType type);

protected:
    // A heal's life in PvP: ceiling(k_PVPhealMultiplier x life), single precision.
    static std::int32_t HealInMode(std::int32_t life, const CombatResolver& combatManager, GameMode mode);
    // Records a heal target as it is before the heal (snapshot, the life given with 0 orbs,
    // magic), then heals it.
    static void Heal(AlienAttacker& record, GameAlienResolver& target, std::int32_t life);
};

} // namespace battle
