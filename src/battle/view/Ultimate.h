#pragma once

#include <functional>
#include <memory>

#include "battle/rules/GroupType.h"
#include "battle/rules/UltimateType.h"

namespace battle {

class CombatManager;
class GameAlienGroup;
class GameAlienResolver;
struct AlienAttacker;

// The on-screen row of a side, or null when there is none.
using UltimateRowLookup = std::function<GameAlienGroup*(GroupType)>;

// Shows a heal record on the rows: every entry's creature (by its squad
// position in its side's row) is healed by the entry's Damage at once, and the
// healer's effect plays over the first entry's whole row (`overRow`) or over
// that creature alone. A healer without an effect heals without one; a record
// without entries heals nobody.
void ShowUltimateHeals(const AlienAttacker& record, const UltimateRowLookup& rowOf, bool overRow);

// How a creature's ultimate is shown once the rules have resolved it; chosen
// by the creature's ultimate type when it is loaded. Keeps no state between uses.
class Ultimate {
public:
    virtual ~Ultimate() = default;

    // A new presentation for an ultimate type; null for a value outside the
    // four kinds, so the caller keeps the one it has.
    static std::unique_ptr<Ultimate> ForType(UltimateType type);

    // Shows the recorded outcome of the creature's ultimate (`record`: the
    // creature's entry of the last combat snapshot's ultimates) and answers
    // how many seconds the playback waits before the ultimate is over.
    virtual float UseUltimate(GameAlienResolver& creature, const AlienAttacker& record,
                              CombatManager& combatManager) = 0;
};

// Area and single attacks: the attack playback with the effect at the targets.
class AttackUltimate : public Ultimate {
public:
    static constexpr float k_waitSeconds = 3.f;

    float UseUltimate(GameAlienResolver& creature, const AlienAttacker& record, CombatManager& combatManager) override;
};

// Area heal: every healed creature's bars at once, the effect over the row of the first.
class HealUltimate : public Ultimate {
public:
    float UseUltimate(GameAlienResolver& creature, const AlienAttacker& record, CombatManager& combatManager) override;

    float k_healDelay = 2.f;  // seconds
};

// Single heal: as the area heal, with the effect over the first healed creature.
class FocusHealUltimate : public Ultimate {
public:
    float UseUltimate(GameAlienResolver& creature, const AlienAttacker& record, CombatManager& combatManager) override;

    float k_healDelay = 2.f;  // seconds
};

}  // namespace battle
