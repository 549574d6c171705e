/*
 * Reads an element multiplier from the loaded game tables in two steps, the defender's row first
 * and the attacker's entry in it second. Without tables, row or entry the answer is nothing rather
 * than a default, so the caller decides what a gap means.
 */
#include "battle/rules/TablesElementMultipliers.h"

namespace battle {

std::optional<float> LookupElementMultiplier(const data::ElementDamageTable& table, board::ElementType defender,
                                             board::ElementType attacker) {
    const auto* row = table.FindValue(defender);
    if (row == nullptr) return std::nullopt;
    const float* value = row->FindValue(attacker);
    // A stored 0 comes back as a value, distinct from a missing entry.
    return value != nullptr ? std::optional<float>(*value) : std::nullopt;
}

std::optional<float> TablesElementMultipliers::Damage(board::ElementType defender, board::ElementType attacker) const {
    return m_tables ? LookupElementMultiplier(m_tables->DamageByType, defender, attacker) : std::nullopt;
}

std::optional<float> TablesElementMultipliers::Mana(board::ElementType defender, board::ElementType attacker) const {
    return m_tables ? LookupElementMultiplier(m_tables->DamageManaByType, defender, attacker) : std::nullopt;
}

}  // namespace battle
