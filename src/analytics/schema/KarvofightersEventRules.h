#pragma once

#include "analytics/schema/KarvofightersEvents.h"
#include "data/LevelRecords.h"
#include "data/ProfileData.h"
#include "data/Specie.h"

#include <cstdint>
#include <string_view>

// How the game fills its own events. Each function reads the values it is given and
// nothing else, so the battle handlers and the profile rules call them with the live
// profile and the corrected server time (`now`, Unix seconds).
//
// A text the event takes from a record that lacks it is written empty, and a number text
// that does not read as an unsigned decimal integer counts 0: a battle's end is always
// reported and its end-of-match command always sent.
namespace analytics {

// Seconds from the match start to now; 0 when the start lies after now (a clock set back),
// rather than a wrapped difference that the backend would store as an absurd duration.
std::uint64_t MatchDuration(std::int64_t startMatch, std::int64_t now);

// A normal level's end. `profile` is the live profile at the end of the match (its XP, its
// StartMatch and its current level's world, node, number and energy texts); `playerLevel`
// is its 0-based player level and `currentStage` the level number played at the player's
// current map node, so that replaying an earlier level counts as farming. Stars won 0 to 3
// give ZeroStars to ThreeStars, any other count Invalid.
events::karvofighters::MatchEndedEvent NormalMatchEndedEvent(const data::MatchResult& result,
                                                            const data::ProfileData& profile, int playerLevel,
                                                            int currentStage, std::int64_t now);

// A quest level's end: `mission` is the quest battle's mission number; a win gives
// ThreeStars, a loss ZeroStars.
events::karvofighters::MatchEndedEvent QuestMatchEndedEvent(bool won, int mission, const data::ProfileData& profile,
                                                           int playerLevel, std::int64_t now);

// A titan fight's end: only the player level and the duration.
events::karvofighters::MatchEndedEvent TitanMatchEndedEvent(const data::ProfileData& profile, int playerLevel,
                                                           std::int64_t now);

// A creature fed: its species, its 0-based level after the feed and the player level after it.
events::karvofighters::AlienFeededEvent AlienFeededEventFor(std::string_view specieName, int levelAfterFeed,
                                                           const data::Specie& specie, int playerLevel);

// A creature hatched; `alreadyOwned` when the species was owned before this hatch.
events::karvofighters::AlienReceivedEvent AlienReceivedEventFor(std::string_view specieName,
                                                               const data::Specie& specie, bool alreadyOwned);

}  // namespace analytics
