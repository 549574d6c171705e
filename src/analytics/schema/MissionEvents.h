/*
 * Message records for the life of a mission, from assignment through progress to its end and
 * prize. MissionEventRules builds some of them from the profile's missions, and StringifyEvent
 * then pairs each type name with the JSON text made from the field table. The records are linked
 * only by MissionId, a decimal text. Those with a float compare through FieldsEqual, the others
 * member by member with the defaulted operator.
 */
#pragma once

#include "analytics/schema/CoreEvents.h"
#include "analytics/schema/SchemaMessage.h"
#include "analytics/schema/WellKnownTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Mission events. The game fills the assigned, progression and accomplished events; the
// discarded and prize-collected events have no producer.
namespace analytics::events::mission {

struct MissionAssignedEvent {
    std::string MissionId;
    // Optional so that an unset time is written as null and stays distinct from a duration of
    // zero.
    std::optional<analytics::Duration> Ttl;
    std::string Name;
    std::string Category;
    std::vector<core::Resource> Prize;
    // MissionAssignedEventFor leaves this and Meta at their defaults, so both go out as empty
    // texts, not as null.
    std::string MissionSegment;
    std::string Meta;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Mission.MissionAssignedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"mission_id">(&MissionAssignedEvent::MissionId),
            Field<"ttl">(&MissionAssignedEvent::Ttl),
            Field<"name">(&MissionAssignedEvent::Name),
            Field<"category">(&MissionAssignedEvent::Category),
            Field<"prize">(&MissionAssignedEvent::Prize),
            Field<"mission_segment">(&MissionAssignedEvent::MissionSegment),
            Field<"meta">(&MissionAssignedEvent::Meta),
        };
    }
    bool operator==(const MissionAssignedEvent&) const = default;
};

struct MissionProgressionEvent {
    std::string MissionId;
    // A fraction in spite of the name: progress 3 of amount 4 is stored as 0.75, not 75.
    float AccomplishedPct = 0.0f; // progress over amount, 0 to 1

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Mission.MissionProgressionEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"mission_id">(&MissionProgressionEvent::MissionId),
            Field<"accomplished_pct">(&MissionProgressionEvent::AccomplishedPct),
        };
    }
    // Walks the field table, so a member missing from JsonMembers would be ignored here as well as
    // in the JSON. Floats compare by bits: 0.0f and -0.0f count as different, and a NaN equals its
    // own copy.
    bool operator==(const MissionProgressionEvent& other) const { return FieldsEqual(*this, other); }
};

struct MissionDiscardedEvent {
    std::string MissionId;
    float AccomplishedPct = 0.0f;
    std::string Flag;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Mission.MissionDiscardedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"mission_id">(&MissionDiscardedEvent::MissionId),
            Field<"accomplished_pct">(&MissionDiscardedEvent::AccomplishedPct),
            Field<"flag">(&MissionDiscardedEvent::Flag),
        };
    }
    // Needed for AccomplishedPct: the defaulted operator would make a record holding NaN unequal
    // to itself.
    bool operator==(const MissionDiscardedEvent& other) const { return FieldsEqual(*this, other); }
};

// Carries the id alone, so a reader takes name and category from the assigned event with the same
// MissionId.
struct MissionAccomplishedEvent {
    std::string MissionId;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Mission.MissionAccomplishedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"mission_id">(&MissionAccomplishedEvent::MissionId),
        };
    }
    bool operator==(const MissionAccomplishedEvent&) const = default;
};

struct MissionPrizeCollectedEvent {
    std::string MissionId;
    // List equality is order-sensitive: the same resources in another order make two events
    // unequal.
    std::vector<core::Resource> PrizeCollected;
    std::string TriggerType;
    std::string Meta;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Mission.MissionPrizeCollectedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"mission_id">(&MissionPrizeCollectedEvent::MissionId),
            Field<"prize_collected">(&MissionPrizeCollectedEvent::PrizeCollected),
            Field<"trigger_type">(&MissionPrizeCollectedEvent::TriggerType),
            Field<"meta">(&MissionPrizeCollectedEvent::Meta),
        };
    }
    bool operator==(const MissionPrizeCollectedEvent&) const = default;
};

}  // namespace analytics::events::mission
