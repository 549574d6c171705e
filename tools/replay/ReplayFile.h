#pragma once

#include "battle/rules/GameSnapshot.h"
#include "battle/rules/MatchData.h"
#include "board/rules/BoardSnapshot.h"
#include "board/rules/OrbesDestroyed.h"
#include "json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file the replay tool reads and the document it prints.
//
//     {"pvp": {"Player1": {"ID": "ana", "AliensData": [{"Name": "Cindrel", "Level": 3}]},
//              "Player2": {...}, "FirstPlayer": "ana", "ColorBagData": [0, 1, 2], "Seed": 42},
//      "moves": [{"action": "move", "orb1": {"x": 2, "y": 0}, "orb2": {"x": 3, "y": 0}, "focused": -1},
//                {"action": "move", "orb1": {"x": 3, "y": 2}, "orb2": {"x": 3, "y": 2}},
//                {"action": "ultimate", "alienPosition": 0, "focused": 1, "group": 0},
//                {"action": "bot"}]}
//
// or {"pve": {"Player1": {...}, "EnemyRoundsData": [{"RoundNumber": 1, "RoundAliens": [...]}],
// "ColorBagData": [...], "boardToLoad": [[{"OrbType": 0, "ElementType": 1}, ...5 rows], ...7 columns]}}.
// A move with equal cells is a double tap; an ultimate without "group" is the acting
// side's; "focused" -1 (the default) aims at nobody.
namespace replay {

struct PlayerForm {
    std::string ID;
    std::string publicID;
    std::vector<data::AlienData> AliensData;
};

struct RoundForm {
    std::int32_t RoundNumber = 0;
    std::vector<data::AlienData> RoundAliens;
};

using BoardForm = board::BoardGrid<board::BoardInfo>;

struct PvpForm {
    PlayerForm Player1;
    PlayerForm Player2;
    std::string FirstPlayer;
    std::vector<board::ElementType> ColorBagData;
    std::int32_t Seed = 0;
    std::optional<BoardForm> boardToLoad;
};

struct PveForm {
    PlayerForm Player1;
    std::vector<RoundForm> EnemyRoundsData;
    std::optional<std::vector<board::ElementType>> ColorBagData;
    std::optional<BoardForm> boardToLoad;
};

struct MoveForm {
    std::string action; // "move", "ultimate" or "bot"
    std::optional<board::Vector2Integer> orb1;
    std::optional<board::Vector2Integer> orb2;
    std::int32_t alienPosition = 0;
    std::int32_t focused = -1;
    std::optional<battle::GroupType> group;
};

struct ReplayFile {
    std::optional<PvpForm> pvp;
    std::optional<PveForm> pve;
    std::vector<MoveForm> moves;
};

struct ReplayResult {
    bool gameFinished = false;
    battle::GroupType winner = battle::GroupType::Ally; // meaningful once finished
    std::int32_t moves = 0;                              // moves played
    std::optional<std::string> stopped;                  // why play ended before the match did
    board::OrbesDestroyed orbesDestroyed;
};

struct ReplayOutput {
    std::vector<battle::GameSnapshot> snapshots;
    ReplayResult result;
};

// The match description of a file, or a text saying what is wrong with it.
struct BuiltMatch {
    std::optional<battle::MatchData> match;
    std::string error;
};
BuiltMatch BuildMatch(const ReplayFile& file);

// What is wrong with a move that can be told without playing it, or nothing.
std::optional<std::string> CheckMove(const MoveForm& move);

} // namespace replay

template <>
struct json::RecordTraits<replay::PlayerForm> {
    static constexpr auto Members() {
        using T = replay::PlayerForm;
        return std::tuple{Member("ID", &T::ID), Member("publicID", &T::publicID), Member("AliensData", &T::AliensData)};
    }
};

template <>
struct json::RecordTraits<replay::RoundForm> {
    static constexpr auto Members() {
        using T = replay::RoundForm;
        return std::tuple{Member("RoundNumber", &T::RoundNumber), Member("RoundAliens", &T::RoundAliens)};
    }
};

template <>
struct json::RecordTraits<replay::PvpForm> {
    static constexpr auto Members() {
        using T = replay::PvpForm;
        return std::tuple{Member("Player1", &T::Player1),         Member("Player2", &T::Player2),
                          Member("FirstPlayer", &T::FirstPlayer), Member("ColorBagData", &T::ColorBagData),
                          Member("Seed", &T::Seed),               Member("boardToLoad", &T::boardToLoad)};
    }
};

template <>
struct json::RecordTraits<replay::PveForm> {
    static constexpr auto Members() {
        using T = replay::PveForm;
        return std::tuple{Member("Player1", &T::Player1), Member("EnemyRoundsData", &T::EnemyRoundsData),
                          Member("ColorBagData", &T::ColorBagData), Member("boardToLoad", &T::boardToLoad)};
    }
};

template <>
struct json::RecordTraits<replay::MoveForm> {
    static constexpr auto Members() {
        using T = replay::MoveForm;
        return std::tuple{Member("action", &T::action),   Member("orb1", &T::orb1),
                          Member("orb2", &T::orb2),       Member("alienPosition", &T::alienPosition),
                          Member("focused", &T::focused), Member("group", &T::group)};
    }
};

template <>
struct json::RecordTraits<replay::ReplayFile> {
    static constexpr auto Members() {
        using T = replay::ReplayFile;
        return std::tuple{Member("pvp", &T::pvp), Member("pve", &T::pve), Member("moves", &T::moves)};
    }
};

template <>
struct json::RecordTraits<replay::ReplayResult> {
    static constexpr auto Members() {
        using T = replay::ReplayResult;
        return std::tuple{Member("gameFinished", &T::gameFinished), Member("winner", &T::winner),
                          Member("moves", &T::moves), Member("stopped", &T::stopped),
                          Member("orbesDestroyed", &T::orbesDestroyed)};
    }
};

template <>
struct json::RecordTraits<replay::ReplayOutput> {
    static constexpr auto Members() {
        using T = replay::ReplayOutput;
        return std::tuple{Member("snapshots", &T::snapshots), Member("result", &T::result)};
    }
};
