/*
 * Renews a profile's daily and weekly missions. The reload times are moved first, which yields the
 * bits of the frequencies due; for each of these the old missions are removed, new ones are drawn
 * from the tables and the new-content flag is raised. Each draw is followed by a pass that sets
 * the extra conditions over the whole list, not just over the new missions. All randomness comes
 * from the context's source, so changing the order of draws changes the outcome for a given
 * source.
 */
#include "data/MissionAssigner.h"

#include "analytics/schema/MissionEventRules.h"
#include "data/GameTables.h"
#include "data/MissionRules.h"
#include "data/MissionTriggers.h"
#include "data/ProfileData.h"
#include "data/RandomSource.h"
#include "logging/Console.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace data {
namespace {

constexpr int k_pvpMissionsFromXp = 1200;
constexpr int k_defaultMissionCount = 2;
constexpr std::size_t k_largeCollection = 13; // owned species from which teams of 2 or 3 are asked
constexpr int k_maxColorTeam = 5;
constexpr int k_monday = 1;
constexpr std::array<std::string_view, 5> k_colorKeys = {"#red", "#green", "#blue", "#yellow", "#purple"};

// Dropping the remainder of the day gives today's midnight, so days = 1 is the coming one. At
// exactly midnight that is still a full day ahead, so with days of 1 or more the result lies after
// now and a reload time set from it is not reached again at once.
json::DateTime UtcMidnightAfter(const json::DateTime& now, int days) {
    const std::int64_t ticks = now.UtcTicks();
    const std::int64_t dayStart = ticks - ticks % json::DateTime::k_ticksPerDay;
    return json::DateTime(dayStart + days * json::DateTime::k_ticksPerDay, json::DateTimeKind::Utc);
}

bool Reached(const json::DateTime& now, const json::DateTime& reloadTime) {
    // By instant: a reload time read without a zone counts as UTC.
    return now.UtcTicks() >= reloadTime.UtcTicks();
}

// Lower-casing first lets "PvP" and "PVP" match as well; a mission without a type mentions nothing
// and so stays a candidate.
bool MentionsPvp(const Mission& mission) {
    return mission.Type && MissionRules::ToLower(*mission.Type).find("pvp") != std::string::npos;
}

std::vector<std::string> OwnedSpecies(const ProfileData& profile) {
    std::vector<std::string> owned;
    if (profile.SpeciesProgressDeck) {
        for (const auto& [name, progress] : *profile.SpeciesProgressDeck) owned.push_back(name);
    }
    return owned;
}

void DrawSpecificTeam(Mission& mission, const ProfileData& profile, RandomSource& random) {
    std::vector<std::string> pool = OwnedSpecies(profile);
    // With 12 owned species the team is 1 + (0 or 1), so 1 or 2; with 13 it is 2 + (0 or 1), so 2
    // or 3.
    const std::size_t teamSize = (pool.size() < k_largeCollection ? 1 : 2) + DrawIndex(random, 2);
    logging::Console::WriteLine("Available aliens: " + std::to_string(pool.size()) +
                                ", team size: " + std::to_string(teamSize));
    // A collection smaller than the team asks for every owned species; none keeps the old
    // condition rather than asking for an empty team, which any win would meet.
    const std::size_t drawn = std::min(teamSize, pool.size());
    if (drawn == 0) return;
    std::vector<std::string> team;
    for (std::size_t i = 0; i < drawn; ++i) {
        const std::size_t index = DrawIndex(random, pool.size());
        team.push_back(std::move(pool[index]));
        // Taking the drawn species out of the pool keeps it from being asked for twice in one
        // team.
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
    }
    mission.ExtraInfo = json::Write(team);
}

void DrawColorTeam(Mission& mission, const ProfileData& profile, const GameTables& tables, RandomSource& random) {
    json::OrderedMap<std::string, int> ownedByElement; // in the order elements first occur
    for (const std::string& name : OwnedSpecies(profile)) {
        // A species missing from the catalogue has no element to count and must be skipped before
        // GetSpecie's result is dereferenced.
        if (tables.Catalogue.SpecieExists(name)) ++ownedByElement[tables.Catalogue.GetSpecie(name)->ElementType];
    }
    if (ownedByElement.empty()) return;
    // The draw is among elements, not species: an element with 1 owned species has the same single
    // entry as one with 9.
    const auto& [element, owned] = *(ownedByElement.begin() +
                                     static_cast<std::ptrdiff_t>(DrawIndex(random, ownedByElement.size())));
    const int wanted = 1 + static_cast<int>(DrawIndex(random, k_maxColorTeam));
    // The count is held to what the player owns: wanted 4 with 2 owned species of the element asks
    // for 2. An element is in the map only with a count of at least 1, so the bounds are never
    // reversed.
    mission.ExtraInfo = json::Write(ColorTeam{"#" + element, MissionAssigner::clamp(wanted, 1, owned)});
}

} // namespace

