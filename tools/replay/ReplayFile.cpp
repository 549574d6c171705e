/*
 * Turns the parsed forms of a replay file into the match data the battle rules take, and checks
 * single moves before any is played. The PvP and PvE branches share the helpers that build a
 * player and a starting board. Problems come back as text for the caller to report. Whatever
 * depends on the size of a squad is not settled here, since that is known only once the match
 * runs.
 */
#include "ReplayFile.h"

#include "battle/rules/PVPClientMessage.h"
#include "json/Echo.h"

namespace replay {

namespace {

std::shared_ptr<battle::Player> PlayerOf(const PlayerForm& form, battle::GroupType side) {
    auto player = std::make_shared<battle::Player>();
    player->ID = form.ID;
    player->publicID = form.publicID;
    player->AliensData = form.AliensData;
    // The form has no side of its own; it follows from the place in the file, Player1 being Ally
    // and Player2 Enemy.
    player->GroupType = side;
    return player;
}

std::optional<board::BoardGrid<board::OrbModel>> BoardOf(const std::optional<BoardForm>& form) {
    // No board in the file stays no board in the match, rather than becoming a grid of default
    // orbs.
    if (!form) return std::nullopt;
    board::BoardGrid<board::OrbModel> grid{};
    for (std::size_t x = 0; x < grid.size(); ++x) {
        for (std::size_t y = 0; y < grid[x].size(); ++y) {
            // Both grids come from the same template, so the indices of one fit the other.
            grid[x][y] = board::OrbModel((*form)[x][y].ElementType, (*form)[x][y].OrbType);
        }
    }
    return grid;
}

} // namespace

BuiltMatch BuildMatch(const ReplayFile& file) {
    // Equality catches both faults at once: neither section present, and both present.
    if (file.pvp.has_value() == file.pve.has_value()) return {std::nullopt, "the file needs exactly one of \"pvp\" and \"pve\""};
    if (file.pvp) {
        const PvpForm& form = *file.pvp;
        battle::PVPMatchData match;
        match.Player1 = PlayerOf(form.Player1, battle::GroupType::Ally);
        match.Player2 = PlayerOf(form.Player2, battle::GroupType::Enemy);
        match.FirstPlayer = form.FirstPlayer;
        match.ColorBagData = std::make_shared<std::vector<board::ElementType>>(form.ColorBagData);
        match.Seed = form.Seed;
        match.boardToLoad = BoardOf(form.boardToLoad);
        return {battle::MatchData(std::move(match)), {}};
    }
    const PveForm& form = *file.pve;
    battle::PVEMatchData match;
    match.Player1 = PlayerOf(form.Player1, battle::GroupType::Ally);
    // Rounds keep the order of the file; the round number is carried along and not used for
    // sorting.
    for (const RoundForm& round : form.EnemyRoundsData) match.EnemyRoundsData.push_back({round.RoundNumber, round.RoundAliens});
    // Optional only in PvE: when absent, the match keeps its own default, whereas a PvP match gets
    // a bag in any case, even an empty one.
    if (form.ColorBagData) match.ColorBagData = std::make_shared<std::vector<board::ElementType>>(*form.ColorBagData);
    match.boardToLoad = BoardOf(form.boardToLoad);
    return {battle::MatchData(std::move(match)), {}};
}

std::optional<std::string> CheckMove(const MoveForm& move) {
    // The other fields of a bot move are ignored, whatever they hold.
    if (move.action == "bot") return std::nullopt;
    if (move.action != "move" && move.action != "ultimate") {
        return "unknown action " + json::Echo(move.action, "with a name") +
               " (expected \"move\", \"ultimate\" or \"bot\")";
    }
    if (move.focused < -1) return "the focus " + std::to_string(move.focused) + " is not a creature position or -1";
    // The group is an enum that can hold a number with no named value, so both valid ones are
    // compared explicitly.
    if (move.group && *move.group != battle::GroupType::Ally && *move.group != battle::GroupType::Enemy) {
        return "the group " + std::to_string(static_cast<int>(*move.group)) + " is neither 0 (Ally) nor 1 (Enemy)";
    }
    // The checks of a relayed PvP move: cells on the board and next to each other or
    // equal, a creature position that is not negative (its squad is checked in play).
    const battle::PVPClientMessage message{move.action, move.orb1, move.orb2, move.alienPosition, move.focused};
    // The squad's size is not known yet, so the largest 32-bit value stands in as a bound that no
    // real squad reaches.
    return message.Check(static_cast<std::size_t>(INT32_MAX));
}

} // namespace replay
