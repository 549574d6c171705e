#pragma once

#include <memory>

#include "battle/rules/UltimateType.h"

namespace battle {

class CombatManager;
class GameAlienResolver;
struct AlienAttacker;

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
