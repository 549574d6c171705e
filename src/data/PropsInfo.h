/*
 * Turns one JSON document into typed containers in a single read. JsonMembers pairs each top-level
 * key with a field, and the field's type decides how that part is parsed: an object becomes an
 * insertion-ordered map, an array a vector, and Gameplay and Version a single value. Nested maps
 * follow nested objects, one key per level. Since every field is optional, a table that was sent
 * empty can be told apart from one that was not sent, so test a field before dereferencing it.
 */
#pragma once

#include "data/GameParameters.h"
#include "data/GameTableRecords.h"
#include "data/LevelRecords.h"
#include "data/LootRecords.h"
#include "data/Mission.h"
#include "json/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace data {

// The game-tables document as the props service sends it: one member per top-level
// key, each absent when the document lacks it. Only the load reads this record; the
// game reads the published GameTables.
struct PropsInfo {
    // The Specie constructor takes such a row by rvalue and moves its sounds and stats out, so a
    // row is spent once a species is built from it. The map key ends up as Cnt in every stage, and
    // a row with no Evolutions makes that constructor throw.
    std::optional<json::OrderedMap<int, AlienInfo>> Aliens; // keyed by species number
    // Mind the base when combining this with evolution thresholds, which are 1-based: level 15
    // here is the level that reaches a LevelEvolve of 16.
    std::optional<json::OrderedMap<int, UpgradeInfo>> UpgradeCosts; // by 0-based target level
    std::optional<json::OrderedMap<std::string, std::vector<std::string>>> Defaults;
    // Defender colour to (attacker colour to damage value name).
    std::optional<json::OrderedMap<std::string, json::OrderedMap<std::string, std::string>>> Damage;
    // Damage holds names instead of numbers, so one value can serve several colour pairs and be
    // tuned in one place.
    std::optional<json::OrderedMap<std::string, float>> DamageValues;
    std::optional<json::OrderedMap<std::string, float>> DamageValuesMana;
    std::optional<json::OrderedMap<int, PlayerLevelInfo>> PlayerLevels;
    std::optional<json::OrderedMap<std::string, data::Purchases>> Purchases;
    // Rows have the same record type as QuestsDefinitions, so a change to SimpleLevelData alters
    // how both tables are read.
    std::optional<json::OrderedMap<std::string, SimpleLevelData>> Levels;
    std::optional<json::OrderedMap<int, TitanInfo>> Titans;
    std::optional<json::OrderedMap<int, WorldInfo>> Worlds;
    // Two text keys lead to a box; the outer one alone gives a whole group.
    std::optional<json::OrderedMap<std::string, json::OrderedMap<std::string, LootBox>>> Chests;
    std::optional<json::OrderedMap<std::string, ShopItem>> ShopItems;
    // Tab to row to slot.
    std::optional<
        json::OrderedMap<std::string, json::OrderedMap<std::string, json::OrderedMap<std::string, ShopOffer>>>>
        ShopOffers;
    std::optional<std::vector<std::string>> ShopPricePoints;
    std::optional<json::OrderedMap<std::string, std::string>> ShopPrices;
    std::optional<json::OrderedMap<std::string, std::string>> Static;
    // A record of its own instead of a map. Rules ask it for values by parameter name, as
    // RewardedAds::Create does with k_RewardedAdsReloadPeriod.
    std::optional<GameParameters> Gameplay;
    std::optional<json::OrderedMap<std::string, NestInfo>> Nests;
    // The key stays text because it may be a name; an int key, as in Titans, would accept numbers
    // only.
    std::optional<json::OrderedMap<std::string, EggContainerInfo>> EggContainers; // element name or number
    std::optional<json::OrderedMap<std::string, json::OrderedMap<std::string, EggInfo>>> Eggs; // element, species
    std::optional<json::OrderedMap<std::string, EggAsset>> EggsAssets;
    std::optional<json::OrderedMap<std::string, PokedexInfo>> Pokedex;
    std::optional<json::OrderedMap<std::string, DadudEriviStats>> DadudErivi; // bonus-coin count as text
    // The inner keys are text in JSON and become integers here: "3": 12 reads as node 3, level 12.
    std::optional<json::OrderedMap<std::string, json::OrderedMap<int, int>>> QuestsIndex; // node to level
    std::optional<json::OrderedMap<std::string, SimpleLevelData>> QuestsDefinitions;
    std::optional<std::vector<LiveOpsInfo>> QuestsLiveops;
    std::optional<json::OrderedMap<std::string, LeaguesInfo>> Leagues;
    // Array position is not the display order; each item carries its own `order` for that.
    std::optional<std::vector<ProtopopupItem>> Popups;
    std::optional<json::OrderedMap<std::string, int>> RepeatableTutorials;
    std::optional<std::vector<std::string>> Avatars;
    std::optional<std::vector<LanguageInfo>> Languages;
    std::optional<json::OrderedMap<int, Mission>> Missions; // by mission id
    std::optional<json::OrderedMap<std::string, std::vector<std::string>>> LoadingTips;
    std::optional<json::OrderedMap<std::string, std::string>> CurrencyMaterials;
    std::optional<std::string> Version;
    // A field takes part in reading only if it is listed here, so a new table needs both a
    // declaration and an entry. The quoted text is the key in the document: renaming a field is
    // harmless while that text stays, but changing the text leaves the field absent for documents
    // with the old key.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Aliens", &PropsInfo::Aliens),
            json::Member("UpgradeCosts", &PropsInfo::UpgradeCosts),
            json::Member("Defaults", &PropsInfo::Defaults),
            json::Member("Damage", &PropsInfo::Damage),
            json::Member("DamageValues", &PropsInfo::DamageValues),
            json::Member("DamageValuesMana", &PropsInfo::DamageValuesMana),
            json::Member("PlayerLevels", &PropsInfo::PlayerLevels),
            json::Member("Purchases", &PropsInfo::Purchases),
            json::Member("Levels", &PropsInfo::Levels),
            json::Member("Titans", &PropsInfo::Titans),
            json::Member("Worlds", &PropsInfo::Worlds),
            json::Member("Chests", &PropsInfo::Chests),
            json::Member("ShopItems", &PropsInfo::ShopItems),
            json::Member("ShopOffers", &PropsInfo::ShopOffers),
            json::Member("ShopPricePoints", &PropsInfo::ShopPricePoints),
            json::Member("ShopPrices", &PropsInfo::ShopPrices),
            json::Member("Static", &PropsInfo::Static),
            json::Member("Gameplay", &PropsInfo::Gameplay),
            json::Member("Nests", &PropsInfo::Nests),
            json::Member("EggContainers", &PropsInfo::EggContainers),
            json::Member("Eggs", &PropsInfo::Eggs),
            json::Member("EggsAssets", &PropsInfo::EggsAssets),
            json::Member("Pokedex", &PropsInfo::Pokedex),
            json::Member("DadudErivi", &PropsInfo::DadudErivi),
            json::Member("QuestsIndex", &PropsInfo::QuestsIndex),
            json::Member("QuestsDefinitions", &PropsInfo::QuestsDefinitions),
            json::Member("QuestsLiveops", &PropsInfo::QuestsLiveops),
            json::Member("Leagues", &PropsInfo::Leagues),
            json::Member("Popups", &PropsInfo::Popups),
            json::Member("RepeatableTutorials", &PropsInfo::RepeatableTutorials),
            json::Member("Avatars", &PropsInfo::Avatars),
            json::Member("Languages", &PropsInfo::Languages),
            json::Member("Missions", &PropsInfo::Missions),
            json::Member("LoadingTips", &PropsInfo::LoadingTips),
            json::Member("CurrencyMaterials", &PropsInfo::CurrencyMaterials),
            json::Member("Version", &PropsInfo::Version),
        };
    }
};

} // namespace data
