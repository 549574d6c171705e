#pragma once

#include "battle/rules/UltimateBaseResolver.h"

namespace battle {

// Life for the living creature of the user's squad with the lowest share of life left
// (the earlier one on a tie).
class FocusHealUltimateResolver final : public UltimateBaseResolver {
public:
    void UseUltimate(GameAlienResolver& alien, CombatResolver& combatManager, SnapshotManager& sm,
                     GameMode mode) const override;
};

} // namespace battle
