#pragma once

#include "analytics/schema/CoreEvents.h"

#include <optional>
#include <string_view>

// The tracking service's request and response. The service itself has no client here:
// tracking travels as form posts that carry the envelope as JSON text.
namespace analytics::api::tracking {

struct TrackRequest {
    std::optional<events::core::ClientEnvelope> Envelope;

    static constexpr std::string_view k_typeName = "Quirvelgames.Api.Tracking.TrackRequest";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"envelope">(&TrackRequest::Envelope),
        };
    }
    bool operator==(const TrackRequest&) const = default;
};

struct TrackResponse {
    static constexpr std::string_view k_typeName = "Quirvelgames.Api.Tracking.TrackResponse";
    static constexpr auto JsonMembers() { return std::tuple{}; }
    bool operator==(const TrackResponse&) const = default;
};

}  // namespace analytics::api::tracking
