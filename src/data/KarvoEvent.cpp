/*
 * Finds a mission's handler by its type key and runs it to advance the mission. Derived triggers
 * fill the table through Register, and their handlers can count with Step, which reports through
 * AppendProgression.
 */
#include "data/KarvoEvent.h"

#include "analytics/schema/MissionEventRules.h"
#include "data/Mission.h"
#include "data/ProfileHelpers.h"

#include <stdexcept>
#include <utility>

namespace data {

bool KarvoEvent::containsEvent(const Mission& mission) const {
    return mission.Type && missionToAction.contains(*mission.Type);
}

bool KarvoEvent::OnEvent(Mission& mission, ProfileData& profile, std::vector<analytics::StringifiedEvent>& events) const {
    // A mission without a Type ends like one with an unregistered key: no handler, so the throw
    // below.
    const missionAction* action = mission.Type ? missionToAction.FindValue(*mission.Type) : nullptr;
    if (action == nullptr) throw std::out_of_range("no mission handler for type " + mission.Type.value_or("(none)"));
    return (*action)(profile, mission, events);
}

void KarvoEvent::Register(std::string typeKey, missionAction action) {
    missionToAction.insert_or_assign(std::move(typeKey), std::move(action));
}

bool KarvoEvent::Step(Mission& mission, std::vector<analytics::StringifiedEvent>& events) {
    // With Amount 3, Progress 2 becomes 3 before its event is built; a further call adds no event
    // and still answers true.
    if (mission.Progress < mission.Amount) {
        ++mission.Progress;
        AppendProgression(mission, events);
    }
    return mission.isCompleted();
}

void KarvoEvent::AppendProgression(const Mission& mission, std::vector<analytics::StringifiedEvent>& events) {
    events.push_back(ProfileHelpers::StringifyEvent(analytics::MissionProgressionEventFor(mission)));
}

} // namespace data
