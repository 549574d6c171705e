/*
 * Turns a badge type into the text used in preference keys. The table is indexed by the enum's
 * value, so its order must match the enum: 0 gives "Shop", 23 gives "TabNotification", and 24
 * falls through to "24".
 */
#include "shell/BadgeType.h"

#include <array>

namespace shell {

std::string BadgeTypeName(BadgeType type) {
    static constexpr std::array<const char*, 24> k_names = {
        "Shop",    "Squad",   "World",    "Hatch",    "Battle",   "Egg",    "Default", "LevelNest",
        "RentNest", "WaterEgg", "FireEgg", "PlantEgg", "LightEgg", "DarkEgg", "AllEggs", "Karvodex",
        "Chest1",  "Chest2",  "Mails",    "Missions", "Titan",    "Quest",  "SpecialQuest", "TabNotification"};
    const auto value = static_cast<std::int32_t>(type);
    if (value >= 0 && value < static_cast<std::int32_t>(k_names.size())) {
        return k_names[static_cast<std::size_t>(value)];
    }
    return std::to_string(value);
}

}  // namespace shell
