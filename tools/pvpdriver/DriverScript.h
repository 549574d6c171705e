#pragma once

// The script of the test driver: the steps one game client takes, in order, as
// a JSON object {"steps": [...]}. Every step has an "action" and, where the
// action needs them, these members:
//
//   {"action": "waitScene", "name": "WorldMap"}      the scene is loaded and active, no switch running
//   {"action": "waitObject", "name": "BTN_JoinPVP"}  an active object of that name ("A/B": an active
//                                                    B anywhere under the first active A)
//   {"action": "press", "name": "BTN_AvatarSubmit"}  a touch on the centre of that object, once a
//                                                    touch there reaches it (nothing drawn above)
//   {"action": "type", "name": "INP_Nickname", "text": "Quill"}   the input field takes the text
//   {"action": "wait", "seconds": 2}                 real seconds pass
//   {"action": "reportLabels", "name": "EndPVP"}     the texts of the active labels under the object
//   {"action": "playMatch", "timeout": 400}          the battle played to its result screen: while
//                                                    the player is on turn and the board takes
//                                                    input, the action the shared bot picks, by
//                                                    touches on its cells (or its creature)
//   {"action": "reportSnapshot"}                     the battle's last game snapshot, as JSON
//
// "timeout" (seconds, optional) bounds a step that waits; the driver's own
// bound applies otherwise.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/Record.h"

namespace pvpdriver {

enum class Action { WaitScene, WaitObject, Press, Type, Wait, ReportLabels, PlayMatch, ReportSnapshot };

struct DriverStepForm {
    std::string action;
    std::optional<std::string> name;
    std::optional<std::string> text;
    std::optional<double> seconds;
    std::optional<double> timeout;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("action", &DriverStepForm::action),
            json::Member("name", &DriverStepForm::name),
            json::Member("text", &DriverStepForm::text),
            json::Member("seconds", &DriverStepForm::seconds),
            json::Member("timeout", &DriverStepForm::timeout),
        };
    }
};

struct DriverScriptForm {
    std::vector<DriverStepForm> steps;

    static constexpr auto JsonMembers() { return std::tuple{json::Member("steps", &DriverScriptForm::steps)}; }
};

struct DriverStep {
    Action action = Action::Wait;
    std::string name;
    std::string text;
    double seconds = 0.0;
    std::optional<double> timeout;
};

// Seconds a step's time-out or wait may be at most.
inline constexpr double k_maxStepSeconds = 3600.0;
// Steps a script may hold at most.
inline constexpr std::size_t k_maxSteps = 10000;

// The checked steps; none, with `error` saying which step is wrong and why, for
// a text that is no script, an unknown action, a missing member or a time out of
// 0..k_maxStepSeconds.
std::optional<std::vector<DriverStep>> ReadDriverScript(std::string_view text, std::string& error);

std::string_view ActionName(Action action);

}  // namespace pvpdriver
