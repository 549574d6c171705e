#pragma once

#include "battle/rules/UltimateBaseResolver.h"

namespace battle {

// A blow on the rival's focused creature, or on one drawn from the fixed sequence when
// the focus is missing or dead.
class FocusAttackUltimateResolver final : public UltimateBaseResolver {
public:
    void UseUltimate(GameAlienResolver& alien, CombatResolver& combatManager, SnapshotManager& sm,
                     GameMode mode) const override;
};

} // namespace battle
