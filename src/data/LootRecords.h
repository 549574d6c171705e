#pragma once

#include "json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Rewards and live-op quests: what a reply grants, the reward boxes of the game
// tables and the quest definitions. Plain records; their JSON keys are the member
// names. A reward box also travels inside the profile (the titan's and the current
// level's), so its members keep null apart from empty.
namespace data {

// An amount rule as text: a whole number, or "base+random" (e.g. "30+20").
struct LootNumber {
    std::optional<std::string> Number;
    std::optional<std::string> Weight;
    std::optional<std::string> Percentage;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Number", &LootNumber::Number),
            json::Member("Weight", &LootNumber::Weight),
            json::Member("Percentage", &LootNumber::Percentage),
        };
    }

    bool operator==(const LootNumber&) const = default;
};

// How a box spreads its essences over colours.
struct RandomEssencesDistribution {
    int Mixed = 0;
    int MinColors = 0;
    int MaxColors = 0;
    std::optional<json::OrderedMap<std::string, std::string>> Weights;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Mixed", &RandomEssencesDistribution::Mixed),
            json::Member("MinColors", &RandomEssencesDistribution::MinColors),
            json::Member("MaxColors", &RandomEssencesDistribution::MaxColors),
            json::Member("Weights", &RandomEssencesDistribution::Weights),
        };
    }

    bool operator==(const RandomEssencesDistribution&) const = default;
};

// A reward box: chest rows, a titan's or a quest node's reward, a popup's gift.
struct LootBox {
    std::optional<data::RandomEssencesDistribution> RandomEssencesDistribution;
    std::optional<json::OrderedMap<std::string, LootNumber>> Essences;
    std::optional<json::OrderedMap<std::string, LootNumber>> Currencies;
    std::optional<json::OrderedMap<std::string, LootNumber>> Eggs; // egg key to count; the first key is the reward egg
    int ChestTier = 0;
    int Bonus = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("RandomEssencesDistribution", &LootBox::RandomEssencesDistribution),
            json::Member("Essences", &LootBox::Essences),
            json::Member("Currencies", &LootBox::Currencies),
            json::Member("Eggs", &LootBox::Eggs),
            json::Member("ChestTier", &LootBox::ChestTier),
            json::Member("Bonus", &LootBox::Bonus),
        };
    }

    bool operator==(const LootBox&) const = default;
};

enum class EggRarity : std::int32_t {
    Rare = 0,
    Epic = 1,
    Legendary = 2,
    Count = 3,
};

// One egg inside a reward.
struct EnrichedEgg {
    std::string EggIcon;
    std::string EggEgg; // egg artwork (sprite) name
    std::string Alien; // species in the egg
    int Stars = 0;
    EggRarity Rarity = EggRarity::Rare;
    bool Duplicated = false; // the species was already owned when the egg was opened

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("EggIcon", &EnrichedEgg::EggIcon), json::Member("EggEgg", &EnrichedEgg::EggEgg),
            json::Member("Alien", &EnrichedEgg::Alien),     json::Member("Stars", &EnrichedEgg::Stars),
            json::Member("Rarity", &EnrichedEgg::Rarity),   json::Member("Duplicated", &EnrichedEgg::Duplicated),
        };
    }

    bool operator==(const EnrichedEgg&) const = default;
};

// What a reply grants (a reply's meta).
struct Loot {
    json::OrderedMap<std::string, int> Essences; // "Fire" .. "Shadow"
    json::OrderedMap<std::string, int> Currencies; // "Gems", "Food", "XP", ...
    std::vector<EnrichedEgg> Eggs;
    int DadudErivi = 0; // bonus coins
    std::optional<std::vector<int>> NewStarsUnlocked;
    int StarsUnlocked = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Essences", &Loot::Essences),
            json::Member("Currencies", &Loot::Currencies),
            json::Member("Eggs", &Loot::Eggs),
            json::Member("DadudErivi", &Loot::DadudErivi),
            json::Member("NewStarsUnlocked", &Loot::NewStarsUnlocked),
            json::Member("StarsUnlocked", &Loot::StarsUnlocked),
        };
    }

    bool operator==(const Loot&) const = default;
};

// The definition of one live-op quest (a game-tables row and a row of the live-op
// definitions download).
struct LiveOpsInfo {
    std::string id;
    std::string name; // title; shown as the text key "#" + name
    std::string start; // dates as text
    std::string end;
    std::string image;
    std::string icon;
    std::string text;
    std::string background; // index of the background picture, decimal
    std::string popup; // "true" when announced by a popup
    int order = 0;
    int minPlayerLevel = 0; // 0-based
    std::string type;
    int difficulty = 0;
    json::Value descriptor; // any JSON value; see DescriptorKey
    std::string monster;
    std::string bodyImageUrl;
    std::string waitImages;

    // The quest's key in the quests index: a text descriptor without its quotes, any
    // other value as its JSON text (the number 7 gives "7").
    std::string DescriptorKey() const;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("id", &LiveOpsInfo::id),
            json::Member("name", &LiveOpsInfo::name),
            json::Member("start", &LiveOpsInfo::start),
            json::Member("end", &LiveOpsInfo::end),
            json::Member("image", &LiveOpsInfo::image),
            json::Member("icon", &LiveOpsInfo::icon),
            json::Member("text", &LiveOpsInfo::text),
            json::Member("background", &LiveOpsInfo::background),
            json::Member("popup", &LiveOpsInfo::popup),
            json::Member("order", &LiveOpsInfo::order),
            json::Member("minPlayerLevel", &LiveOpsInfo::minPlayerLevel),
            json::Member("type", &LiveOpsInfo::type),
            json::Member("difficulty", &LiveOpsInfo::difficulty),
            json::Member("descriptor", &LiveOpsInfo::descriptor),
            json::Member("monster", &LiveOpsInfo::monster),
            json::Member("bodyImageUrl", &LiveOpsInfo::bodyImageUrl),
            json::Member("waitImages", &LiveOpsInfo::waitImages),
        };
    }

    bool operator==(const LiveOpsInfo&) const = default;
};

} // namespace data

KARVO_JSON_ENUM(data::EggRarity, Rare, Epic, Legendary, Count);
