#pragma once

#include "json/DateTime.h"
#include "json/Record.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace analytics {
struct StringifiedEvent;
}

namespace data {

struct GameTables;
struct ProfileData;
class RandomSource;

// The flag enumerations of mission and event assignment: which area has new content
// (EventType) and of which kind (EventFrequency). Both travel as numbers; a value may
// combine several flags.
//
// Also the rule that renews a profile's daily and weekly missions: the backend runs it
// for "GetNewMissions"; no client path does.
struct MissionAssigner {
    enum class EventType : std::int32_t { None = 0, Mission = 1, Titan = 2, Quest = 4, SpecialQuest = 8 };
    enum class EventFrequency : std::int32_t { None = 0, Daily = 1, Weekly = 2, Special = 4 };
    // Only None and PvpLevel are ever produced.
    enum class MissionFilter : std::int32_t {
        None = 0, PveLevel = 1, SquadPower = 2, FoodAmount = 4, PvpLevel = 8, GemsAmount = 16
    };

    // What a renewal reads besides the profile.
    struct Context {
        const GameTables& tables;
        RandomSource& random;   // every draw of the renewal
        json::DateTime nowUtc;  // the device's current UTC time
    };

    // Moves the reload times that were reached, then (every frequency when `force`) replaces
    // the daily and/or weekly missions by a fresh draw and raises their new-content flags.
    // Answers the bits renewed (Daily 1, Weekly 2). Changes the profile in place.
    static int assign(ProfileData& profile, bool force, std::vector<analytics::StringifiedEvent>& events,
                      const Context& context);
    // The daily reload time reached moves to the next UTC midnight, the weekly one to the
    // midnight starting the next Monday after today; answers the bits of those moved.
    static int updateReloadTime(ProfileData& profile, const json::DateTime& nowUtc);
    // None below 1200 XP (no PvP missions yet), PvpLevel from there.
    static MissionFilter createFilter(const ProfileData& profile);
    // Appends the draw of one frequency (Daily or Weekly): k_NumberOfDailyMissions or
    // k_NumberOfWeeklyMissions rows (2 without the value; all when there are fewer), none
    // whose type mentions "pvp" unless the filter allows it; then prepares every mission.
    static void filtering(ProfileData& profile, MissionFilter filter, EventFrequency frequency,
                          std::vector<analytics::StringifiedEvent>& events, const Context& context);
    // Draws the ExtraInfo of every mission in the list: an orb colour key for "breakOrbes",
    // "match4" and "match5", a list of owned species for "winSpecificTeam", an element and
    // count of owned species for "winColorTeam". Without owned species (of any element
    // known to the tables) the team missions keep theirs.
    static void prepareMissionDataIfNedded(ProfileData& profile, const Context& context);
    static int clamp(int value, int min, int max);
};

template <class E>
concept MissionFlags =
    std::is_same_v<E, MissionAssigner::EventType> || std::is_same_v<E, MissionAssigner::EventFrequency>;

template <MissionFlags E>
constexpr E operator|(E a, E b) {
    return static_cast<E>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

template <MissionFlags E>
constexpr E operator&(E a, E b) {
    return static_cast<E>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}

template <MissionFlags E>
constexpr E operator~(E a) {
    return static_cast<E>(~static_cast<std::int32_t>(a));
}

} // namespace data

KARVO_JSON_ENUM(data::MissionAssigner::EventType, None, Mission, Titan, Quest, SpecialQuest);
KARVO_JSON_ENUM(data::MissionAssigner::EventFrequency, None, Daily, Weekly, Special);
