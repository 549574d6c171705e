#pragma once

#include "battle/rules/UltimateBaseResolver.h"

namespace battle {

// A blow shared out over every living rival.
class AreaAttackUltimateResolver final : public UltimateBaseResolver {
public:
    void UseUltimate(GameAlienResolver& alien, CombatResolver& combatManager, SnapshotManager& sm,
                     GameMode mode) const override;
};

} // namespace battle
