#pragma once

#include "analytics/schema/ApplicationEvents.h"

#include <optional>
#include <string_view>

namespace analytics {

inline constexpr std::string_view k_finalTutorialName = "Tutorial_FinalTutorial";

// The event that recording a finished (or skipped) tutorial adds to the rule's response:
// only the final tutorial, named exactly so (letter case too), has one. Its action name is
// "complete.tutorial." and the name, triggered automatically by "backend".
std::optional<events::application::ActionTriggeredEvent> TutorialFinishedEvent(std::string_view tutorialName);

}  // namespace analytics
