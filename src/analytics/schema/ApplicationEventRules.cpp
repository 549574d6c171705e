/*
 * Decides whether a finished tutorial yields an action event, and builds that event.
 */
#include "analytics/schema/ApplicationEventRules.h"

#include <string>

namespace analytics {

std::optional<events::application::ActionTriggeredEvent> TutorialFinishedEvent(std::string_view tutorialName) {
    if (tutorialName != k_finalTutorialName) return std::nullopt;
    events::application::ActionTriggeredEvent event;
    // Gives "complete.tutorial.Tutorial_FinalTutorial". The explicit std::string is needed because
    // a literal and a string_view cannot be joined with +.
    event.ActionName = "complete.tutorial." + std::string(tutorialName);
    event.Trigger = "backend";
    event.TriggerType = events::application::TriggerType::Automatic;
    return event;
}

}  // namespace analytics
