#pragma once

#include <cstdint>

namespace battle {

// How a bot chooses; the numbers are those of its configuration.
enum class BotBehaviour : std::int32_t {
    Behaviour1 = 1, // a random candidate
    Behaviour2 = 2, // the best candidate
    Behaviour3 = 3, // the worst candidate
};

enum class BotAction : std::int32_t {
    UltimateAttack = 1,
    SpecialBomb = 2,
    Movement = 3,
};

// A bot's configuration. Only Behaviour (for the bot built from a configuration) and the
// two focus fields are read; the rest travels with it.
struct BotConfig {
    std::int32_t Behaviour = 2;
    std::int32_t FarmingThreshold = 2;
    std::int32_t PlayFrequency = 1;
    std::int32_t ThinkingTime = 3;
    std::int32_t MaxActions = 300;
    std::int32_t ExplorerBot = 0;
    std::int32_t OnlyTitularSquad = 0;
    // Percentage of full life below which an enemy becomes the focus (when FocusOnWeakest
    // is off).
    float FocusThreshold = 10.0f;
    // Focus the living enemy with the least life.
    bool FocusOnWeakest = true;
};

} // namespace battle
