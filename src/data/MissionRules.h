#pragma once

#include "analytics/schema/StringifiedEvent.h"
#include "data/Mission.h"

#include <string>
#include <string_view>
#include <vector>

namespace data {

struct GameTables;
struct ProfileData;
class KarvoEvent;
class RandomSource;

// The mission queries on the Missions table and the walk that advances a profile's
// missions when something happens.
class MissionRules {
public:
    // Copies of the table rows whose Frequency equals the argument in lower case ("Daily"
    // finds "daily", never a row written "Daily"), in table order, each with Id = its key.
    static std::vector<Mission> getMissionsByFrequency(const GameTables& tables, std::string_view frequency);
    // The same selection by Type (compared exactly).
    static std::vector<Mission> getMissionsByType(const GameTables& tables, std::string_view type);
    // `count` distinct rows of that frequency drawn uniformly, in draw order; all of them
    // (drawn in turn) when the frequency has fewer.
    static std::vector<Mission> getRandomMissions(const GameTables& tables, std::string_view frequency, int count,
                                                  RandomSource& random);

    // Advances the profile's missions for one happening, in list order: every open mission
    // the trigger handles goes through its handler; one the handler completes raises the
    // mission's daily or weekly new-content flag, appends its accomplished event and runs a
    // mission-completed trigger over the whole list before the walk goes on. A failure
    // while raising the flag is logged and costs only the accomplished event; an error of a
    // handler reaches the caller. Without a missions record there is nothing to advance.
    static void onMission(const KarvoEvent& trigger, ProfileData& profile,
                          std::vector<analytics::StringifiedEvent>& events);

    // ASCII lower case, as missions compare their frequencies, types and colour keys.
    static std::string ToLower(std::string_view text);
};

} // namespace data
