/*
 * Turns a game-tables document into an immutable set that readers share by pointer. Each load
 * parses the text into a PropsInfo through one process-wide reader, moves the parts into a fresh
 * GameTables, derives the element-keyed tables, builds the species catalogue and finally swaps the
 * set in. Two locks are involved: the load buffers' mutex covers the parse, and each holder's own
 * mutex covers its published pointer, version and flag. Since building happens between the two,
 * readers wait for no more than a pointer swap.
 */
#include "data/PropsData.h"

#include "data/PropsInfo.h"
#include "json/Echo.h"

#include <array>
#include <charconv>
#include <utility>

namespace data {
namespace {

using board::ElementType;

// Values the client sets itself after every load, whatever the server sent: nine
// presentation timings and two sizes tuned for this client's battle layout.
constexpr std::array<std::pair<std::string_view, float>, 11> k_fixedGameplay = {{
    {"k_orbsGlowTimeOnMatch", 0.6f},
    {"k_swapSpeed", 0.15f},
    {"k_waitAfterSwap", 0.0f},
    {"k_waitAfterFell", 0.0f},
    {"k_orbBounceTime", 0.15f},
    {"k_projectileScale", 0.4f},
    {"k_TimeBetweenAttacks", 0.05f},
    {"k_attackDuration", 0.5f},
    {"k_delayBeforeEnemiesChargeAttack", 0.2f},
    {"k_alienContainerGame", 0.3f},
    {"k_showRoundsTextDuration", 2.0f},
}};

// Helpers hand a refusal up unchanged once it has passed through here, so the prefix appears once
// in the final message. Wrapping a returned result a second time would double it.
json::Result Refuse(const std::string& message) { return json::Result::Error("game tables refused: " + message); }

json::Result Missing(std::string_view table) { return Refuse("the document has no " + std::string(table) + " table"); }

// Builds one damage table: for every defender colour, its attackers' multipliers
// taken from `values` by value name.
json::Result BuildDamageTable(const json::OrderedMap<std::string, json::OrderedMap<std::string, std::string>>& damage,
                              const std::optional<json::OrderedMap<std::string, float>>& values,
                              std::string_view valuesName, ElementDamageTable& out) {
    // Filled locally and moved to `out` at the very end, so a refusal halfway leaves `out`
    // untouched.
    ElementDamageTable table;
    for (const auto& [defenderColor, attackers] : damage) {
        json::OrderedMap<ElementType, float> row;
        for (const auto& [attackerColor, valueName] : attackers) {
            // An absent values table behaves like an empty one: the first attacker that names a
            // value is refused, while a Damage table without attackers still passes.
            const float* value = values ? values->FindValue(valueName) : nullptr;
            if (value == nullptr)
                return Refuse("Damage[" + json::EchoBare(defenderColor, "a key") + "][" +
                              json::EchoBare(attackerColor, "a key") + "] names " + json::Echo(valueName, "a value") +
                              ", which " + std::string(valuesName) + " lacks");
            // Colours are compared after conversion, so "red" and "r" under one defender collide
            // on Fire. An unknown colour becomes Count: one such attacker gets a row entry under
            // Count, a second one is refused as a duplicate.
            if (!row.insert(PropsData::GetElementTypeByColor(attackerColor), *value).second)
                return Refuse("Damage[" + json::EchoBare(defenderColor, "a key") +
                              "] has two attackers of the element of " + json::Echo(attackerColor, "a key"));
        }
        if (!table.insert(PropsData::GetElementTypeByColor(defenderColor), std::move(row)).second)
            return Refuse("Damage has two defenders of the element of " + json::Echo(defenderColor, "a key"));
    }
    out = std::move(table);
    return json::Result::Ok();
}

// Rekeys a table from JSON text keys to elements, consuming `source`. An element's name and its
// number are the same key here, so a document that uses both for one element is refused rather
// than letting one entry win silently.
template <typename T>
json::Result KeyByElement(json::OrderedMap<std::string, T>&& source, std::string_view tableName,
                          json::OrderedMap<ElementType, T>& out) {
    json::OrderedMap<ElementType, T> keyed;
    for (auto& [key, value] : source) {
        const auto element = PropsData::ParseElementKey(key);
        if (!element)
            return Refuse(std::string(tableName) + ": " + json::Echo(key, "a key") +
                          " is not an element name or number");
        if (!keyed.insert(*element, std::move(value)).second)
            return Refuse(std::string(tableName) + " has two keys for the element of " + json::Echo(key, "a key"));
    }
    out = std::move(keyed);
    return json::Result::Ok();
}

// The reader every load goes through, with the lock that gives it to one load at a time.
struct LoadBuffers {
    std::mutex mutex;
    // Used only with `mutex` held; the parser's memory lives in it between loads when it is kept.
    json::TextReader reader;
    bool keep = false;
    // Loads still to come that keep the parser's buffers for the one after them.
    int keepForNext = 0;
};

// A function-local static, created on first use and shared by every PropsData holder, which is why
// the keep and release settings are static members too.
LoadBuffers& SharedLoadBuffers() {
    static LoadBuffers buffers;
    return buffers;
}

// Parses a document through the shared reader, one load at a time.
template <class ReadDocument>
json::Result ReadShared(ReadDocument readDocument) {
    LoadBuffers& buffers = SharedLoadBuffers();
    std::lock_guard loading(buffers.mutex);
    // Kept for the next load, the parser's buffers cost nothing at that load's peak, which
    // holds them anyway; the scratch storage would, as it is given back during a load.
    const bool keepParser = buffers.keep || buffers.keepForNext > 0;
    // Counted down before parsing, so a refused document uses up its turn as well. With
    // keepForNext at 1, the first load sees keepParser true and leaves 0 behind; the second sees
    // false and releases the parser.
    if (buffers.keepForNext > 0) --buffers.keepForNext;
    // Follows `keep` alone: the one-more-load setting does not hold on to scratch storage.
    const json::ScratchTrimScope trimming(!buffers.keep);
    const json::Result result = readDocument(buffers.reader);
    // Memory is given back before the result is examined, so a failed parse releases it just as a
    // successful one does.
    if (!keepParser) buffers.reader.Release();
    if (!buffers.keep) json::ReleaseScratch();
    if (!result) return Refuse(result.Message());
    return json::Result::Ok();
}

// Everything of a load after the parse, into a set nobody else sees yet.
json::Result BuildTables(PropsInfo& info, GameTables& tables) {
    // These six are dereferenced below without further checks, so the tests must stay ahead of the
    // first use. The other tables may be absent and are passed on as they are.
    if (!info.Aliens) return Missing("Aliens");
    if (!info.Damage) return Missing("Damage");
    if (!info.Titans) return Missing("Titans");
    if (!info.EggContainers) return Missing("EggContainers");
    if (!info.Eggs) return Missing("Eggs");
    if (!info.Gameplay) return Missing("Gameplay");

    tables.Species.reserve(info.Aliens->size());
    for (auto& [key, alien] : *info.Aliens) {
        // Refusing here leaves `info` partly moved from, which is harmless because each load owns
        // its PropsInfo and drops it on failure.
        if (alien.Evolutions.empty()) return Refuse("Aliens[" + std::to_string(key) + "] has no evolution stage");
        tables.Species.emplace_back(key, std::move(alien));
    }
    // Freed early: the species now hold everything the client reads of it.
    info.Aliens.reset();

    tables.UpgradeCosts.Set(std::move(info.UpgradeCosts));
    // Both damage tables look multipliers up by name in the value maps, so they have to be built
    // before those maps are moved into `tables` below.
    if (auto result = BuildDamageTable(*info.Damage, info.DamageValues, "DamageValues", tables.DamageByType); !result)
        return result;
    if (auto result =
            BuildDamageTable(*info.Damage, info.DamageValuesMana, "DamageValuesMana", tables.DamageManaByType);
        !result)
        return result;
    tables.DamageValues.Set(std::move(info.DamageValues));
    tables.DamageValuesMana.Set(std::move(info.DamageValuesMana));

    tables.Titans.reserve(info.Titans->size());
    // Unlike the species, titans lose their document key and are kept by position, in the map's
    // order.
    for (auto& [key, titan] : *info.Titans) tables.Titans.push_back(std::move(titan));

    tables.PlayerLevels.Set(std::move(info.PlayerLevels));
    tables.Purchases.Set(std::move(info.Purchases));
    tables.Defaults.Set(std::move(info.Defaults));
    tables.Levels.Set(std::move(info.Levels));
    tables.Gameplay = std::move(*info.Gameplay);
    tables.Nests.Set(std::move(info.Nests));
    tables.Chests.Set(std::move(info.Chests));
    tables.ShopItems.Set(std::move(info.ShopItems));
    tables.ShopOffers.Set(std::move(info.ShopOffers));
    tables.ShopPricePoints.Set(std::move(info.ShopPricePoints));
    tables.ShopPrices.Set(std::move(info.ShopPrices));
    tables.Static.Set(std::move(info.Static));

    if (auto result = KeyByElement(std::move(*info.EggContainers), "EggContainers", tables.EggContainers); !result)
        return result;
    if (auto result = KeyByElement(std::move(*info.Eggs), "Eggs", tables.Eggs); !result) return result;

    tables.EggsAssets.Set(std::move(info.EggsAssets));
    tables.Worlds.Set(std::move(info.Worlds));
    tables.Pokedex.Set(std::move(info.Pokedex));
    tables.DadudErivi.Set(std::move(info.DadudErivi));
    tables.QuestsIndex.Set(std::move(info.QuestsIndex));
    tables.QuestsDefinitions.Set(std::move(info.QuestsDefinitions));
    tables.QuestsLiveops.Set(std::move(info.QuestsLiveops));
    tables.Leagues.Set(std::move(info.Leagues));
    tables.Popups.Set(std::move(info.Popups));
    tables.RepeatableTutorials.Set(std::move(info.RepeatableTutorials));
    tables.Avatars.Set(std::move(info.Avatars));
    tables.Languages.Set(std::move(info.Languages));
    tables.Missions.Set(std::move(info.Missions));
    tables.LoadingTips.Set(std::move(info.LoadingTips));
    tables.CurrencyMaterials.Set(std::move(info.CurrencyMaterials));

    // Must come after Gameplay has been moved in, or the document's values would overwrite the
    // fixed ones. A name the document lacks refuses the load instead of being added.
    for (const auto& [name, value] : k_fixedGameplay) {
        if (!tables.Gameplay.Has(name)) return Refuse("Gameplay has no " + std::string(name));
        tables.Gameplay.SetFloat(name, value);
    }
    return json::Result::Ok();
}

} // namespace

std::shared_ptr<const GameTables> PropsData::EmptyTables() {
    // The catalogue is built even for an empty set, so a reader before the first load gets a
    // usable one. The result is ignored because without species there can be no duplicate name.
    auto tables = std::make_shared<GameTables>();
    (void)tables->Catalogue.Build(tables);
    return tables;
}

PropsData& PropsData::Instance() {
    static PropsData instance;
    return instance;
}

PropsData::PropsData() : m_tables(EmptyTables()) {}

json::Result PropsData::LoadProps(std::string_view text) {
    std::shared_ptr<const GameTables> previous;
    return LoadProps(text, previous);
    // `previous` holds the replaced set; when nobody else holds it, it is freed here,
    // after the new set is published and outside the lock.
}

// Overload resolution picks this in-place version for a modifiable string variable; literals,
// const strings and temporaries go to the string_view version, which reads without touching its
// input.
json::Result PropsData::LoadProps(std::string& text) {
    std::shared_ptr<const GameTables> previous;
    return LoadProps(text, previous);
}

json::Result PropsData::LoadProps(std::string& text, std::shared_ptr<const GameTables>& previous) {
    PropsInfo info;
    if (auto read = ReadShared([&](json::TextReader& reader) { return reader.ReadInPlace(text, info); }); !read)
        return read;
    return Publish(info, previous);
}

json::Result PropsData::LoadProps(json::PaddedText& text) {
    PropsInfo info;
    if (auto read = ReadShared([&](json::TextReader& reader) { return reader.ReadInPlace(text, info); }); !read)
        return read;
    std::shared_ptr<const GameTables> previous;
    return Publish(info, previous);
}

json::Result PropsData::LoadProps(std::string_view text, std::shared_ptr<const GameTables>& previous) {
    PropsInfo info;
    if (auto read = ReadShared([&](json::TextReader& reader) { return reader.Read(text, info); }); !read) return read;
    return Publish(info, previous);
}

// Shared tail of all the loads. Every step that can refuse comes before the lock, so a refusal
// returns with the members and `previous` unchanged.
json::Result PropsData::Publish(PropsInfo& info, std::shared_ptr<const GameTables>& previous) {
    auto tables = std::make_shared<GameTables>();
    if (auto result = BuildTables(info, *tables); !result) return result;
    // Runs after BuildTables because the catalogue is made from the species already stored in the
    // set.
    if (auto duplicate = tables->Catalogue.Build(tables))
        return Refuse("two species are named " + json::Echo(*duplicate, "a name"));

    // From here the set is reachable only as const, so threads can read it without locking.
    std::shared_ptr<const GameTables> published = std::move(tables);
    {
        std::lock_guard lock(m_mutex);
        // After the swap `published` holds the old set. It is handed to `previous` once the lock
        // is released, so freeing a large set never happens while readers wait.
        std::swap(m_tables, published);
        m_propsInitialized = true;
        // Replaces whatever SetVersion stored earlier; a document without a version clears it.
        m_version = std::move(info.Version);
    }
    previous = std::move(published);
    return json::Result::Ok();
}

// Returns an owning pointer copied under the lock. Callers should keep it for as long as they use
// references into the set, since a later load may drop the holder's own share.
std::shared_ptr<const GameTables> PropsData::Tables() const {
    std::lock_guard lock(m_mutex);
    return m_tables;
}

bool PropsData::propsInitialized() const {
    std::lock_guard lock(m_mutex);
    return m_propsInitialized;
}

std::optional<std::string> PropsData::Version() const {
    std::lock_guard lock(m_mutex);
    return m_version;
}

void PropsData::SetVersion(std::string version) {
    std::lock_guard lock(m_mutex);
    m_version = std::move(version);
}

void PropsData::KeepLoadBuffers(bool keep) {
    LoadBuffers& buffers = SharedLoadBuffers();
    std::lock_guard loading(buffers.mutex);
    // Takes effect from the next load. Turning it off frees nothing by itself; that load or
    // ReleaseLoadBuffers does.
    buffers.keep = keep;
}

void PropsData::KeepLoadBuffersForOneMoreLoad() {
    LoadBuffers& buffers = SharedLoadBuffers();
    std::lock_guard loading(buffers.mutex);
    // Assigned, not added: calling this twice before a load still covers just one load.
    buffers.keepForNext = 1;
}

void PropsData::ReleaseLoadBuffers() {
    LoadBuffers& buffers = SharedLoadBuffers();
    // Waits for a parse in progress, so the reader is never released while in use.
    std::lock_guard loading(buffers.mutex);
    buffers.reader.Release();
    json::ReleaseScratch();
}

void PropsData::Reset() {
    // Built before taking the lock, to keep the locked part short.
    auto empty = EmptyTables();
    std::lock_guard lock(m_mutex);
    m_tables = std::move(empty);
    m_version.reset();
    m_propsInitialized = false;
}

ElementType PropsData::GetElementTypeByColor(std::string_view color) {
    if (color == "red" || color == "r") return ElementType::Fire;
    if (color == "blue" || color == "b") return ElementType::Water;
    if (color == "green" || color == "g") return ElementType::Plant;
    if (color == "yellow" || color == "y") return ElementType::Light;
    if (color == "purple" || color == "p") return ElementType::Shadow;
    return ElementType::Count;
}

// These names double as the JSON keys that ParseElementKey accepts, so changing one would make
// documents keyed by the old name fail to load.
std::string PropsData::ElementName(ElementType element) {
    switch (element) {
    case ElementType::Fire: return "Fire";
    case ElementType::Water: return "Water";
    case ElementType::Plant: return "Plant";
    case ElementType::Light: return "Light";
    case ElementType::Shadow: return "Shadow";
    case ElementType::Count: break;
    }
    return "Count";
}

std::optional<ElementType> PropsData::ParseElementKey(std::string_view key) {
    // Names are tried first, and the loop stops before Count, so the text "Count" is not a valid
    // key.
    for (int i = 0; i < static_cast<int>(ElementType::Count); ++i) {
        const auto element = static_cast<ElementType>(i);
        if (key == ElementName(element)) return element;
    }
    int number = -1;
    // Requiring `end` to reach the end of the key rejects trailing text: "3x" parses as 3 but
    // stops early. A leading zero passes, so "03" means the same element as "3".
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    // Only the numbers of real elements: a key out of range would later index past the
    // element tables.
    if (error == std::errc{} && end == key.data() + key.size() && !key.empty() && number >= 0 &&
        number < static_cast<int>(ElementType::Count))
        return static_cast<ElementType>(number);
    return std::nullopt;
}

} // namespace data
