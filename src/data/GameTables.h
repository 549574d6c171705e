#pragma once

#include "board/rules/ElementType.h"
#include "data/GameParameters.h"
#include "data/GameTableRecords.h"
#include "data/LevelRecords.h"
#include "data/LootRecords.h"
#include "data/Mission.h"
#include "data/Specie.h"
#include "data/SpeciesManager.h"
#include "data/TablesError.h"
#include "json/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace data {

// A table the document may lack. Reading an absent table is an error (TablesError
// naming it), so a reader that needs it fails at its first read instead of seeing an
// empty table.
template <typename T>
class Table {
public:
    explicit Table(const char* name) : m_name(name) {}

    bool Has() const { return m_value.has_value(); }
    const T& Get() const {
        if (!m_value) throw TablesError(std::string("game table ") + m_name + " is missing");
        return *m_value;
    }
    const T& operator*() const { return Get(); }
    const T* operator->() const { return &Get(); }
    const char* Name() const { return m_name; }

    void Set(std::optional<T> value) { m_value = std::move(value); }

private:
    const char* m_name;
    std::optional<T> m_value;
};

// Attack multipliers: defender element to (attacker element to multiplier).
using ElementDamageTable = json::OrderedMap<board::ElementType, json::OrderedMap<board::ElementType, float>>;

// One loaded set of game tables. Built aside by PropsData::LoadProps and published
// whole, then shared read-only (std::shared_ptr<const GameTables>): whoever holds the
// set, or anything taken from it, keeps it alive after a reload.
struct GameTables {
    std::vector<Specie> Species; // one per `Aliens` row, in document order
    SpeciesManager Catalogue; // the same species by name
    Table<json::OrderedMap<int, UpgradeInfo>> UpgradeCosts{"UpgradeCosts"};
    Table<json::OrderedMap<std::string, std::vector<std::string>>> Defaults{"Defaults"};
    Table<json::OrderedMap<std::string, float>> DamageValues{"DamageValues"};
    Table<json::OrderedMap<std::string, float>> DamageValuesMana{"DamageValuesMana"};
    ElementDamageTable DamageByType; // DamageByType[defender][attacker]
    ElementDamageTable DamageManaByType; // same layout, mana values
    Table<json::OrderedMap<int, PlayerLevelInfo>> PlayerLevels{"PlayerLevels"};
    Table<json::OrderedMap<std::string, data::Purchases>> Purchases{"Purchases"};
    Table<json::OrderedMap<std::string, SimpleLevelData>> Levels{"Levels"};
    std::vector<TitanInfo> Titans; // in document order
    Table<json::OrderedMap<int, WorldInfo>> Worlds{"Worlds"};
    Table<json::OrderedMap<std::string, json::OrderedMap<std::string, LootBox>>> Chests{"Chests"};
    Table<json::OrderedMap<std::string, ShopItem>> ShopItems{"ShopItems"};
    Table<json::OrderedMap<std::string, json::OrderedMap<std::string, json::OrderedMap<std::string, ShopOffer>>>>
        ShopOffers{"ShopOffers"};
    Table<std::vector<std::string>> ShopPricePoints{"ShopPricePoints"};
    Table<json::OrderedMap<std::string, std::string>> ShopPrices{"ShopPrices"};
    Table<json::OrderedMap<std::string, std::string>> Static{"Static"};
    GameParameters Gameplay; // with the client's own fixed values applied
    Table<json::OrderedMap<std::string, NestInfo>> Nests{"Nests"};
    json::OrderedMap<board::ElementType, EggContainerInfo> EggContainers;
    json::OrderedMap<board::ElementType, json::OrderedMap<std::string, EggInfo>> Eggs; // element, species
    Table<json::OrderedMap<std::string, EggAsset>> EggsAssets{"EggsAssets"};
    Table<json::OrderedMap<std::string, PokedexInfo>> Pokedex{"Pokedex"};
    Table<json::OrderedMap<std::string, DadudEriviStats>> DadudErivi{"DadudErivi"};
    Table<json::OrderedMap<std::string, json::OrderedMap<int, int>>> QuestsIndex{"QuestsIndex"};
    Table<json::OrderedMap<std::string, SimpleLevelData>> QuestsDefinitions{"QuestsDefinitions"};
    Table<std::vector<LiveOpsInfo>> QuestsLiveops{"QuestsLiveops"};
    Table<json::OrderedMap<std::string, LeaguesInfo>> Leagues{"Leagues"};
    Table<std::vector<ProtopopupItem>> Popups{"Popups"};
    Table<json::OrderedMap<std::string, int>> RepeatableTutorials{"RepeatableTutorials"};
    Table<std::vector<std::string>> Avatars{"Avatars"};
    Table<std::vector<LanguageInfo>> Languages{"Languages"};
    Table<json::OrderedMap<int, Mission>> Missions{"Missions"}; // by mission id
    Table<json::OrderedMap<std::string, std::vector<std::string>>> LoadingTips{"LoadingTips"};
    Table<json::OrderedMap<std::string, std::string>> CurrencyMaterials{"CurrencyMaterials"};

    GameTables() = default;
    GameTables(const GameTables&) = delete;
    GameTables& operator=(const GameTables&) = delete;
};

} // namespace data
