#pragma once

#include "battle/rules/UltimateBaseResolver.h"

namespace battle {

// Life shared out over every living creature of the user's squad (the remainder of the
// division is lost).
class AreaHealUltimateResolver final : public UltimateBaseResolver {
public:
    void UseUltimate(GameAlienResolver& alien, CombatResolver& combatManager, SnapshotManager& sm,
                     GameMode mode) const override;
};

} // namespace battle
