#pragma once

#include "battle/rules/GameSnapshot.h"
#include "battle/rules/PVPClientMessage.h"
#include "battle/rules/Player.h"
#include "board/rules/ElementType.h"
#include "json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace battle {

// A message of the PvP server. Read by member name; unknown members are ignored and
// missing ones keep their empty value.
struct PVPMessage {
    std::optional<PVPClientMessage> action; // "move" and "ultimate": the mover's message as sent
    std::string status;        // "Game Ready", "matchready", "move", "ultimate", "startnewturn", ...
    std::string result;        // not read
    std::string matchid;
    std::optional<Player> Ally;  // "Game Ready": the local player
    std::optional<Player> Enemy; // "Game Ready": the rival
    std::vector<board::ElementType> cologbag; // "Game Ready": the colour bag, spelled as on the wire
    std::string currentPlayer; // the mover, the winner, or (with "Game Ready") the first player
    std::int32_t seed = 0;
    std::optional<GameSnapshot> gameSnapshot; // the server's state after the event

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("action", &PVPMessage::action),
            json::Member("status", &PVPMessage::status),
            json::Member("result", &PVPMessage::result),
            json::Member("matchid", &PVPMessage::matchid),
            json::Member("Ally", &PVPMessage::Ally),
            json::Member("Enemy", &PVPMessage::Enemy),
            json::Member("cologbag", &PVPMessage::cologbag),
            json::Member("currentPlayer", &PVPMessage::currentPlayer),
            json::Member("seed", &PVPMessage::seed),
            json::Member("gameSnapshot", &PVPMessage::gameSnapshot),
        };
    }
};

} // namespace battle
