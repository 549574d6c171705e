#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"
#include "engine/Sprite.h"

namespace economy {

// The icon of every resource a reward can name: essences, element eggs by rarity,
// currencies, creature tokens, random and special eggs. Several names may share an
// icon ("Food" and "FoodTier"); "XP" has none.
class LootSpriteResources : public engine::Asset {
public:
    static constexpr const char* k_path = "LootSpriteResources";
    static constexpr int k_spriteCount = 35;

    // `sprites` in the fixed index order (essences 0-5, eggs 6-20, food, gems, keys,
    // energy 21-25, tokens 26-30, random eggs 31-33, the special egg 34).
    explicit LootSpriteResources(std::vector<std::shared_ptr<engine::Sprite>> sprites)
        : engine::Asset(k_path), sprites(std::move(sprites)) {}

    // The placeholder art: sprite i is named "IMG_Loot_" and the first name of index i.
    static std::shared_ptr<LootSpriteResources> MakeDefault();

    // The index of a resource name; -1 for "XP" and for names the table lacks.
    static int IndexOf(std::string_view assetName);
    // Null, with the console line "Could not find " and the name, when the name has
    // no sprite.
    std::shared_ptr<engine::Sprite> GetSprite(std::string_view assetName) const;

    std::vector<std::shared_ptr<engine::Sprite>> sprites;
};

}  // namespace economy
