#pragma once

#include "battle/rules/GroupType.h"
#include "battle/rules/UltimateType.h"
#include "board/rules/ElementType.h"
#include "json/Json.h"

#include <cstdint>
#include <string>

namespace data {
struct AlienConfig;
struct StatsInfo;
} // namespace data

namespace battle {

class BattleTables;

// A creature's battle numbers. Copies travel in snapshots, member for member in this order.
struct GameAlienModel {
    std::string Name;       // the evolution stage in use
    std::string SpecieName; // the first stage's name
    bool Alive = false;
    bool UltimateAvailable = false;
    std::int32_t Level = 0; // 0-based
    std::int32_t Attack = 0;
    std::int32_t TotalEnergy = 0;
    std::int32_t CurrentEnergy = 0; // may go below 0
    float CurrentMagic = 0.0f;
    float Mana = 0.0f;
    std::int32_t UltimatePower = 0;
    std::int32_t PVECooldown = 0;
    std::int32_t PVECurrentCooldown = 0;
    float Cabronity = 0.0f;
    board::ElementType AlienType = board::ElementType::Fire;
    battle::UltimateType UltimateType = UltimateType::AreaAttack;
    battle::GroupType GroupType = GroupType::Ally;
    float Offset = 0.0f; // presentation only
    float Size = 0.0f;   // presentation only
    std::int32_t Stars = 0;
    std::string UltiFx;

    // A creature built from the game data: its stage, its stats at its level (already
    // overridden by the entry's own), the enemy cooldown and strength, its side and bonus
    // coins. `isPve` is true only for the enemies of a PvE battle, which use EnemyMana.
    // Throws BattleError when the coin count has no bonus row.
    static GameAlienModel FromGameData(const data::AlienConfig& alienConfig, std::int32_t level,
                                       const std::string& specieName, const data::StatsInfo& statsInfo,
                                       std::int32_t every, float cabronity, battle::GroupType groupType,
                                       std::int32_t dadudErivi, bool isPve, const BattleTables& tables);

    void SetLifeForTutorial(std::int32_t life) { TotalEnergy = CurrentEnergy = life; }

    bool operator==(const GameAlienModel&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Name", &GameAlienModel::Name),
            json::Member("SpecieName", &GameAlienModel::SpecieName),
            json::Member("Alive", &GameAlienModel::Alive),
            json::Member("UltimateAvailable", &GameAlienModel::UltimateAvailable),
            json::Member("Level", &GameAlienModel::Level),
            json::Member("Attack", &GameAlienModel::Attack),
            json::Member("TotalEnergy", &GameAlienModel::TotalEnergy),
            json::Member("CurrentEnergy", &GameAlienModel::CurrentEnergy),
            json::Member("CurrentMagic", &GameAlienModel::CurrentMagic),
            json::Member("Mana", &GameAlienModel::Mana),
            json::Member("UltimatePower", &GameAlienModel::UltimatePower),
            json::Member("PVECooldown", &GameAlienModel::PVECooldown),
            json::Member("PVECurrentCooldown", &GameAlienModel::PVECurrentCooldown),
            json::Member("Cabronity", &GameAlienModel::Cabronity),
            json::Member("AlienType", &GameAlienModel::AlienType),
            json::Member("UltimateType", &GameAlienModel::UltimateType),
            json::Member("GroupType", &GameAlienModel::GroupType),
            json::Member("Offset", &GameAlienModel::Offset),
            json::Member("Size", &GameAlienModel::Size),
            json::Member("Stars", &GameAlienModel::Stars),
            json::Member("UltiFx", &GameAlienModel::UltiFx),
        };
    }
};

} // namespace battle
