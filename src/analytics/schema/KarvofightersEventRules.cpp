/*
 * Fills the game's own events from profile and species records. The three match-ended functions
 * start from Timed, which sets the player level and duration, and then add what their kind of
 * battle knows. Number texts pass through UnsignedOrZero and missing texts become empty, so
 * incomplete records still yield an event.
 */
#include "analytics/schema/KarvofightersEventRules.h"

#include <charconv>
#include <optional>
#include <string>

namespace analytics {

namespace {

using events::karvofighters::LevelResult;
using events::karvofighters::MatchEndedEvent;

// Digits only, the whole text, within 64 bits; anything else (empty, signed, blank, a
// fraction, too large) is 0.
std::uint64_t UnsignedOrZero(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // The empty test has to come first, since front() on an empty view is undefined.
    if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is not a digit and still reports success, so
    // the end check is what turns "12a" or "1.5" into 0. Too large a number sets the error
    // instead.
    return error == std::errc{} && ptr == end ? value : 0;
}

std::string TextOrEmpty(const std::optional<std::string>& text) { return text.value_or(std::string()); }

LevelResult LevelResultOfStars(int stars) {
    switch (stars) {
    case 0: return LevelResult::ZeroStars;
    case 1: return LevelResult::OneStar;
    case 2: return LevelResult::TwoStars;
    case 3: return LevelResult::ThreeStars;
    default: return LevelResult::Invalid;
    }
}

// Expects a level of 0 or more; a negative one would wrap to a huge unsigned number.
MatchEndedEvent Timed(const data::ProfileData& profile, int playerLevel, std::int64_t now) {
    MatchEndedEvent event;
    event.PlayerLevel = static_cast<std::uint64_t>(playerLevel);
    event.Duration = MatchDuration(profile.StartMatch, now);
    return event;
}

// Reads the first evolution alone, whatever stage the creature has reached.
std::uint64_t FirstStageStars(const data::Specie& specie) {
    return specie.Evolutions.empty() ? 0 : UnsignedOrZero(specie.Evolutions.front().Stars);
}

}  // namespace

std::uint64_t MatchDuration(std::int64_t startMatch, std::int64_t now) {
    if (startMatch > now) return 0;
    // With the order checked above, the unsigned difference is exact over the full range: 1000 to
    // 1090 gives 90.
    return static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(startMatch);
}

MatchEndedEvent NormalMatchEndedEvent(const data::MatchResult& result, const data::ProfileData& profile,
                                      int playerLevel, int currentStage, std::int64_t now) {
    MatchEndedEvent event = Timed(profile, playerLevel, now);
    // Static, so the reference below can bind to an empty level without copying the profile's own.
    static const data::RichLevelData k_noLevel;
    const data::RichLevelData& level = profile.CurrentLevel ? *profile.CurrentLevel : k_noLevel;
    event.MatchId = "0";
    event.MatchWorldId = TextOrEmpty(level.world);
    event.MatchNodeId = TextOrEmpty(level.node);
    event.MatchLevelId = TextOrEmpty(level.number);
    event.PlayerXp = static_cast<std::uint64_t>(profile.XP);
    event.EnergySpent = level.lifes ? UnsignedOrZero(*level.lifes) : 0;
    event.LevelResult = LevelResultOfStars(result.StarsWon);
    // Compares texts: at stage 12 a level "12" is not farming, while "11" is. An empty number
    // matches no stage and so counts as farming.
    event.Farming = event.MatchLevelId != std::to_string(currentStage);
    return event;
}

// World, node, experience and energy are not set here and keep the event's defaults.
MatchEndedEvent QuestMatchEndedEvent(bool won, int mission, const data::ProfileData& profile, int playerLevel,
                                     std::int64_t now) {
    MatchEndedEvent event = Timed(profile, playerLevel, now);
    event.MatchLevelId = std::to_string(mission);
    event.LevelResult = won ? LevelResult::ThreeStars : LevelResult::ZeroStars;
    return event;
}

MatchEndedEvent TitanMatchEndedEvent(const data::ProfileData& profile, int playerLevel, std::int64_t now) {
    return Timed(profile, playerLevel, now);
}

events::karvofighters::AlienFeededEvent AlienFeededEventFor(std::string_view specieName, int levelAfterFeed,
                                                           const data::Specie& specie, int playerLevel) {
    events::karvofighters::AlienFeededEvent event;
    event.AlienName = specieName;
    // Both levels are expected to be 0 or more, as the casts would wrap a negative one.
    event.AlienLevel = static_cast<std::uint64_t>(levelAfterFeed);
    event.AlienStars = FirstStageStars(specie);
    event.AlienType = specie.ElementType;
    event.PlayerLevel = static_cast<std::uint64_t>(playerLevel);
    return event;
}

events::karvofighters::AlienReceivedEvent AlienReceivedEventFor(std::string_view specieName,
                                                               const data::Specie& specie, bool alreadyOwned) {
    events::karvofighters::AlienReceivedEvent event;
    event.AlienName = specieName;
    event.AlienStars = FirstStageStars(specie);
    event.AlienType = specie.ElementType;
    // The caller must look up ownership before adding the hatched creature, or every hatch would
    // count as a repeat.
    event.AlienRepeated = alreadyOwned;
    event.AlienSource = "HatchScreen";
    return event;
}

}  // namespace analytics
