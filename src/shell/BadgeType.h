#pragma once

#include <cstdint>
#include <string>

namespace shell {

// What a badge counts; stored under the member's name in preference keys.
enum class BadgeType : std::int32_t {
    Shop = 0,
    Squad = 1,
    World = 2,
    Hatch = 3,
    Battle = 4,
    Egg = 5,
    Default = 6,
    LevelNest = 7,
    RentNest = 8,
    WaterEgg = 9,
    FireEgg = 10,
    PlantEgg = 11,
    LightEgg = 12,
    DarkEgg = 13,
    AllEggs = 14,
    Karvodex = 15,
    Chest1 = 16,
    Chest2 = 17,
    Mails = 18,
    Missions = 19,
    Titan = 20,
    Quest = 21,
    SpecialQuest = 22,
    TabNotification = 23,
};

// "Shop", ...; the decimal value for a number outside the list.
std::string BadgeTypeName(BadgeType type);

}  // namespace shell
