#pragma once

#include "analytics/schema/CoreEvents.h"
#include "analytics/schema/SchemaMessage.h"

#include <optional>
#include <string>
#include <string_view>

// Currency events. Earned and spent come from a before-and-after comparison of the profile's
// currencies; the updated event has no producer.
namespace analytics::events::economy {

// Declared field 3 before field 2, so Resource leads the JSON.
struct VirtualCurrencyUpdatedEvent {
    std::optional<core::Resource> Resource;
    std::string Type;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Economy.VirtualCurrencyUpdatedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"resource">(&VirtualCurrencyUpdatedEvent::Resource),
            Field<"type">(&VirtualCurrencyUpdatedEvent::Type),
        };
    }
    bool operator==(const VirtualCurrencyUpdatedEvent&) const = default;
};

struct VirtualCurrencyEarnedEvent {
    std::optional<core::Resource> Resource; // the currency's key and a positive amount
    std::string Type;                       // deprecated
    std::string Reason;                     // the profile command's name

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Economy.VirtualCurrencyEarnedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"resource">(&VirtualCurrencyEarnedEvent::Resource),
            Field<"type">(&VirtualCurrencyEarnedEvent::Type),
            Field<"reason">(&VirtualCurrencyEarnedEvent::Reason),
        };
    }
    bool operator==(const VirtualCurrencyEarnedEvent&) const = default;
};

struct VirtualCurrencySpentEvent {
    std::optional<core::Resource> Resource; // the currency's key and a positive amount
    std::string Type;                       // deprecated
    std::string Reason;                     // the profile command's name

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Economy.VirtualCurrencySpentEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"resource">(&VirtualCurrencySpentEvent::Resource),
            Field<"type">(&VirtualCurrencySpentEvent::Type),
            Field<"reason">(&VirtualCurrencySpentEvent::Reason),
        };
    }
    bool operator==(const VirtualCurrencySpentEvent&) const = default;
};

}  // namespace analytics::events::economy
