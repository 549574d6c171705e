/*
 * Maps each kind of ultimate to its shared resolver and holds the healing steps that resolvers can
 * share. HealInMode works out the amount, and Heal records and applies the amount it is given
 * without scaling it again.
 */
#include "battle/rules/UltimateBaseResolver.h"

#include "battle/rules/AreaAttackUltimateResolver.h"
#include "battle/rules/BattleMath.h"
#include "battle/rules/CombatResolver.h"
#include "battle/rules/AreaHealUltimateResolver.h"
#include "battle/rules/FocusAttackUltimateResolver.h"
#include "battle/rules/FocusHealUltimateResolver.h"

namespace battle {

const UltimateBaseResolver* UltimateBaseResolver::ForType(UltimateType type) {
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // pointer but must not delete it.
    static const AreaAttackUltimateResolver k_areaAttack;
    static const FocusAttackUltimateResolver k_focusAttack;
    static const AreaHealUltimateResolver k_areaHeal;
    static const FocusHealUltimateResolver k_focusHeal;
    switch (type) {
    case UltimateType::AreaAttack: return &k_areaAttack;
    case UltimateType::SingleAttack: return &k_focusAttack;
    case UltimateType::AreaHeal: return &k_areaHeal;
    case UltimateType::SingleHeal: return &k_focusHeal;
    }
    return nullptr;
}

std::int32_t UltimateBaseResolver::HealInMode(std::int32_t life, const CombatResolver& combatManager, GameMode mode) {
    if (mode != GameMode::PVP) return life;
    // Rounds up: with a multiplier of 0.5, a life of 5 becomes 2.5 and then 3.
    return CeilToInt(combatManager.Tables().PVPHealMultiplier() * static_cast<float>(life));
}

void UltimateBaseResolver::Heal(AlienAttacker& record, GameAlienResolver& target, std::int32_t life) {
    DefenderDamage heal;
    // The snapshot and magic are read before HealAlien runs; read later, they would show the
    // target already healed.
    heal.Item1 = target.GetSnapshot();
    heal.Item2 = AlienDamage{life, 0.0f};
    heal.Item3 = target.CurrentMagic();
    record.AlienDefenderDamage.push_back(std::move(heal));
    target.HealAlien(life);
}

} // namespace battle
