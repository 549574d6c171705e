#pragma once

#include "data/LootRecords.h"
#include "data/ProtopopupItem.h"
#include "json/Json.h"

#include <cstdint>
#include <string>
#include <vector>

// The rows of the game tables, as the props service sends them. A member missing
// from the document keeps the default written here.
namespace data {

// One evolution stage of a species row.
struct EvolutionInfo {
    std::string Name; // creature name of the stage
    int Level = 0; // 1-based level from which the stage applies
    float Scale = 0.0f;
    float Offset = 0.0f;
    float PokedexOffset = 0.0f;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Name", &EvolutionInfo::Name),
            json::Member("Level", &EvolutionInfo::Level),
            json::Member("Scale", &EvolutionInfo::Scale),
            json::Member("Offset", &EvolutionInfo::Offset),
            json::Member("PokedexOffset", &EvolutionInfo::PokedexOffset),
        };
    }

    bool operator==(const EvolutionInfo&) const = default;
};

// A creature's stats at one level.
struct StatsInfo {
    int Attack = 0;
    int Energy = 0;
    int Mana = 0;
    int UltimatePower = 0;
    int EnemyMana = 0;
    float Offset = 0.0f;
    float Size = 1.0f;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Attack", &StatsInfo::Attack),       json::Member("Energy", &StatsInfo::Energy),
            json::Member("Mana", &StatsInfo::Mana),           json::Member("UltimatePower", &StatsInfo::UltimatePower),
            json::Member("EnemyMana", &StatsInfo::EnemyMana), json::Member("Offset", &StatsInfo::Offset),
            json::Member("Size", &StatsInfo::Size),
        };
    }

    bool operator==(const StatsInfo&) const = default;
};

// One species with its up to three stages.
struct AlienInfo {
    std::string Color; // orb colour name of the species' element
    std::vector<EvolutionInfo> Evolutions;
    std::string AttackSound;
    std::string CelebrationSound;
    std::string DefeatSound;
    std::string Ulti; // ultimate kind, e.g. "heal_area"
    std::string Stars; // a whole number as text
    std::string UltiSpeed;
    int UltiValue = 0;
    int UltiOrbs = 0;
    std::string UltiFx;
    json::OrderedMap<int, StatsInfo> Stats; // by 0-based level

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Color", &AlienInfo::Color),
            json::Member("Evolutions", &AlienInfo::Evolutions),
            json::Member("AttackSound", &AlienInfo::AttackSound),
            json::Member("CelebrationSound", &AlienInfo::CelebrationSound),
            json::Member("DefeatSound", &AlienInfo::DefeatSound),
            json::Member("Ulti", &AlienInfo::Ulti),
            json::Member("Stars", &AlienInfo::Stars),
            json::Member("UltiSpeed", &AlienInfo::UltiSpeed),
            json::Member("UltiValue", &AlienInfo::UltiValue),
            json::Member("UltiOrbs", &AlienInfo::UltiOrbs),
            json::Member("UltiFx", &AlienInfo::UltiFx),
            json::Member("Stats", &AlienInfo::Stats),
        };
    }

    bool operator==(const AlienInfo&) const = default;
};

// Cost of reaching the level that keys the row: essences of the species' element and food.
struct UpgradeInfo {
    int Level = 0;
    int OrbsNeeded = 0;
    int Gold = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Level", &UpgradeInfo::Level),
            json::Member("OrbsNeeded", &UpgradeInfo::OrbsNeeded),
            json::Member("Gold", &UpgradeInfo::Gold),
        };
    }

    bool operator==(const UpgradeInfo&) const = default;
};

struct PlayerLevelInfo {
    int Level = 0;
    int XP = 0; // experience from which the level starts
    int MaxLifes = 0; // energy cap at the level
    json::OrderedMap<std::string, int> Loot; // level-up reward

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Level", &PlayerLevelInfo::Level),
            json::Member("XP", &PlayerLevelInfo::XP),
            json::Member("MaxLifes", &PlayerLevelInfo::MaxLifes),
            json::Member("Loot", &PlayerLevelInfo::Loot),
        };
    }

    bool operator==(const PlayerLevelInfo&) const = default;
};

// A gem-priced item.
struct Purchases {
    std::string itemType;
    int itemAmount = 0;
    std::string currencyType;
    int currencyAmount = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("itemType", &Purchases::itemType),
            json::Member("itemAmount", &Purchases::itemAmount),
            json::Member("currencyType", &Purchases::currencyType),
            json::Member("currencyAmount", &Purchases::currencyAmount),
        };
    }

    bool operator==(const Purchases&) const = default;
};

