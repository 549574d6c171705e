#pragma once

#include "board/rules/OrbesDestroyed.h"
#include "data/AlienData.h"
#include "data/LootRecords.h"
#include "data/PackedEnemyTable.h"
#include "data/PackedMap.h"
#include "data/PackedTextMap.h"
#include "json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Levels, worlds, titans and the outcome of a match. A level's enemies are a map of
// rounds, each a map of creatures; neither key is interpreted: rounds and creatures
// count in the order their entries stand in the JSON object.
//
// Records that travel inside the profile (the current level, the titan and their
// parts) keep null apart from empty for every text, list, map and record member, so
// the profile writes back exactly what the server sent.
namespace data {

class RandomSource;

// Configured loot of one star count: amounts as rules in text ("10+5", "30%", "5").
// Every level of the tables holds six of these, so their maps are packed.
struct StarredLoot {
    PackedTextMap Currencies;
    PackedTextMap Essences; // element name to a whole number

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Currencies", &StarredLoot::Currencies),
            json::Member("Essences", &StarredLoot::Essences),
        };
    }

    bool operator==(const StarredLoot&) const = default;
};

struct StarredLootBaseBonus {
    StarredLoot Base;
    StarredLoot Bonus;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Base", &StarredLootBaseBonus::Base),
            json::Member("Bonus", &StarredLootBaseBonus::Bonus),
        };
    }

    bool operator==(const StarredLootBaseBonus&) const = default;
};

// Kept in a level's packed loot map as its four text maps' packed forms.
template <>
struct PackedValue<StarredLootBaseBonus> {
    static void Append(std::string& bytes, const StarredLootBaseBonus& loot);
    static StarredLootBaseBonus Take(std::string_view bytes, std::size_t& at);
    static void Skip(std::string_view bytes, std::size_t& at);
};

// Resolved loot of one star count.
struct RichStarredLoot {
    json::OrderedMap<std::string, int> Currencies;
    json::OrderedMap<std::string, int> Essences;

    RichStarredLoot() = default;
    // Resolves a configured loot. The currencies draw in a fixed order ("Food",
    // "Gems", "MetalKeys", "DiamondKeys", "Energy", "Xp"), so the same random source
    // state always gives the same loot; any other currency is dropped. "Food" and
    // "Xp" follow ProfileHelpers::ResolveRandom, the others
    // ProfileHelpers::ResolvePercentage. Essences are whole numbers and draw nothing.
    // Throws TablesError for an amount text that is not in its rule's form.
    RichStarredLoot(RandomSource& random, const StarredLoot& configured);

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Currencies", &RichStarredLoot::Currencies),
            json::Member("Essences", &RichStarredLoot::Essences),
        };
    }

    bool operator==(const RichStarredLoot&) const = default;
};

struct RichStarredLootBaseExtra {
    std::optional<RichStarredLoot> Base;
    std::optional<RichStarredLoot> Bonus;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Base", &RichStarredLootBaseExtra::Base),
            json::Member("Bonus", &RichStarredLootBaseExtra::Bonus),
        };
    }

    bool operator==(const RichStarredLootBaseExtra&) const = default;
};

// A configured level of the game tables (world-map levels, quest levels).
struct SimpleLevelData {
    PackedEnemyTable level;
    // Both are read only when the level starts; every level of the tables has them, so
    // they are packed.
    PackedMap<int> Colors; // colour name to its count in the bag
    PackedMap<StarredLootBaseBonus> Loots; // by star count
    // A quest node's reward; its first egg is shown on the node. Most levels have none, so
    // it is kept off the record.
    json::HeapOptional<LootBox> questLoot;
    int power = 0; // recommended squad power
    std::string Board;
    std::string Lifes;
    std::string chest_tier; // a whole number as text
    std::vector<std::string> nodeinfo; // node markers: "loot", "boss"
    std::string lastnode; // a quest's last-node marker

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("level", &SimpleLevelData::level),
            json::Member("Colors", &SimpleLevelData::Colors),
            json::Member("Loots", &SimpleLevelData::Loots),
            json::Member("questLoot", &SimpleLevelData::questLoot),
            json::Member("power", &SimpleLevelData::power),
            json::Member("Board", &SimpleLevelData::Board),
            json::Member("Lifes", &SimpleLevelData::Lifes),
            json::Member("chest_tier", &SimpleLevelData::chest_tier),
            json::Member("nodeinfo", &SimpleLevelData::nodeinfo),
            json::Member("lastnode", &SimpleLevelData::lastnode),
        };
    }

    bool operator==(const SimpleLevelData&) const = default;
};

