#pragma once

#include "analytics/schema/SchemaMessage.h"
#include "json/Json.h"

#include <optional>
#include <string>

namespace analytics {

// An analytics event carried as text: the schema message's full type name and its JSON form.
// The profile rules and mission triggers collect them in their responses, and backend replies
// carry lists of them; the client keeps them and never sends them. Both members are absent
// in a new record (null in JSON), apart from empty, as a reply may send either.
struct StringifiedEvent {
    std::optional<std::string> type;  // such as "Quirvelgames.Events.Mission.MissionProgressionEvent"
    std::optional<std::string> value; // the message's JSON text

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("type", &StringifiedEvent::type),
            json::Member("value", &StringifiedEvent::value),
        };
    }

    bool operator==(const StringifiedEvent&) const = default;
};

template <SchemaMessage M>
StringifiedEvent StringifyEvent(const M& message) {
    return {std::string(M::k_typeName), ToJson(message)};
}

}  // namespace analytics
