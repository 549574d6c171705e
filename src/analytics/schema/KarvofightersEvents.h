#pragma once

#include "analytics/schema/CoreEvents.h"
#include "analytics/schema/SchemaMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The game's own events: the end of a single-player battle (the one event the client sends,
// as the event text of the end-of-match commands), a loot record it may carry, and the
// creature hatched and creature fed events of the profile rules. The file declares
// MatchEndedEvent, Loot, AlienReceivedEvent, AlienFeededEvent in this order.
namespace analytics::events::karvofighters {

// The stars won in a level.
enum class LevelResult : std::int32_t {
    Invalid = 0,
    ZeroStars = 1,
    OneStar = 2,
    TwoStars = 3,
    ThreeStars = 4,
};

// Counts; green comes before blue here, unlike the element order.
struct Loot {
    std::uint64_t RedEssence = 0;
    std::uint64_t GreenEssence = 0;
    std::uint64_t BlueEssence = 0;
    std::uint64_t YellowEssence = 0;
    std::uint64_t PurpleEssence = 0;
    std::uint64_t Food = 0;
    std::uint64_t Keys = 0;
    std::uint64_t Gems = 0;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Karvofighters.Loot";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"red_essence">(&Loot::RedEssence),
            Field<"green_essence">(&Loot::GreenEssence),
            Field<"blue_essence">(&Loot::BlueEssence),
            Field<"yellow_essence">(&Loot::YellowEssence),
            Field<"purple_essence">(&Loot::PurpleEssence),
            Field<"food">(&Loot::Food),
            Field<"keys">(&Loot::Keys),
            Field<"gems">(&Loot::Gems),
        };
    }
    bool operator==(const Loot&) const = default;
};

struct MatchEndedEvent {
    std::string MatchId;
    std::string MatchWorldId;
    std::string MatchNodeId;
    std::string MatchLevelId;
    std::uint64_t PlayerXp = 0;
    std::uint64_t PlayerLevel = 0; // 0-based
    std::uint64_t EnergySpent = 0;
    karvofighters::LevelResult LevelResult = karvofighters::LevelResult::Invalid;
    std::uint64_t Duration = 0; // seconds
    std::string Snapshot;
    bool Farming = false; // an earlier level replayed
    std::optional<karvofighters::Loot> Loot;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Karvofighters.MatchEndedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"match_id">(&MatchEndedEvent::MatchId),
            Field<"match_world_id">(&MatchEndedEvent::MatchWorldId),
            Field<"match_node_id">(&MatchEndedEvent::MatchNodeId),
            Field<"match_level_id">(&MatchEndedEvent::MatchLevelId),
            Field<"player_xp">(&MatchEndedEvent::PlayerXp),
            Field<"player_level">(&MatchEndedEvent::PlayerLevel),
            Field<"energy_spent">(&MatchEndedEvent::EnergySpent),
            Field<"level_result">(&MatchEndedEvent::LevelResult),
            Field<"duration">(&MatchEndedEvent::Duration),
            Field<"snapshot">(&MatchEndedEvent::Snapshot),
            Field<"farming">(&MatchEndedEvent::Farming),
            Field<"loot">(&MatchEndedEvent::Loot),
        };
    }
    bool operator==(const MatchEndedEvent&) const = default;
};

// A creature came out of an egg.
struct AlienReceivedEvent {
    std::string AlienName;
    std::uint64_t AlienStars = 0;
    std::string AlienType; // element name
    bool AlienRepeated = false; // already owned before the hatch
    std::string AlienSource;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Karvofighters.AlienReceivedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"alien_name">(&AlienReceivedEvent::AlienName),
            Field<"alien_stars">(&AlienReceivedEvent::AlienStars),
            Field<"alien_type">(&AlienReceivedEvent::AlienType),
            Field<"alien_repeated">(&AlienReceivedEvent::AlienRepeated),
            Field<"alien_source">(&AlienReceivedEvent::AlienSource),
        };
    }
    bool operator==(const AlienReceivedEvent&) const = default;
};

// A creature was fed. Name, type, stars: not the order of the received event.
struct AlienFeededEvent {
    std::string AlienName;
    std::string AlienType;
    std::uint64_t AlienStars = 0;
    std::uint64_t AlienLevel = 0; // 0-based
    std::uint64_t PlayerLevel = 0;
    std::optional<core::Resource> Resource;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Karvofighters.AlienFeededEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"alien_name">(&AlienFeededEvent::AlienName),
            Field<"alien_type">(&AlienFeededEvent::AlienType),
            Field<"alien_stars">(&AlienFeededEvent::AlienStars),
            Field<"alien_level">(&AlienFeededEvent::AlienLevel),
            Field<"player_level">(&AlienFeededEvent::PlayerLevel),
            Field<"resource">(&AlienFeededEvent::Resource),
        };
    }
    bool operator==(const AlienFeededEvent&) const = default;
};

}  // namespace analytics::events::karvofighters
