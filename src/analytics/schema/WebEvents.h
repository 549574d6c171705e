#pragma once

#include "analytics/schema/SchemaMessage.h"

#include <string>
#include <string_view>

// A named event of the maker's web pages. Declared for the backend; the game never builds it.
namespace analytics::events::web {

struct Event {
    std::string Name;
    std::string PlayerId; // a text
    std::string GameName;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Web.Event";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"name">(&Event::Name),
            Field<"player_id">(&Event::PlayerId),
            Field<"game_name">(&Event::GameName),
        };
    }
    bool operator==(const Event&) const = default;
};

}  // namespace analytics::events::web
