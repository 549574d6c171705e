#pragma once

#include "analytics/schema/MissionEvents.h"
#include "analytics/schema/StringifiedEvent.h"
#include "data/Mission.h"

#include <functional>
#include <vector>

// The mission events: what each says of a mission, and the order in which one trigger run
// over the profile's missions leaves them in an event list.
namespace analytics {

// A mission handed out: its id in decimal, its type key as category and its description
// key as name; no time to live, no prize.
events::mission::MissionAssignedEvent MissionAssignedEventFor(const data::Mission& mission);

// A mission's progress after a change: progress over amount, both as 32-bit floats.
events::mission::MissionProgressionEvent MissionProgressionEventFor(const data::Mission& mission);

events::mission::MissionAccomplishedEvent MissionAccomplishedEventFor(const data::Mission& mission);

// One assigned event per mission, in the order the missions were picked.
void AppendMissionAssignedEvents(const std::vector<data::Mission>& picked, std::vector<StringifiedEvent>& eventList);

// A trigger as the mission walk sees it.
struct MissionTrigger {
    // Whether the trigger advances missions of this mission's type.
    std::function<bool(const data::Mission&)> Handles;
    // Advances one open mission, appending the progression events it makes; answers
    // whether the mission is complete now.
    std::function<bool(data::Mission&, std::vector<StringifiedEvent>&)> Advance;
};

// Raises the new-content flag of a mission just completed; false when that failed (its
// frequency is missing, say), which the callback has logged.
using MissionCompleted = std::function<bool(const data::Mission&)>;

// Runs a trigger over the missions in list order. A mission the trigger does not handle,
// or that is complete already, is skipped. When `trigger` completes a mission, its new-
// content flag is raised, its accomplished event follows the progression events (none when
// raising the flag failed), and `missionCompleted` then runs over all missions the same way
// before the walk goes on with the next mission. Ends because each mission completes once.
void RunMissionTrigger(std::vector<data::Mission>& missions, const MissionTrigger& trigger,
                       const MissionTrigger& missionCompleted, const MissionCompleted& raiseNewness,
                       std::vector<StringifiedEvent>& eventList);

}  // namespace analytics
