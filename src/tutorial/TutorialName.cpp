/*
 * Turns a tutorial's enum value into its member name as text.
 */
#include "tutorial/TutorialName.h"

namespace tutorial {

std::string TutorialNameText(TutorialName name) { return std::string(json::EnumToName(name)); }

} // namespace tutorial
