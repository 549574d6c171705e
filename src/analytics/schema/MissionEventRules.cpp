/*
 * Turns missions into event records and drives the mission walk that appends them, as text, to a
 * list owned by the caller. The walk changes missions in place through the trigger's callbacks and
 * calls itself after each completion, so one run can complete several missions. Events are only
 * ever appended, which makes list order the order in which things happened.
 */
#include "analytics/schema/MissionEventRules.h"

#include <string>

namespace analytics {

events::mission::MissionAssignedEvent MissionAssignedEventFor(const data::Mission& mission) {
    events::mission::MissionAssignedEvent event;
    event.MissionId = std::to_string(mission.Id);
    // An absent type or description becomes an empty text, since the event's fields are plain
    // strings and cannot be null.
    event.Category = mission.Type.value_or(std::string());
    event.Name = mission.Description.value_or(std::string());
    return event;
}

events::mission::MissionProgressionEvent MissionProgressionEventFor(const data::Mission& mission) {
    events::mission::MissionProgressionEvent event;
    event.MissionId = std::to_string(mission.Id);
    // Both sides are cast before dividing, so 3 of 4 gives 0.75 rather than an integer 0.
    event.AccomplishedPct = static_cast<float>(mission.Progress) / static_cast<float>(mission.Amount);
    return event;
}

events::mission::MissionAccomplishedEvent MissionAccomplishedEventFor(const data::Mission& mission) {
    events::mission::MissionAccomplishedEvent event;
    event.MissionId = std::to_string(mission.Id);
    return event;
}

void AppendMissionAssignedEvents(const std::vector<data::Mission>& picked, std::vector<StringifiedEvent>& eventList) {
    for (const data::Mission& mission : picked) eventList.push_back(StringifyEvent(MissionAssignedEventFor(mission)));
}

void RunMissionTrigger(std::vector<data::Mission>& missions, const MissionTrigger& trigger,
                       const MissionTrigger& missionCompleted, const MissionCompleted& raiseNewness,
                       std::vector<StringifiedEvent>& eventList) {
    // By index: the nested runs walk the same list, and nothing adds or removes missions.
    for (std::size_t i = 0; i < missions.size(); ++i) {
        // The completion test is read afresh at each step, because a nested run may have finished
        // a later mission before this walk reaches it.
        if (!trigger.Handles(missions[i]) || missions[i].isCompleted()) continue;
        if (!trigger.Advance(missions[i], eventList)) continue;
        if (raiseNewness(missions[i])) eventList.push_back(StringifyEvent(MissionAccomplishedEventFor(missions[i])));
        // Runs even when no accomplished event was added. Advance must leave isCompleted() true
        // whenever it answers true, or the nested run could advance the same mission again and not
        // end.
        RunMissionTrigger(missions, missionCompleted, missionCompleted, raiseNewness, eventList);
    }
}

}  // namespace analytics
