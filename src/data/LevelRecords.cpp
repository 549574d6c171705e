/*
 * Converts star loot to and from packed bytes, and resolves its amount texts into numbers. Append,
 * Take and Skip share one layout of four texts, so a change to one must be made in all three.
 * Resolving handles the currencies first, then the essences, on the same random source.
 */
#include "data/LevelRecords.h"

#include "data/PackedBytes.h"
#include "data/ProfileHelpers.h"
#include "data/RandomSource.h"
#include "data/TablesError.h"
#include "json/Echo.h"

#include <array>
#include <string>

namespace data {
namespace {

// An essence amount is a plain whole number, which the percentage rule answers as it
// is, without a draw.
int EssenceAmount(std::string_view text, std::string_view element, RandomSource& random) {
    // Refused before the call below, since a text such as "30%" would be resolved as a chance
    // there instead of being reported as a bad table.
    if (text.find('%') != std::string_view::npos)
        throw TablesError("star loot essence " + json::EchoBare(element, "a key") + ": " + json::Echo(text, "a text") +
                          " is not a whole number");
    return ProfileHelpers::ResolvePercentage(text, random);
}

enum class Rule { Range, Chance };

// The order in which currencies draw; it is what keeps the client's loot equal to
// the server's for the same random state.
constexpr std::array<std::pair<std::string_view, Rule>, 6> k_currencyOrder = {{
    {"Food", Rule::Range},
    {"Gems", Rule::Chance},
    {"MetalKeys", Rule::Chance},
    {"DiamondKeys", Rule::Chance},
    {"Energy", Rule::Chance},
    {"Xp", Rule::Range},
}};

} // namespace

void PackedValue<StarredLootBaseBonus>::Append(std::string& bytes, const StarredLootBaseBonus& loot) {
    // Only its position tells which map a text belongs to, so an empty map is written too.
    for (const PackedTextMap* map : {&loot.Base.Currencies, &loot.Base.Essences, &loot.Bonus.Currencies, &loot.Bonus.Essences}) {
        packed::AppendText(bytes, map->Bytes());
    }
}

StarredLootBaseBonus PackedValue<StarredLootBaseBonus>::Take(std::string_view bytes, std::size_t& at) {
    StarredLootBaseBonus loot;
    for (PackedTextMap* map : {&loot.Base.Currencies, &loot.Base.Essences, &loot.Bonus.Currencies, &loot.Bonus.Essences}) {
        *map = PackedTextMap::FromBytes(packed::TakeText(bytes, at));
    }
    return loot;
}

void PackedValue<StarredLootBaseBonus>::Skip(std::string_view bytes, std::size_t& at) {
    // Four texts, as Append writes them; the results are dropped and only the offset matters,
    // leaving it at the next value.
    for (int map = 0; map < 4; ++map) packed::TakeText(bytes, at);
}

RichStarredLoot::RichStarredLoot(RandomSource& random, const StarredLoot& configured) {
    // Walks the fixed order, not the configured one, so reordering the entries in the JSON leaves
    // the draws unchanged.
    for (const auto& [name, rule] : k_currencyOrder) {
        const std::optional<std::string_view> text = configured.Currencies.Find(name);
        // An absent currency gets no entry and uses no draw, so the next one present draws from
        // the unchanged random state.
        if (!text) continue;
        const int amount = rule == Rule::Range ? ProfileHelpers::ResolveRandom(*text, random)
                                               : ProfileHelpers::ResolvePercentage(*text, random);
        Currencies.insert_or_assign(std::string(name), amount);
    }
    for (const auto& [element, text] : configured.Essences)
        Essences.insert_or_assign(std::string(element), EssenceAmount(text, element, random));
}

} // namespace data
