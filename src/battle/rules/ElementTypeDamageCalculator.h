#pragma once

#include "board/rules/ElementType.h"

#include <memory>
#include <optional>

namespace battle {

// The element multipliers as the game tables give them, keyed defender first. The tables
// fill it when they load; an absent entry answers nothing.
class ElementMultiplierTables {
public:
    virtual ~ElementMultiplierTables() = default;
    virtual std::optional<float> Damage(board::ElementType defender, board::ElementType attacker) const = 0;
    virtual std::optional<float> Mana(board::ElementType defender, board::ElementType attacker) const = 0;
};

// The damage and magic multipliers of an attack, 1 where the tables have no entry.
class ElementTypeDamageCalculator {
public:
    static float CalculateDamageMultiplierByElementType(board::ElementType attacker, board::ElementType defender);
    static float CalculateDamageManaMultiplierByElementType(board::ElementType attacker, board::ElementType defender);
    // The same lookups in a given set of tables (a running battle reads its own).
    static float CalculateDamageMultiplierByElementType(board::ElementType attacker, board::ElementType defender,
                                                        const ElementMultiplierTables& tables);
    static float CalculateDamageManaMultiplierByElementType(board::ElementType attacker, board::ElementType defender,
                                                            const ElementMultiplierTables& tables);

    // The loaded tables publish themselves here; null (the start, and tests after a
    // reset) answers 1 everywhere.
    static void SetTables(std::shared_ptr<const ElementMultiplierTables> tables);
};

} // namespace battle
