#pragma once

#include "battle/rules/GameMode.h"
#include "battle/rules/Player.h"
#include "board/rules/BoardModel.h"
#include "board/rules/ElementType.h"
#include "board/rules/OrbModel.h"
#include "data/AlienData.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace battle {

// The enemy squad of one PvE round.
struct RoundData {
    std::int32_t RoundNumber = 0; // as the level data numbers it
    std::vector<data::AlienData> RoundAliens; // squad order
};

// The colour bag of a match. Shared: the board rotates it in place as it draws, so a later
// match handed the same bag continues where the last one stopped.
using ColorBag = std::shared_ptr<std::vector<board::ElementType>>;

// A battle against the computer.
struct PVEMatchData {
    std::shared_ptr<Player> Player1; // the local player; its squad fights as Ally
    std::vector<RoundData> EnemyRoundsData; // fought in this order
    ColorBag ColorBagData;                  // none: the board draws its own
    std::optional<board::BoardGrid<board::OrbModel>> boardToLoad; // none: a generated board
};

// A battle against another player, as the server described it.
struct PVPMatchData {
    std::shared_ptr<Player> Player1; // the local player (Ally)
    std::shared_ptr<Player> Player2; // the rival (Enemy)
    std::string FirstPlayer;         // ID of the first mover; empty: a seeded draw decides
    ColorBag ColorBagData;
    std::optional<board::BoardGrid<board::OrbModel>> boardToLoad; // none in every real match
    std::int32_t Seed = 0; // seeds the board's generator and the first-player draw
};

// The description handed to the rules side: one of the two. Players and bag are shared by
// reference with whoever built it.
using MatchData = std::variant<PVEMatchData, PVPMatchData>;

inline GameMode ModeOf(const MatchData& matchData) {
    return std::holds_alternative<PVEMatchData>(matchData) ? GameMode::PVE : GameMode::PVP;
}

} // namespace battle
