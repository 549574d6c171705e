#pragma once

#include "battle/rules/ElementTypeDamageCalculator.h"
#include "data/GameTables.h"

#include <memory>
#include <optional>

namespace battle {

// The entry [defender][attacker] of a derived element table, or nothing.
std::optional<float> LookupElementMultiplier(const data::ElementDamageTable& table, board::ElementType defender,
                                             board::ElementType attacker);

// The element multipliers of one loaded set of game tables, kept alive with it: what the
// start-up publishes to ElementTypeDamageCalculator once the tables have loaded.
class TablesElementMultipliers final : public ElementMultiplierTables {
public:
    explicit TablesElementMultipliers(std::shared_ptr<const data::GameTables> tables) : m_tables(std::move(tables)) {}

    std::optional<float> Damage(board::ElementType defender, board::ElementType attacker) const override;
    std::optional<float> Mana(board::ElementType defender, board::ElementType attacker) const override;

private:
    std::shared_ptr<const data::GameTables> m_tables;
};

}  // namespace battle
