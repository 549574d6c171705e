#pragma once

#include "board/rules/Vector2Integer.h"
#include "json/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace battle {

// A message of the client on the PvP channel. Written compact, members in this order,
// every member present (a missing cell as null); cells carry their derived
// "sqrMagnitude", and only "x" and "y" are read back.
struct PVPClientMessage {
    std::string action; // "playerready", "move", "ultimate", "turnfinished", "surrender"
    std::optional<board::Vector2Integer> orb1;
    std::optional<board::Vector2Integer> orb2; // equal to orb1 for a double tap on a special
    std::int32_t alienPosition = 0;            // the creature using an ultimate, in its row
    std::int32_t focused = 0;                  // the enemy position targeted by the mover

    static PVPClientMessage PlayerReady() { return {"playerready", std::nullopt, std::nullopt, 0, 0}; }
    static PVPClientMessage Move(board::Vector2Integer orb1, board::Vector2Integer orb2, std::int32_t focused) {
        return {"move", orb1, orb2, 0, focused};
    }
    static PVPClientMessage DoubleTap(board::Vector2Integer cell, std::int32_t focused) {
        return {"move", cell, cell, 0, focused};
    }
    static PVPClientMessage Ultimate(std::int32_t alienPosition, std::int32_t focused) {
        return {"ultimate", std::nullopt, std::nullopt, alienPosition, focused};
    }
    static PVPClientMessage TurnFinished() { return {"turnfinished", std::nullopt, std::nullopt, 0, 0}; }
    static PVPClientMessage Surrender() { return {"surrender", std::nullopt, std::nullopt, 0, 0}; }

    // Outside input (a rival's move relayed by the server): a "move" needs both cells on
    // the board and next to each other, or equal for a double tap; an "ultimate" needs a
    // creature position in 0..squadSize-1. Answers what is wrong, or nothing.
    std::optional<std::string> Check(std::size_t squadSize) const;

    bool IsDoubleTap() const { return orb1 && orb2 && *orb1 == *orb2; }

    bool operator==(const PVPClientMessage&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("action", &PVPClientMessage::action),
            json::Member("orb1", &PVPClientMessage::orb1),
            json::Member("orb2", &PVPClientMessage::orb2),
            json::Member("alienPosition", &PVPClientMessage::alienPosition),
            json::Member("focused", &PVPClientMessage::focused),
        };
    }
};

} // namespace battle
