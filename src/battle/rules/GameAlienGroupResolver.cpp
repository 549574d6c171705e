/*
 * Builds a squad from level data or from snapshots and answers which of its creatures exist or
 * still live. Both loads fill a local list and hand it to Replace as the last step, which takes
 * ownership, rebuilds the list of raw pointers and connects the death counter. The queries ask the
 * creatures themselves whether they live and do not consult that counter.
 */
#include "battle/rules/GameAlienGroupResolver.h"

#include "battle/rules/BattleError.h"

#include <algorithm>
#include <cassert>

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
        // Has to follow the load, which starts the creature at full life: 100 life with a
        // StartDamage of 30 leaves 70. A creature that dies here still joins the squad and keeps
        // its position.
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

// No start damage is applied here, because the copied model already holds the remaining life. Dead
// creatures are loaded too, with the Alive flag of their model.
void GameAlienGroupResolver::LoadAliens(battle::GroupType group, const std::vector<AlienSnapshot>& aliens,
                                        const std::vector<data::AlienData>* aliensData, Tavin& pTavin) {
    std::vector<std::unique_ptr<GameAlienResolver>> loaded;
    loaded.reserve(aliens.size());
    for (std::size_t i = 0; i < aliens.size(); ++i) {
        auto alien = std::make_unique<GameAlienResolver>(pTavin);
        alien->LoadGameAlienController(aliens[i].alienModel);
        alien->squadPosition = aliens[i].squadPosition;
        // Rewards are matched by index, not by squadPosition. With three snapshots and two data
        // entries, the third creature gets no reward from here, and a null list gives none to the
        // whole squad.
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
    // Read before the move below, which leaves the local list empty.
    m_squadSize = static_cast<std::int32_t>(loaded.size());
    m_gameAlienControllers = std::move(loaded);
    // The assignment above destroyed the previous creatures, so the old raw pointers must go
    // before anything walks the squad.
    m_squad.clear();
    m_squad.reserve(m_gameAlienControllers.size());
    // Every creature's death counter, replacing any earlier handler.
    for (const auto& alien : m_gameAlienControllers) {
        // The handler captures this squad's address, which is one reason the class must not be
        // copied.
        alien->OnAlienDie = [this](GameAlienResolver& dead) { RefreshAlienDeads(dead); };
        m_squad.push_back(alien.get());
    }
}

// The position is an index into the squad list; the squadPosition stored in the creature is not
// consulted. The sign is tested before the cast to an unsigned type.
GameAlienResolver* GameAlienGroupResolver::FocusedAlien(std::int32_t focusedPosition) const {
    if (focusedPosition < 0 || static_cast<std::size_t>(focusedPosition) >= m_gameAlienControllers.size()) {
        return nullptr;
    }
    return m_squad[static_cast<std::size_t>(focusedPosition)];
}

std::vector<GameAlienResolver*> GameAlienGroupResolver::Aliens() const {
    std::vector<GameAlienResolver*> living;
    living.reserve(m_squad.size());
    for (GameAlienResolver* alien : m_squad) {
        if (alien->IsAlive()) living.push_back(alien);
    }
    return living;
}

std::vector<GameAlienResolver*> GameAlienGroupResolver::AllAliens() const { return m_squad; }

std::vector<GameAlienResolver*> GameAlienGroupResolver::GetAlienControllers(board::ElementType alienType,
                                                                           bool onlyAlive) const {
    std::vector<GameAlienResolver*> found;
    for (GameAlienResolver* alien : m_squad) {
        if (alien->AlienType() == alienType && (!onlyAlive || alien->IsAlive())) found.push_back(alien);
    }
    return found;
}

bool GameAlienGroupResolver::HasLivingAlien() const {
    return std::any_of(m_squad.begin(), m_squad.end(), [](const GameAlienResolver* alien) { return alien->IsAlive(); });
}

std::size_t GameAlienGroupResolver::LivingCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_squad.begin(), m_squad.end(), [](const GameAlienResolver* alien) { return alien->IsAlive(); }));
}

GameAlienResolver* GameAlienGroupResolver::LivingAt(std::size_t i) const {
    for (GameAlienResolver* alien : m_squad) {
        // The decrement runs only for living creatures, because && stops at a dead one. For a
        // dead, a living and a living creature with i = 1, the second lowers i to 0 and the third
        // is returned.
        if (alien->IsAlive() && i-- == 0) return alien;
    }
    // Stops a debug build when i is too large. With NDEBUG defined the assert vanishes and the
    // caller gets null.
    assert(false && "LivingAt past the living creatures");
    return nullptr;
}

} // namespace battle
