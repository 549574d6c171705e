#pragma once

#include "battle/rules/UltimateType.h"
#include "board/rules/ElementType.h"
#include "data/GameTableRecords.h"
#include "data/SharedTable.h"
#include "json/Json.h"

#include <string>

namespace data {

// One evolution stage of a species, as the battle and the screens read it. A value:
// every read hands out a copy.
struct AlienConfig {
    int Cnt = 0; // the species' number in the game tables
    std::string Name; // the stage's creature name; keys the stage's pictures
    float Scale = 0.0f;
    float Offset = 0.0f;
    float PokedexOffset = 0.0f;
    // By 0-based level; the species' table, shared by every stage and every copy.
    SharedTable<json::OrderedMap<int, StatsInfo>> Stats;
    int LevelEvolve = 0; // 1-based level from which this stage applies
    battle::UltimateType UltimateType = battle::UltimateType::AreaAttack;
    board::ElementType AlienType = board::ElementType::Count;
    std::string Stars; // star rating, a whole number as text
    std::string UltiSpeed;
    int UltiValue = 0;
    int UltiOrbs = 0;
    std::string UltiFx;
    std::string AlienNameId; // text key of the stage's display name

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Cnt", &AlienConfig::Cnt),
            json::Member("Name", &AlienConfig::Name),
            json::Member("Scale", &AlienConfig::Scale),
            json::Member("Offset", &AlienConfig::Offset),
            json::Member("PokedexOffset", &AlienConfig::PokedexOffset),
            json::Member("Stats", &AlienConfig::Stats),
            json::Member("LevelEvolve", &AlienConfig::LevelEvolve),
            json::Member("UltimateType", &AlienConfig::UltimateType),
            json::Member("AlienType", &AlienConfig::AlienType),
            json::Member("Stars", &AlienConfig::Stars),
            json::Member("UltiSpeed", &AlienConfig::UltiSpeed),
            json::Member("UltiValue", &AlienConfig::UltiValue),
            json::Member("UltiOrbs", &AlienConfig::UltiOrbs),
            json::Member("UltiFx", &AlienConfig::UltiFx),
            json::Member("AlienNameId", &AlienConfig::AlienNameId),
        };
    }

    bool operator==(const AlienConfig&) const = default;
};

} // namespace data
