/*
 * Turns a clip type into its name, or into decimal text when the number has none.
 */
#include "shell/ClipType.h"

#include <array>

namespace shell {

std::string ClipTypeName(ClipType type) {
    static constexpr std::array<const char*, 17> k_names = {
        "MAP_MUSIC",  "BATTLE_MUSIC", "ButtonClic", "ChestAppear",   "ChestOpening",   "CrossExplosion",
        "EggHatched", "FeedButton",   "LevelUpgrade", "Lose",        "MatchFail1",     "MatchFail2",
        "MatchFail3", "OrbExplosion1", "OrbExplosion02", "UltiAvailable", "Win"};
    const auto value = static_cast<std::int32_t>(type);
    // The names are found by position, so their order must follow the enum values: 16 gives "Win",
    // 17 gives "17".
    if (value >= 0 && value < static_cast<std::int32_t>(k_names.size())) {
        return k_names[static_cast<std::size_t>(value)];
    }
    return std::to_string(value);
}

}  // namespace shell
