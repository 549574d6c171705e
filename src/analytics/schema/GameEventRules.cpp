/*
 * Builds the match-created event from the current level, leaving the other fields at their
 * defaults.
 */
#include "analytics/schema/GameEventRules.h"

#include <string>

namespace analytics {

events::game::MatchCreatedEvent MatchCreatedEventFor(const std::optional<data::RichLevelData>& currentLevel) {
    events::game::MatchCreatedEvent event;
    std::string world;
    std::string node;
    if (currentLevel) {
        world = currentLevel->world.value_or(std::string());
        node = currentLevel->node.value_or(std::string());
    }
    // The dash is added regardless, so without a current level the name is "-".
    event.GameName = world + "-" + node;
    event.Type = "pve";
    return event;
}

}  // namespace analytics
