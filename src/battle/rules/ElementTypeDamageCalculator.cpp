/*
 * Looks up how strongly one element's attack affects another, for damage and for magic, and falls
 * back to 1 so that missing data leaves an amount unscaled. The two-argument forms read a shared
 * pointer that SetTables replaces, while the three-argument forms use the tables they are given
 * and do not touch it.
 */
#include "battle/rules/ElementTypeDamageCalculator.h"

namespace battle {

namespace {

// A function-local static is created on first use, so it is ready even when called during static
// initialisation. Returning a reference lets SetTables assign through it.
std::shared_ptr<const ElementMultiplierTables>& Tables() {
    static std::shared_ptr<const ElementMultiplierTables> tables;
    return tables;
}

} // namespace

float ElementTypeDamageCalculator::CalculateDamageMultiplierByElementType(board::ElementType attacker,
                                                                          board::ElementType defender) {
    const auto& tables = Tables();
    return tables ? CalculateDamageMultiplierByElementType(attacker, defender, *tables) : 1.0f;
}

float ElementTypeDamageCalculator::CalculateDamageManaMultiplierByElementType(board::ElementType attacker,
                                                                              board::ElementType defender) {
    const auto& tables = Tables();
    return tables ? CalculateDamageManaMultiplierByElementType(attacker, defender, *tables) : 1.0f;
}

float ElementTypeDamageCalculator::CalculateDamageMultiplierByElementType(board::ElementType attacker,
                                                                          board::ElementType defender,
                                                                          const ElementMultiplierTables& tables) {
    // The arguments change places here because the tables are keyed defender first. Both have the
    // same type, so the compiler would not notice a wrong order.
    return tables.Damage(defender, attacker).value_or(1.0f);
}

float ElementTypeDamageCalculator::CalculateDamageManaMultiplierByElementType(board::ElementType attacker,
                                                                              board::ElementType defender,
                                                                              const ElementMultiplierTables& tables) {
    return tables.Mana(defender, attacker).value_or(1.0f);
}

void ElementTypeDamageCalculator::SetTables(std::shared_ptr<const ElementMultiplierTables> tables) {
    Tables() = std::move(tables);
}

} // namespace battle