struct NestInfo {
    int UserLevelToUnlock = 0; // 1-based player level; 0 for no level lock
    int GemsPrice = 0; // above 0: the nest locks again after each hatch
    int Priority = 0; // higher first when an empty nest is chosen

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("UserLevelToUnlock", &NestInfo::UserLevelToUnlock),
            json::Member("GemsPrice", &NestInfo::GemsPrice),
            json::Member("Priority", &NestInfo::Priority),
        };
    }

    bool operator==(const NestInfo&) const = default;
};

// The egg creator of one element.
struct EggContainerInfo {
    int EssenceForHatching = 0;
    int SpeedUpPrice = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("EssenceForHatching", &EggContainerInfo::EssenceForHatching),
            json::Member("SpeedUpPrice", &EggContainerInfo::SpeedUpPrice),
        };
    }

    bool operator==(const EggContainerInfo&) const = default;
};

// One species' egg.
struct EggInfo {
    json::OrderedMap<std::string, float> Buckets;
    json::OrderedMap<std::string, int> LootForDuplicatedCreature; // granted when the species is already owned
    std::int64_t HatchingTime = 0; // seconds

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Buckets", &EggInfo::Buckets),
            json::Member("LootForDuplicatedCreature", &EggInfo::LootForDuplicatedCreature),
            json::Member("HatchingTime", &EggInfo::HatchingTime),
        };
    }

    bool operator==(const EggInfo&) const = default;
};

struct EggAsset {
    std::string Asset;
    std::string Egg;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Asset", &EggAsset::Asset),
            json::Member("Egg", &EggAsset::Egg),
        };
    }

    bool operator==(const EggAsset&) const = default;
};

// One entry of the creature index.
struct PokedexInfo {
    std::string alien;
    std::string lore;
    std::string element;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("alien", &PokedexInfo::alien),
            json::Member("lore", &PokedexInfo::lore),
            json::Member("element", &PokedexInfo::element),
        };
    }

    bool operator==(const PokedexInfo&) const = default;
};

// Bonus percentages granted by a number of bonus coins.
struct DadudEriviStats {
    float Attack = 0.0f;
    float Energy = 0.0f;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Attack", &DadudEriviStats::Attack),
            json::Member("Energy", &DadudEriviStats::Energy),
        };
    }

    bool operator==(const DadudEriviStats&) const = default;
};

struct LeaguesInfo {
    int Goal = 0;
    json::OrderedMap<int, std::string> Rewards; // by trophies

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Goal", &LeaguesInfo::Goal),
            json::Member("Rewards", &LeaguesInfo::Rewards),
        };
    }

    bool operator==(const LeaguesInfo&) const = default;
};

struct LanguageInfo {
    std::string name; // display name
    std::string locale; // code such as "en"
    int id = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("name", &LanguageInfo::name),
            json::Member("locale", &LanguageInfo::locale),
            json::Member("id", &LanguageInfo::id),
        };
    }

    bool operator==(const LanguageInfo&) const = default;
};

// A sellable pack of the shop.
struct ShopItem {
    int Bonus = 0;
    int Discount = 0;
    std::string CostStore; // store product id
    std::string CostGems;
    std::string CostMetalKeys;
    std::string CostDiamondKeys;
    std::string LootBoxId;
    json::OrderedMap<std::string, LootNumber> Essences;
    json::OrderedMap<std::string, LootNumber> Currencies;
    json::OrderedMap<std::string, LootNumber> Eggs;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Bonus", &ShopItem::Bonus),
            json::Member("Discount", &ShopItem::Discount),
            json::Member("CostStore", &ShopItem::CostStore),
            json::Member("CostGems", &ShopItem::CostGems),
            json::Member("CostMetalKeys", &ShopItem::CostMetalKeys),
            json::Member("CostDiamondKeys", &ShopItem::CostDiamondKeys),
            json::Member("LootBoxId", &ShopItem::LootBoxId),
            json::Member("Essences", &ShopItem::Essences),
            json::Member("Currencies", &ShopItem::Currencies),
            json::Member("Eggs", &ShopItem::Eggs),
        };
    }

    bool operator==(const ShopItem&) const = default;
};

// One slot of the shop layout.
struct ShopOffer {
    std::string Type;
    std::string Item; // pack id

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Type", &ShopOffer::Type),
            json::Member("Item", &ShopOffer::Item),
        };
    }

    bool operator==(const ShopOffer&) const = default;
};

} // namespace data
