/*
 * Resolves reward names to icons through one fixed table of names and indices. IndexOf reads the
 * table, GetSprite applies that index to the sprite list, and MakeDefault walks the same table to
 * create placeholder art, so a changed row affects all three.
 */
#include "economy/LootSpriteResources.h"

#include <utility>

#include "engine/Rect.h"
#include "logging/Console.h"

namespace economy {
namespace {

// An index must stay below k_spriteCount, the size MakeDefault gives its list. The order of rows
// matters where names share an index, because the first one names the placeholder.
constexpr std::pair<std::string_view, int> k_resourceSpriteIds[] = {
    {"MixedEssence", 0},     {"FireEssence", 1},        {"WaterEssence", 2},      {"PlantEssence", 3},
    {"LightEssence", 4},     {"ShadowEssence", 5},      {"Fire_Rare", 6},         {"Water_Rare", 7},
    {"Plant_Rare", 8},       {"Light_Rare", 9},         {"Shadow_Rare", 10},      {"Fire_Epic", 11},
    {"Water_Epic", 12},      {"Plant_Epic", 13},        {"Light_Epic", 14},       {"Shadow_Epic", 15},
    {"Fire_Legendary", 16},  {"Water_Legendary", 17},   {"Plant_Legendary", 18},  {"Light_Legendary", 19},
    {"Shadow_Legendary", 20}, {"Food", 21},             {"FoodTier", 21},         {"Gems", 22},
    {"MetalKeys", 23},       {"DiamondKeys", 24},       {"Energy", 25},           {"WaterVovorIvar", 26},
    {"FireVovorIvar", 27},   {"PlantVovorIvar", 28},    {"LightVovorIvar", 29},   {"ShadowVovorIvar", 30},
    {"RandomEggRare", 31},   {"Random_Rare", 31},       {"RandomEggEpic", 32},    {"Random_Epic", 32},
    {"RandomEggLegendary", 33}, {"Random_Legendary", 33}, {"Plant_Eggtavy", 34},   {"XP", -1},
};

}  // namespace

int LootSpriteResources::IndexOf(std::string_view assetName) {
    for (const auto& [name, index] : k_resourceSpriteIds) {
        if (name == assetName) return index;
    }
    return -1;
}

std::shared_ptr<LootSpriteResources> LootSpriteResources::MakeDefault() {
    std::vector<std::shared_ptr<engine::Sprite>> sprites(k_spriteCount);
    for (const auto& [name, index] : k_resourceSpriteIds) {
        // Skips "XP" and any index already filled: "Food" fills 21 as IMG_Loot_Food, so "FoodTier"
        // finds it taken and leaves it alone.
        if (index < 0 || sprites[static_cast<std::size_t>(index)]) continue;
        sprites[static_cast<std::size_t>(index)] = std::make_shared<engine::Sprite>(
            "IMG_Loot_" + std::string(name), nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f});
    }
    return std::make_shared<LootSpriteResources>(std::move(sprites));
}

std::shared_ptr<engine::Sprite> LootSpriteResources::GetSprite(std::string_view assetName) const {
    const int index = IndexOf(assetName);
    // A list given to the constructor may be short or hold null entries, so both are checked;
    // either case ends like an unknown name.
    if (index >= 0 && static_cast<std::size_t>(index) < sprites.size() && sprites[static_cast<std::size_t>(index)]) {
        return sprites[static_cast<std::size_t>(index)];
    }
    logging::Console::WriteLine("Could not find " + std::string(assetName));
    return nullptr;
}

}  // namespace economy
