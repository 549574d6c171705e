#pragma once

#include "analytics/schema/GameEvents.h"
#include "data/LevelRecords.h"

#include <optional>

namespace analytics {

// The event of a level started with its energy paid: a "pve" match named by the current
// level's world and node texts joined by "-" ("2-10"); a missing text is empty.
events::game::MatchCreatedEvent MatchCreatedEventFor(const std::optional<data::RichLevelData>& currentLevel);

}  // namespace analytics
