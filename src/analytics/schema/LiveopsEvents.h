/*
 * Plain records for live-operation messages, each satisfying the SchemaMessage concept through a
 * type name and a field table. ToJson walks that table, so the order of its entries fixes the
 * order of the JSON members, while the keys come from the quoted schema names. Field pairs each
 * schema name with a member by pointer, so a new member stays out of the JSON until the table
 * lists it.
 */
#pragma once

#include "analytics/schema/CoreEvents.h"
#include "analytics/schema/SchemaMessage.h"

#include <string>
#include <string_view>
#include <vector>

// Live-operation events; none has a producer in the game. "Emmited" in the first name is the
// schema's own spelling and part of its type name.
namespace analytics::events::liveops {

struct ResourceEmmitedEvent {
    std::vector<core::Resource> Delta;
    std::string Trigger;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Liveops.ResourceEmmitedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"delta">(&ResourceEmmitedEvent::Delta),
            Field<"trigger">(&ResourceEmmitedEvent::Trigger),
        };
    }
    bool operator==(const ResourceEmmitedEvent&) const = default;
};

struct ResourceCollectedEvent {
    std::vector<core::Resource> Delta;
    std::string Trigger;
    // The underscore rule turns payment_transaction_id into the key PaymentTransactionId, so key
    // and member name match here.
    std::string PaymentTransactionId;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Liveops.ResourceCollectedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"delta">(&ResourceCollectedEvent::Delta),
            Field<"trigger">(&ResourceCollectedEvent::Trigger),
            Field<"payment_transaction_id">(&ResourceCollectedEvent::PaymentTransactionId),
        };
    }
    bool operator==(const ResourceCollectedEvent&) const = default;
};

struct ContentEmittedEvent {
    std::string ExperimentId;
    std::string ContentId;

    // Spelled with one m and two t, unlike the resource event above; the text goes out exactly as
    // written.
    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Liveops.ContentEmittedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"experiment_id">(&ContentEmittedEvent::ExperimentId),
            Field<"content_id">(&ContentEmittedEvent::ContentId),
        };
    }
    bool operator==(const ContentEmittedEvent&) const = default;
};

}  // namespace analytics::events::liveops
