#pragma once

#include "battle/rules/ElementTypeDamageCalculator.h"
#include "battle/rules/GameMode.h"
#include "data/GameTables.h"

#include <memory>
#include <string_view>

namespace battle {

// What a battle reads of the game tables: species, bonus-coin rows, element multipliers
// and four Gameplay values. It keeps the set alive for the match, so a reload of the
// tables during a battle changes nothing in it. The tuning values are checked when it is
// built, so a move never meets a missing one.
class BattleTables final : public ElementMultiplierTables {
public:
    // Throws BattleError when the tables lack a value the mode needs:
    // k_CollectElementMuliplier and k_CrossBombCellsExplosion always, k_PVPdamageMultiplier
    // and k_PVPhealMultiplier in PvP.
    BattleTables(std::shared_ptr<const data::GameTables> tables, GameMode mode);

    // The one species whose name is exactly `specieName`. Throws BattleError when none or
    // more than one has it.
    const data::Specie& FindSpecie(std::string_view specieName) const;
    // The bonus-coin row keyed by the coin count in decimal. Throws BattleError when the
    // table or the row is missing.
    const data::DadudEriviStats& BonusCoinRow(int coins) const;

    float CollectElementMultiplier() const { return m_collectElementMultiplier; }
    float CrossBombCellsExplosion() const { return m_crossBombCellsExplosion; }
    // 1 in a PvE battle, where nothing reads them.
    float PVPDamageMultiplier() const { return m_pvpDamageMultiplier; }
    float PVPHealMultiplier() const { return m_pvpHealMultiplier; }

    std::optional<float> Damage(board::ElementType defender, board::ElementType attacker) const override;
    std::optional<float> Mana(board::ElementType defender, board::ElementType attacker) const override;

    const data::GameTables& Tables() const { return *m_tables; }

private:
    float Required(std::string_view name) const;

    std::shared_ptr<const data::GameTables> m_tables;
    float m_collectElementMultiplier = 1.0f;
    float m_crossBombCellsExplosion = 1.0f;
    float m_pvpDamageMultiplier = 1.0f;
    float m_pvpHealMultiplier = 1.0f;
};

} // namespace battle
