#pragma once

#include "analytics/schema/StringifiedEvent.h"
#include "json/OrderedMap.h"

#include <functional>
#include <string>
#include <vector>

namespace data {

struct Mission;
struct ProfileData;

// The base of the mission triggers: one happening (a level-up, a hatched egg, a finished
// match...) and a table from mission type key to the handler that advances a mission of
// that type. The mission walk (MissionRules::onMission) hands the trigger every open
// mission it has a handler for. A trigger is built for one outcome, used once and dropped;
// its handlers refer to it, so it is neither copied nor moved.
class KarvoEvent {
public:
    // Advances one open mission, appending its progression events; answers whether the
    // mission is complete now (Progress >= Amount).
    using missionAction =
        std::function<bool(ProfileData& profile, Mission& mission, std::vector<analytics::StringifiedEvent>& events)>;

    KarvoEvent() = default;
    KarvoEvent(const KarvoEvent&) = delete;
    KarvoEvent& operator=(const KarvoEvent&) = delete;
    virtual ~KarvoEvent() = default; // held as a KarvoEvent by whoever raises it

    // Whether the table has a handler for the mission's Type (compared exactly).
    bool containsEvent(const Mission& mission) const;
    // Runs the handler of the mission's Type. Throws std::out_of_range when there is none:
    // callers ask containsEvent first.
    bool OnEvent(Mission& mission, ProfileData& profile, std::vector<analytics::StringifiedEvent>& events) const;

protected:
    // Registering a key again replaces its handler.
    void Register(std::string typeKey, missionAction action);

    // One step of a counting mission: 1 more while below Amount, with a progression event;
    // answers Progress >= Amount.
    static bool Step(Mission& mission, std::vector<analytics::StringifiedEvent>& events);
    static void AppendProgression(const Mission& mission, std::vector<analytics::StringifiedEvent>& events);

private:
    json::OrderedMap<std::string, missionAction> missionToAction;
};

} // namespace data
