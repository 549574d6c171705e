#include "battle/rules/GameAlienGroupResolver.h"

#include "battle/rules/BattleError.h"

#include <algorithm>

namespace battle {

void GameAlienGroupResolver::Initialize(battle::GroupType group, const std::vector<data::AlienData>& aliens,
                                        Tavin& pTavin, bool isPve, const BattleTables& tables) {
    std::vector<std::unique_ptr<GameAlienResolver>> loaded;
    loaded.reserve(aliens.size());
    for (std::size_t i = 0; i < aliens.size(); ++i) {
        const data::AlienData& entry = aliens[i];
        if (!entry.Name) throw BattleError("squad entry " + std::to_string(i) + " has no species name");
        auto alien = std::make_unique<GameAlienResolver>(pTavin);
        alien->LoadGameAlienController(*entry.Name, entry.Level, entry.Every, entry.Cabronity, group, entry.Stats,
                                       entry.DadudErivi, isPve, tables);
        alien->ReceiveDamage(entry.StartDamage);
        alien->squadPosition = static_cast<std::int32_t>(i);
        if (group == GroupType::Enemy) {
            alien->OrbsToDrop = entry.OrbsToDrop;
            alien->DropsAnEgg = entry.DropsAnEgg;
        }
        loaded.push_back(std::move(alien));
    }
    Replace(group, pTavin, std::move(loaded));
}

void GameAlienGroupResolver::LoadAliens(battle::GroupType group, const std::vector<AlienSnapshot>& aliens,
                                        const std::vector<data::AlienData>* aliensData, Tavin& pTavin) {
    std::vector<std::unique_ptr<GameAlienResolver>> loaded;
    loaded.reserve(aliens.size());
    for (std::size_t i = 0; i < aliens.size(); ++i) {
        auto alien = std::make_unique<GameAlienResolver>(pTavin);
        alien->LoadGameAlienController(aliens[i].alienModel);
        alien->squadPosition = aliens[i].squadPosition;
        if (group == GroupType::Enemy && aliensData != nullptr && i < aliensData->size()) {
            alien->OrbsToDrop = (*aliensData)[i].OrbsToDrop;
            alien->DropsAnEgg = (*aliensData)[i].DropsAnEgg;
        }
        loaded.push_back(std::move(alien));
    }
    Replace(group, pTavin, std::move(loaded));
}

void GameAlienGroupResolver::Replace(battle::GroupType group, Tavin& pTavin,
                                     std::vector<std::unique_ptr<GameAlienResolver>> loaded) {
    m_groupType = group;
    m_tavin = &pTavin;
    m_squadSize = static_cast<std::int32_t>(loaded.size());
    m_gameAlienControllers = std::move(loaded);
    // Every creature's death counter, replacing any earlier handler.
    for (const auto& alien : m_gameAlienControllers) {
        alien->OnAlienDie = [this](GameAlienResolver& dead) { RefreshAlienDeads(dead); };
    }
}

GameAlienResolver* GameAlienGroupResolver::FocusedAlien(std::int32_t focusedPosition) const {
    if (focusedPosition < 0 || static_cast<std::size_t>(focusedPosition) >= m_gameAlienControllers.size()) {
        return nullptr;
    }
    return m_gameAlienControllers[static_cast<std::size_t>(focusedPosition)].get();
}

std::vector<GameAlienResolver*> GameAlienGroupResolver::Aliens() const {
    std::vector<GameAlienResolver*> living;
    living.reserve(m_gameAlienControllers.size());
    for (const auto& alien : m_gameAlienControllers) {
        if (alien->IsAlive()) living.push_back(alien.get());
    }
    return living;
}

std::vector<GameAlienResolver*> GameAlienGroupResolver::AllAliens() const {
    std::vector<GameAlienResolver*> all;
    all.reserve(m_gameAlienControllers.size());
    for (const auto& alien : m_gameAlienControllers) all.push_back(alien.get());
    return all;
}

std::vector<GameAlienResolver*> GameAlienGroupResolver::GetAlienControllers(board::ElementType alienType,
                                                                           bool onlyAlive) const {
    std::vector<GameAlienResolver*> found;
    for (const auto& alien : m_gameAlienControllers) {
        if (alien->AlienType() == alienType && (!onlyAlive || alien->IsAlive())) found.push_back(alien.get());
    }
    return found;
}

bool GameAlienGroupResolver::HasLivingAlien() const {
    return std::any_of(m_gameAlienControllers.begin(), m_gameAlienControllers.end(),
                       [](const auto& alien) { return alien->IsAlive(); });
}

} // namespace battle
