#pragma once

// What the test driver writes when it stops, as JSON: whether every step passed,
// the scenes, the login's e-mail, how often the battle's resynchronisation notice
// came up, and each step's outcome (what it saw: label texts, a snapshot as JSON).

#include <string>
#include <tuple>
#include <vector>

#include "json/Record.h"

namespace pvpdriver {

struct StepReport {
    std::string action;
    std::string name;
    bool ok = false;
    double seconds = 0.0;
    std::string detail;
    std::vector<std::string> seen;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("action", &StepReport::action), json::Member("name", &StepReport::name),
                          json::Member("ok", &StepReport::ok),         json::Member("seconds", &StepReport::seconds),
                          json::Member("detail", &StepReport::detail), json::Member("seen", &StepReport::seen)};
    }
};

struct DriverReport {
    bool ok = false;
    std::string activeScene;
    std::vector<std::string> scenes;
    std::string email;
    int resyncNotices = 0;
    std::vector<StepReport> steps;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("ok", &DriverReport::ok),
                          json::Member("activeScene", &DriverReport::activeScene),
                          json::Member("scenes", &DriverReport::scenes),
                          json::Member("email", &DriverReport::email),
                          json::Member("resyncNotices", &DriverReport::resyncNotices),
                          json::Member("steps", &DriverReport::steps)};
    }
};

}  // namespace pvpdriver
