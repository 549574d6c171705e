/*
 * Checks and copies the tuning values at construction, then answers lookups from the shared table
 * set it holds. The rows it returns are references into that set, so they stay valid only while
 * something keeps the set alive.
 */
#include "battle/rules/BattleTables.h"

#include "battle/rules/BattleError.h"
#include "battle/rules/TablesElementMultipliers.h"

#include <string>

namespace battle {

BattleTables::BattleTables(std::shared_ptr<const data::GameTables> tables, GameMode mode) : m_tables(std::move(tables)) {
    // The argument has been moved from by now, so the member is tested.
    if (!m_tables) throw BattleError("the battle has no game tables");
    m_collectElementMultiplier = Required("k_CollectElementMuliplier");
    m_crossBombCellsExplosion = Required("k_CrossBombCellsExplosion");
    // In other modes a missing PvP value is no error.
    if (mode == GameMode::PVP) {
        m_pvpDamageMultiplier = Required("k_PVPdamageMultiplier");
        m_pvpHealMultiplier = Required("k_PVPhealMultiplier");
    }
}

float BattleTables::Required(std::string_view name) const {
    if (!m_tables->Gameplay.Has(name)) throw BattleError("the Gameplay table has no " + std::string(name));
    return m_tables->Gameplay.GetFloat(name);
}

const data::Specie& BattleTables::FindSpecie(std::string_view specieName) const {
    const data::Specie* found = nullptr;
    // The scan goes on after a match, because only a full pass can reveal a duplicate name.
    for (const data::Specie& specie : m_tables->Species) {
        if (specie.SpecieName != specieName) continue;
        if (found != nullptr) throw BattleError("two species are named \"" + std::string(specieName) + "\"");
        found = &specie;
    }
    if (found == nullptr) throw BattleError("no species is named \"" + std::string(specieName) + "\"");
    return *found;
}

const data::DadudEriviStats& BattleTables::BonusCoinRow(int coins) const {
    // Plain decimal without padding: 7 coins look up "7", not "07".
    const std::string key = std::to_string(coins);
    if (!m_tables->DadudErivi.Has()) throw BattleError("the game tables have no DadudErivi table");
    const data::DadudEriviStats* row = m_tables->DadudErivi->FindValue(key);
    if (row == nullptr) throw BattleError("the DadudErivi table has no row " + key);
    return *row;
}

// Defender comes first here and in Mana; both share one type, so the compiler would not notice
// swapped arguments.
std::optional<float> BattleTables::Damage(board::ElementType defender, board::ElementType attacker) const {
    return LookupElementMultiplier(m_tables->DamageByType, defender, attacker);
}

std::optional<float> BattleTables::Mana(board::ElementType defender, board::ElementType attacker) const {
    return LookupElementMultiplier(m_tables->DamageManaByType, defender, attacker);
}

} // namespace battle
