#pragma once

#include <string>

#include "data/GameTableRecords.h"
#include "json/OrderedMap.h"

namespace modes {

// The league panel of the PvP lobby. For now its type-wide lookups over the
// game tables' leagues (in the tables' order), which the PvP result screen
// shares.
class LeagueController {
public:
    using Leagues = json::OrderedMap<std::string, data::LeaguesInfo>;

    // The forms without a table read the loaded game tables (no league before
    // they are loaded).
    //
    // The league with the greatest goal not above `trophies` (the first of equal
    // goals); the table's first league when none qualifies; an empty league when
    // the table has none.
    static data::LeaguesInfo getCurrentLeague(int trophies);
    static data::LeaguesInfo getCurrentLeague(const Leagues& leagues, int trophies);
    // Among the leagues whose goal is above the current one's, the smallest (the
    // first of equal goals); the current league itself at the top.
    static data::LeaguesInfo getNextLeague(int trophies);
    static data::LeaguesInfo getNextLeague(const Leagues& leagues, int trophies);
    // The first league whose goal is `goal`; "Unknown" when none is.
    static std::string getLeagueName(int goal);
    static std::string getLeagueName(const Leagues& leagues, int goal);
};

}  // namespace modes
