/*
 * Selects mission rows from the tables and advances a profile's missions when something happens.
 * The queries share one filter that copies rows, so callers can change what they get without
 * touching the tables. The advance is delegated: onMission wraps its trigger and a
 * mission-completed trigger as callbacks and hands them to analytics::RunMissionTrigger together
 * with the step that raises the new-content flag.
 */
#include "data/MissionRules.h"

#include "analytics/schema/MissionEventRules.h"
#include "data/GameTables.h"
#include "data/KarvoEvent.h"
#include "data/MissionTriggers.h"
#include "data/ProfileData.h"
#include "data/ProfileError.h"
#include "data/RandomSource.h"
#include "logging/Console.h"

#include <algorithm>
#include <exception>
#include <string>

namespace data {
namespace {

// Requires tables.Missions to be set, since it is dereferenced untested.
template <class Select>
std::vector<Mission> RowsWhere(const GameTables& tables, Select select) {
    std::vector<Mission> rows;
    for (const auto& [id, row] : *tables.Missions) {
        if (!select(row)) continue;
        rows.push_back(row);
        // The table key replaces whatever Id the row itself carries, in the copy only.
        rows.back().Id = id;
    }
    return rows;
}

// Raises the new-content flag of a mission just completed; false, logged, on failure.
bool RaiseNewness(const Mission& mission, ProfileData& profile) {
    // Exceptions become a false answer here, so one mission without a frequency does not end the
    // walk over the others.
    try {
        logging::Console::WriteLine("Finished mission! Type " + mission.Type.value_or(""));
        if (!mission.Frequency) throw ProfileError("the mission has no frequency");
        if (!profile.NewNewnessEventStruct) throw ProfileError("the profile has no new-content flags");
        NewnessEvent& flags = profile.NewNewnessEventStruct->Missions;
        // Lower-casing makes "Daily" count as daily here. A frequency that is neither daily nor
        // weekly raises no flag but still answers true.
        const std::string frequency = MissionRules::ToLower(*mission.Frequency);
        if (frequency == "daily") flags.addUpdate(MissionAssigner::EventFrequency::Daily);
        if (frequency == "weekly") flags.addUpdate(MissionAssigner::EventFrequency::Weekly);
        logging::Console::WriteLine(std::to_string(static_cast<int>(flags.Event)));
        return true;
    } catch (const std::exception& error) {
        logging::Console::WriteLine(error.what());
        return false;
    }
}

} // namespace

std::string MissionRules::ToLower(std::string_view text) {
    std::string lower(text);
    // Shifts only A to Z, so the result does not depend on the locale and the bytes of multi-byte
    // characters pass unchanged.
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

std::vector<Mission> MissionRules::getMissionsByFrequency(const GameTables& tables, std::string_view frequency) {
    const std::string wanted = ToLower(frequency);
    return RowsWhere(tables, [&](const Mission& row) { return row.Frequency == wanted; });
}

std::vector<Mission> MissionRules::getMissionsByType(const GameTables& tables, std::string_view type) {
    return RowsWhere(tables, [&](const Mission& row) { return row.Type && *row.Type == type; });
}

std::vector<Mission> MissionRules::getRandomMissions(const GameTables& tables, std::string_view frequency, int count,
                                                     RandomSource& random) {
    std::vector<Mission> candidates = getMissionsByFrequency(tables, frequency);
    std::vector<Mission> drawn;
    // Each drawn row leaves the candidates, so none repeats: a count of 3 with 2 candidates gives
    // 2 rows, and a count of 0 or less gives none.
    while (static_cast<int>(drawn.size()) < count && !candidates.empty()) {
        const std::size_t index = DrawIndex(random, candidates.size());
        drawn.push_back(std::move(candidates[index]));
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return drawn;
}

void MissionRules::onMission(const KarvoEvent& trigger, ProfileData& profile,
                             std::vector<analytics::StringifiedEvent>& events) {
    if (!profile.Missions) return;
    // The callbacks hold references to the walked event and the profile, so both must outlive the
    // run; this is why missionCompleted is a named local rather than a temporary.
    const auto asWalked = [&profile](const KarvoEvent& walked) {
        return analytics::MissionTrigger{
            [&walked](const Mission& mission) { return walked.containsEvent(mission); },
            [&walked, &profile](Mission& mission, std::vector<analytics::StringifiedEvent>& out) {
                return walked.OnEvent(mission, profile, out);
            },
        };
    };
    const OnMissionCompletedEvent missionCompleted;
    analytics::RunMissionTrigger(
        profile.Missions->Missions, asWalked(trigger), asWalked(missionCompleted),
        [&profile](const Mission& mission) { return RaiseNewness(mission, profile); }, events);
}

} // namespace data
