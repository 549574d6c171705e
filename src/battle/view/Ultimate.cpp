/*
 * Turns the recorded outcome of an ultimate into what the player sees. ForType picks the
 * presentation; its UseUltimate starts the display at once and returns the seconds the caller
 * should wait. Attacks are handed to the CombatManager, while both heals go through
 * ShowUltimateHeals and differ only in where the effect plays.
 */
#include "battle/view/Ultimate.h"

#include <string>
#include <utility>

#include "battle/rules/CombatSnapshot.h"
#include "battle/rules/GameAlienResolver.h"
#include "battle/view/CombatManager.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "engine/GameObject.h"
#include "logging/Logger.h"

namespace battle {

std::unique_ptr<Ultimate> Ultimate::ForType(UltimateType type) {
    switch (type) {
    case UltimateType::AreaAttack:
    case UltimateType::SingleAttack: return std::make_unique<AttackUltimate>();
    case UltimateType::AreaHeal: return std::make_unique<HealUltimate>();
    case UltimateType::SingleHeal: return std::make_unique<FocusHealUltimate>();
    }
    // Reached only by a value outside the enumerators, as every case above returns.
    return nullptr;
}

void ShowUltimateHeals(const AlienAttacker& record, const UltimateRowLookup& rowOf, bool overRow) {
    const AlienSnapshot& healer = record.Attacker;
    // Stays null when the healer's row or the healer itself is not found; the heals below are
    // still shown.
    UltimateManager* effect = nullptr;
    if (GameAlienGroup* healerRow = rowOf(healer.alienModel.GroupType)) {
        if (GameAlienController* alien = healerRow->GetAlienAtPosition(healer.squadPosition)) {
            effect = alien->GetUltimateManager();
        }
    }
    bool first = true;
    for (const DefenderDamage& entry : record.AlienDefenderDamage) {
        // The flag is used up by the first entry even if its creature is missing; in that case no
        // later entry plays the effect.
        const bool isFirst = std::exchange(first, false);
        const AlienSnapshot& target = entry.Item1;
        GameAlienGroup* row = rowOf(target.alienModel.GroupType);
        GameAlienController* alien = row != nullptr ? row->GetAlienAtPosition(target.squadPosition) : nullptr;
        if (alien == nullptr) {
            // A position outside the row: logged and skipped, never read.
            logging::Logger::Instance().Warning("Ultimate: no creature at squad position " +
                                                std::to_string(target.squadPosition) + " for a heal");
            continue;
        }
        alien->HealAlien(entry.Item2.Damage);
        if (isFirst) {
            if (overRow) {
                // The row is not null here, because the creature was found through it.
                alien->PlayHealVFX(row->GetGameObject(), effect);
            } else {
                alien->PlayFocusHealVFX(alien->GetGameObject(), effect);
            }
        }
    }
}

float AttackUltimate::UseUltimate(GameAlienResolver& creature, const AlienAttacker& record,
                                  CombatManager& combatManager) {
    // The attacker comes from the creature's own snapshot; the record supplies only the damage
    // entries.
    combatManager.AttackWithDelay(creature.GetSnapshot(), record.AlienDefenderDamage, true, 0.f);
    return k_waitSeconds;
}

namespace {

// The lookup holds a reference to the manager, so it must not outlive it; both callers use it only
// within their own call.
UltimateRowLookup RowsOf(const CombatManager& combatManager) {
    return [&combatManager](GroupType side) { return combatManager.GetPlayer(side); };
}

}  // namespace

// The creature argument is not needed, since the healer is found from the record's Attacker.
float HealUltimate::UseUltimate(GameAlienResolver&, const AlienAttacker& record, CombatManager& combatManager) {
    ShowUltimateHeals(record, RowsOf(combatManager), true);
    return k_healDelay;
}

float FocusHealUltimate::UseUltimate(GameAlienResolver&, const AlienAttacker& record, CombatManager& combatManager) {
    ShowUltimateHeals(record, RowsOf(combatManager), false);
    return k_healDelay;
}

}  // namespace battle
