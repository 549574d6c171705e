#include "modes/LeagueController.h"

#include <memory>

#include "data/GameTables.h"
#include "data/PropsData.h"

namespace modes {

namespace {

const LeagueController::Leagues& LeaguesOf(const std::shared_ptr<const data::GameTables>& tables) {
    static const LeagueController::Leagues k_none;
    return tables && tables->Leagues.Has() ? *tables->Leagues : k_none;
}

}  // namespace

data::LeaguesInfo LeagueController::getCurrentLeague(int trophies) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    return getCurrentLeague(LeaguesOf(tables), trophies);
}

data::LeaguesInfo LeagueController::getCurrentLeague(const Leagues& leagues, int trophies) {
    const data::LeaguesInfo* best = nullptr;
    for (const auto& [name, league] : leagues) {
        if (league.Goal <= trophies && (best == nullptr || league.Goal > best->Goal)) best = &league;
    }
    if (best != nullptr) return *best;
    return leagues.empty() ? data::LeaguesInfo{} : leagues.begin()->second;
}

data::LeaguesInfo LeagueController::getNextLeague(int trophies) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    return getNextLeague(LeaguesOf(tables), trophies);
}

data::LeaguesInfo LeagueController::getNextLeague(const Leagues& leagues, int trophies) {
    const data::LeaguesInfo current = getCurrentLeague(leagues, trophies);
    const data::LeaguesInfo* next = nullptr;
    for (const auto& [name, league] : leagues) {
        if (league.Goal > current.Goal && (next == nullptr || league.Goal < next->Goal)) next = &league;
    }
    return next != nullptr ? *next : current;
}

std::string LeagueController::getLeagueName(int goal) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    return getLeagueName(LeaguesOf(tables), goal);
}

std::string LeagueController::getLeagueName(const Leagues& leagues, int goal) {
    for (const auto& [name, league] : leagues) {
        if (league.Goal == goal) return name;
    }
    return "Unknown";
}

}  // namespace modes
