#pragma once

#include "json/Record.h"

#include <cstdint>
#include <string>

namespace tutorial {

// The tutorials. The profile, the game tables and the profile commands carry them by
// member name (TutorialNameText), never by number.
enum class TutorialName : std::int32_t {
    Tutorial_StartCombat = 0,
    Tutorial_HatchEgg = 1,
    Tutorial_ModifyYourTeam = 2,
    Tutorial_ContinueAdventure = 3,
    Tutorial_Prefight = 4,
    TUTORIAL_ULTIMATE = 5,
    Tutorial_FinalTutorial = 6,
    Tutorial_ReplayLevel = 7,
    Tutorial_Pokedex = 8,
    Tutorial_TitanPrefight = 9,
    Tutorial_TitanPostfight = 10,
    Tutorial_PVP = 11,
};

// The member name ("Tutorial_HatchEgg"); empty for a value outside the list.
std::string TutorialNameText(TutorialName name);

} // namespace tutorial

KARVO_JSON_ENUM(tutorial::TutorialName, Tutorial_StartCombat, Tutorial_HatchEgg, Tutorial_ModifyYourTeam,
                Tutorial_ContinueAdventure, Tutorial_Prefight, TUTORIAL_ULTIMATE, Tutorial_FinalTutorial,
                Tutorial_ReplayLevel, Tutorial_Pokedex, Tutorial_TitanPrefight, Tutorial_TitanPostfight, Tutorial_PVP);
