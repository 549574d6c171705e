/*
 * Defines the two generic match messages as plain structs with their JSON names, in the same
 * self-describing form as the core messages.
 */
#pragma once

#include "analytics/schema/SchemaMessage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Generic match events. The game fills only MatchCreatedEvent; finished battles report the
// game's own karvofighters::MatchEndedEvent instead of the generic one here.
namespace analytics::events::game {

// The rule that builds it sets GameName and Type alone, so the id, players and reason go out with
// the defaults given here.
struct MatchCreatedEvent {
    std::uint64_t GameId = 0;
    std::string MatchId;
    std::vector<std::string> Players;
    // Still filled despite the deprecation: the rule writes "pve".
    std::string Type; // deprecated
    std::string GameName;
    std::string Reason;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Game.MatchCreatedEvent";
    // The order here, not the alphabet or the names, pairs with the declaration order above; add a
    // new member in both places.
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"game_id">(&MatchCreatedEvent::GameId),
            Field<"match_id">(&MatchCreatedEvent::MatchId),
            Field<"players">(&MatchCreatedEvent::Players),
            Field<"type">(&MatchCreatedEvent::Type),
            Field<"game_name">(&MatchCreatedEvent::GameName),
            Field<"reason">(&MatchCreatedEvent::Reason),
        };
    }
    bool operator==(const MatchCreatedEvent&) const = default;
};

// Differs from the created event in having a Duration where that one has Players.
struct MatchEndedEvent {
    std::uint64_t GameId = 0;
    std::string MatchId;
    std::uint64_t Duration = 0;
    std::string Type; // deprecated
    std::string GameName;
    std::string Reason;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Game.MatchEndedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"game_id">(&MatchEndedEvent::GameId),
            Field<"match_id">(&MatchEndedEvent::MatchId),
            Field<"duration">(&MatchEndedEvent::Duration),
            Field<"type">(&MatchEndedEvent::Type),
            Field<"game_name">(&MatchEndedEvent::GameName),
            Field<"reason">(&MatchEndedEvent::Reason),
        };
    }
    // Memberwise, so two events that differ in the deprecated Type alone are unequal.
    bool operator==(const MatchEndedEvent&) const = default;
};

}  // namespace analytics::events::game