int MissionAssigner::assign(ProfileData& profile, bool force, std::vector<analytics::StringifiedEvent>& events,
                            const Context& context) {
    // Needed even when forced: it also creates the missions record that the loop below
    // dereferences. Forcing replaces the bits but leaves a reload time not yet reached where it
    // is, so the regular renewal still comes when due.
    int flags = updateReloadTime(profile, context.nowUtc);
    const MissionFilter filter = createFilter(profile);
    if (force) {
        logging::Console::WriteLine("Forcing mission update");
        flags = static_cast<int>(EventFrequency::Daily) | static_cast<int>(EventFrequency::Weekly);
    }
    struct Renewal {
        EventFrequency frequency;
        std::string_view name;
        std::string_view log;
    };
    for (const Renewal& renewal : {Renewal{EventFrequency::Daily, "daily", "Updating daily missions"},
                                   Renewal{EventFrequency::Weekly, "weekly", "Updating weekly missions"}}) {
        if ((flags & static_cast<int>(renewal.frequency)) == 0) continue;
        // Old missions go whether or not they were completed or claimed. The comparison is exact,
        // so an entry with a null or differently cased frequency stays in the list.
        std::erase_if(profile.Missions->Missions, [&](const Mission& mission) { return mission.Frequency == renewal.name; });
        filtering(profile, filter, renewal.frequency, events, context);
        logging::Console::WriteLine(renewal.log);
        if (!profile.NewNewnessEventStruct) profile.NewNewnessEventStruct.emplace();
        profile.NewNewnessEventStruct->Missions.addUpdate(renewal.frequency);
    }
    return flags;
}

int MissionAssigner::updateReloadTime(ProfileData& profile, const json::DateTime& nowUtc) {
    if (!profile.Missions) profile.Missions.emplace();
    MissionsStruct& missions = *profile.Missions;
    int flags = 0;
    if (Reached(nowUtc, missions.DailyReloadTime)) {
        // Counted from now, not from the old reload time, so a profile left alone for a week gets
        // one renewal rather than seven in a row.
        missions.DailyReloadTime = UtcMidnightAfter(nowUtc, 1);
        flags |= static_cast<int>(EventFrequency::Daily);
    }
    if (Reached(nowUtc, missions.WeeklyReloadTime)) {
        // Starting at 1 skips today: on a Monday the search ends at 7, on a Wednesday at 5, on a
        // Sunday at 1.
        int days = 1;
        while (UtcMidnightAfter(nowUtc, days).DayOfWeek() != k_monday) ++days;
        missions.WeeklyReloadTime = UtcMidnightAfter(nowUtc, days);
        flags |= static_cast<int>(EventFrequency::Weekly);
    }
    return flags;
}

MissionAssigner::MissionFilter MissionAssigner::createFilter(const ProfileData& profile) {
    return profile.XP < k_pvpMissionsFromXp ? MissionFilter::None : MissionFilter::PvpLevel;
}

void MissionAssigner::filtering(ProfileData& profile, MissionFilter filter, EventFrequency frequency,
                                std::vector<analytics::StringifiedEvent>& events, const Context& context) {
    const bool daily = frequency == EventFrequency::Daily;
    std::vector<Mission> candidates = MissionRules::getMissionsByFrequency(context.tables, daily ? "daily" : "weekly");
    const std::string_view countName = daily ? "k_NumberOfDailyMissions" : "k_NumberOfWeeklyMissions";
    const int count = context.tables.Gameplay.Has(countName) ? context.tables.Gameplay.GetInt(countName)
                                                              : k_defaultMissionCount;
    // Filtering before the draw lets the remaining rows fill the count; dropping PvP rows
    // afterwards would leave the player with fewer missions.
    if (filter != MissionFilter::PvpLevel) std::erase_if(candidates, MentionsPvp);

    if (!profile.Missions) profile.Missions.emplace();
    std::vector<Mission> picked;
    while (static_cast<int>(picked.size()) < count && !candidates.empty()) {
        const std::size_t index = DrawIndex(context.random, candidates.size());
        picked.push_back(std::move(candidates[index]));
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
        profile.Missions->Missions.push_back(picked.back());
    }
    // Only the missions drawn in this call are reported. They are copies taken before the
    // preparation below, so their ExtraInfo is still that of the table row.
    analytics::AppendMissionAssignedEvents(picked, events);
    prepareMissionDataIfNedded(profile, context);
}

void MissionAssigner::prepareMissionDataIfNedded(ProfileData& profile, const Context& context) {
    if (!profile.Missions) return;
    // When both frequencies renew, this runs once after each draw, and the second pass draws the
    // daily missions' conditions again, replacing the first ones.
    for (Mission& mission : profile.Missions->Missions) {
        // A null type becomes an empty text, which matches no branch, so the mission keeps its
        // ExtraInfo.
        const std::string_view type = mission.Type ? std::string_view(*mission.Type) : std::string_view();
        if (type == "breakOrbes" || type == "match4" || type == "match5") {
            mission.ExtraInfo = std::string(k_colorKeys[DrawIndex(context.random, k_colorKeys.size())]);
        } else if (type == "winSpecificTeam") {
            DrawSpecificTeam(mission, profile, context.random);
        } else if (type == "winColorTeam") {
            DrawColorTeam(mission, profile, context.tables, context.random);
        }
    }
}

int MissionAssigner::clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

} // namespace data