// The level being played, written by the backend into the profile.
struct RichLevelData {
    EnemyTable level; // empty, not null, for a new record
    std::optional<json::OrderedMap<std::string, std::string>> colors;
    std::optional<std::vector<std::string>> colorBag; // colour names or their first letters, in bag order
    std::optional<json::OrderedMap<std::string, RichStarredLootBaseExtra>> loots;
    std::optional<LootBox> questLoot;
    std::optional<std::string> board;
    std::optional<std::string> lifes; // energy cost, a whole number as text
    std::optional<std::string> number; // the level's key in the level tables
    std::optional<std::string> world; // world number; for a quest node "...-<quest key>"
    std::optional<std::string> node; // node number
    std::optional<std::string> chest_tier;
    int continues = 0; // continues bought in this level

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("level", &RichLevelData::level),
            json::Member("colors", &RichLevelData::colors),
            json::Member("colorBag", &RichLevelData::colorBag),
            json::Member("loots", &RichLevelData::loots),
            json::Member("questLoot", &RichLevelData::questLoot),
            json::Member("board", &RichLevelData::board),
            json::Member("lifes", &RichLevelData::lifes),
            json::Member("number", &RichLevelData::number),
            json::Member("world", &RichLevelData::world),
            json::Member("node", &RichLevelData::node),
            json::Member("chest_tier", &RichLevelData::chest_tier),
            json::Member("continues", &RichLevelData::continues),
        };
    }

    bool operator==(const RichLevelData&) const = default;
};

struct NodeInfo {
    int Level = 0; // the level played on the node: its key in Levels, in decimal

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Level", &NodeInfo::Level),
        };
    }

    bool operator==(const NodeInfo&) const = default;
};

struct WorldInfo {
    json::OrderedMap<int, NodeInfo> Nodes; // node number from 1
    std::string WorldName; // text key

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Nodes", &WorldInfo::Nodes),
            json::Member("WorldName", &WorldInfo::WorldName),
        };
    }

    bool operator==(const WorldInfo&) const = default;
};

// A titan definition of the game tables.
struct TitanInfo {
    std::string Alien;
    float MinsToCome = 0.0f; // minutes from announcement to arrival
    float MinsToEnd = 0.0f; // minutes from arrival to end
    int TitanLives = 0;
    int Energy = 0;
    int Attack = 0;
    float Size = 0.0f;
    int Level = 0;
    LootBox Loot;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Alien", &TitanInfo::Alien),         json::Member("MinsToCome", &TitanInfo::MinsToCome),
            json::Member("MinsToEnd", &TitanInfo::MinsToEnd), json::Member("TitanLives", &TitanInfo::TitanLives),
            json::Member("Energy", &TitanInfo::Energy),       json::Member("Attack", &TitanInfo::Attack),
            json::Member("Size", &TitanInfo::Size),           json::Member("Level", &TitanInfo::Level),
            json::Member("Loot", &TitanInfo::Loot),
        };
    }

    bool operator==(const TitanInfo&) const = default;
};

// The profile's titan, written by the backend.
struct Titan {
    std::optional<std::string> Alien; // species name
    int TitanLives = 0; // titan energy one fight costs
    int Energy = 0; // full life
    int Level = 0; // 0-based creature level
    int CurrentEnergy = 0; // life left
    int Attack = 0;
    int EnemyMana = 0;
    int UltimatePower = 0;
    float Size = 0.0f;
    std::optional<LootBox> Loot;
    std::int64_t tsActive = 0; // Unix seconds when it becomes fightable
    std::int64_t tsComing = 0; // when it was announced
    std::int64_t tsEnd = 0; // when it leaves

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Alien", &Titan::Alien),
            json::Member("TitanLives", &Titan::TitanLives),
            json::Member("Energy", &Titan::Energy),
            json::Member("Level", &Titan::Level),
            json::Member("CurrentEnergy", &Titan::CurrentEnergy),
            json::Member("Attack", &Titan::Attack),
            json::Member("EnemyMana", &Titan::EnemyMana),
            json::Member("UltimatePower", &Titan::UltimatePower),
            json::Member("Size", &Titan::Size),
            json::Member("Loot", &Titan::Loot),
            json::Member("tsActive", &Titan::tsActive),
            json::Member("tsComing", &Titan::tsComing),
            json::Member("tsEnd", &Titan::tsEnd),
        };
    }

    bool operator==(const Titan&) const = default;
};

enum class MatchType : std::int32_t {
    PVE = 0,
    TITAN = 1,
    PVP = 2,
    QUEST = 3,
};

// The outcome of a battle, sent to the backend by the end-of-match commands.
struct MatchResult {
    int StarsWon = 0; // 0 to 3
    json::OrderedMap<std::string, int> KilledAliens; // creature name to count
    MatchType TypeOfMatch = MatchType::PVE;
    bool WonMatch = false;
    std::optional<RichLevelData> CurrentLevel;
    std::optional<board::OrbesDestroyed> MatchOrbesDestroyed;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("StarsWon", &MatchResult::StarsWon),
            json::Member("KilledAliens", &MatchResult::KilledAliens),
            json::Member("TypeOfMatch", &MatchResult::TypeOfMatch),
            json::Member("WonMatch", &MatchResult::WonMatch),
            json::Member("CurrentLevel", &MatchResult::CurrentLevel),
            json::Member("MatchOrbesDestroyed", &MatchResult::MatchOrbesDestroyed),
        };
    }

    bool operator==(const MatchResult&) const = default;
};

} // namespace data

KARVO_JSON_ENUM(data::MatchType, PVE, TITAN, PVP, QUEST);
