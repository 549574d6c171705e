/*
 * Turns a script's JSON text into checked steps in two stages: the JSON library fills a loose
 * form, then each entry is matched to an action and tested for what that action needs. The first
 * failure fills `error` and ends the read, so a caller gets the whole script or nothing. An absent
 * name or text that the action does not need becomes an empty string, while an absent time-out
 * stays absent, which keeps it distinct from a time-out of 0.
 */
#include "DriverScript.h"

#include <array>
#include <cmath>
#include <utility>

#include "json/Json.h"

namespace pvpdriver {
namespace {

// Serves both directions, name to action when reading and action to name in messages, so an action
// without a row here cannot be used in a script.
constexpr std::array<std::pair<Action, std::string_view>, 8> k_actions{{
    {Action::WaitScene, "waitScene"},
    {Action::WaitObject, "waitObject"},
    {Action::Press, "press"},
    {Action::Type, "type"},
    {Action::Wait, "wait"},
    {Action::ReportLabels, "reportLabels"},
    {Action::PlayMatch, "playMatch"},
    {Action::ReportSnapshot, "reportSnapshot"},
}};

bool NeedsName(Action action) {
    return action != Action::Wait && action != Action::PlayMatch && action != Action::ReportSnapshot;
}

// Both ends count: 0 and 3600 pass, while 3600.5, -1, NaN and infinity do not.
bool InRange(double seconds) { return std::isfinite(seconds) && seconds >= 0.0 && seconds <= k_maxStepSeconds; }

}  // namespace

std::string_view ActionName(Action action) {
    for (const auto& [known, name] : k_actions) {
        if (known == action) return name;
    }
    return "?";
}

std::optional<std::vector<DriverStep>> ReadDriverScript(std::string_view text, std::string& error) {
    DriverScriptForm form;
    if (const json::Result read = json::Read(text, form); !read) {
        error = "the script is no {\"steps\": [...]} object: " + read.Message();
        return std::nullopt;
    }
    if (form.steps.size() > k_maxSteps) {
        error = "the script has more than " + std::to_string(k_maxSteps) + " steps";
        return std::nullopt;
    }
    std::vector<DriverStep> steps;
    for (std::size_t i = 0; i < form.steps.size(); ++i) {
        const DriverStepForm& entry = form.steps[i];
        const std::string where = "step " + std::to_string(i + 1) + ": ";
        DriverStep step;
        bool known = false;
        for (const auto& [action, name] : k_actions) {
            // The match is exact, so "Press" stays unknown. `known` is needed because a fresh step
            // already holds Wait, which would otherwise pass for a real match.
            if (entry.action == name) step.action = action, known = true;
        }
        if (!known) {
            error = where + "unknown action \"" + entry.action + "\"";
            return std::nullopt;
        }
        if (NeedsName(step.action) && entry.name.value_or("").empty()) {
            error = where + std::string(ActionName(step.action)) + " needs a \"name\"";
            return std::nullopt;
        }
        // Only presence is tested: an empty "text" is accepted, unlike an empty "name" above.
        if (step.action == Action::Type && !entry.text) {
            error = where + "type needs a \"text\"";
            return std::nullopt;
        }
        if (step.action == Action::Wait && !(entry.seconds && InRange(*entry.seconds))) {
            error = where + "wait needs \"seconds\" from 0 to " + std::to_string(static_cast<int>(k_maxStepSeconds));
            return std::nullopt;
        }
        if (entry.timeout && !InRange(*entry.timeout)) {
            error = where + "\"timeout\" must be from 0 to " + std::to_string(static_cast<int>(k_maxStepSeconds));
            return std::nullopt;
        }
        step.name = entry.name.value_or("");
        step.text = entry.text.value_or("");
        step.seconds = entry.seconds.value_or(0.0);
        step.timeout = entry.timeout;
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace pvpdriver
