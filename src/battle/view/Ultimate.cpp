#include "battle/view/Ultimate.h"

namespace battle {

std::unique_ptr<Ultimate> Ultimate::ForType(UltimateType type) {
    switch (type) {
    case UltimateType::AreaAttack:
    case UltimateType::SingleAttack: return std::make_unique<AttackUltimate>();
    case UltimateType::AreaHeal: return std::make_unique<HealUltimate>();
    case UltimateType::SingleHeal: return std::make_unique<FocusHealUltimate>();
    }
    return nullptr;
}

// The playbacks themselves are the combat presentation's (its attack playback
// and the rows' heals); until it drives them these only answer the wait.

float AttackUltimate::UseUltimate(GameAlienResolver&, const AlienAttacker&, CombatManager&) { return k_waitSeconds; }

float HealUltimate::UseUltimate(GameAlienResolver&, const AlienAttacker&, CombatManager&) { return k_healDelay; }

float FocusHealUltimate::UseUltimate(GameAlienResolver&, const AlienAttacker&, CombatManager&) { return k_healDelay; }

}  // namespace battle
