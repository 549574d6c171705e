#pragma once

#include "battle/rules/CombatSnapshot.h"
#include "battle/rules/GameAlienResolver.h"
#include "battle/rules/GroupType.h"
#include "data/AlienData.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace battle {

class BattleTables;
class Tavin;

// One squad. The creatures keep their addresses for as long as the squad holds them
// (a reload replaces them all), so the lists handed out stay valid until the next load.
class GameAlienGroupResolver {
public:
    GameAlienGroupResolver() = default;
    GameAlienGroupResolver(const GameAlienGroupResolver&) = delete;
    GameAlienGroupResolver& operator=(const GameAlienGroupResolver&) = delete;

    // Loads a squad from level or player data. Life already lost (StartDamage) is taken
    // before the squad attaches its death counter, so a creature that dies of it is not
    // counted. Throws BattleError for data a battle cannot start from, leaving the squad
    // as it was.
    void Initialize(battle::GroupType group, const std::vector<data::AlienData>& aliens, Tavin& pTavin, bool isPve,
                    const BattleTables& tables);
    // Loads a squad from a snapshot: model copies, positions from the snapshot, an enemy's
    // rewards from the level data at the same index when given. The death count stays.
    void LoadAliens(battle::GroupType group, const std::vector<AlienSnapshot>& aliens,
                    const std::vector<data::AlienData>* aliensData, Tavin& pTavin);

    // The creature at a position, dead or alive; none for -1 or a position past the squad.
    GameAlienResolver* FocusedAlien(std::int32_t focusedPosition) const;
    // New lists, in squad order: the living creatures; all of them; those of one element.
    std::vector<GameAlienResolver*> Aliens() const;
    std::vector<GameAlienResolver*> AllAliens() const;
    std::vector<GameAlienResolver*> GetAlienControllers(board::ElementType alienType, bool onlyAlive) const;
    // Every creature in squad order, read in place: the rules walk the squads many times
    // a move and need no list of their own. Valid until the next load.
    std::span<GameAlienResolver* const> Squad() const { return m_squad; }
    bool HasLivingAlien() const;
    std::size_t LivingCount() const;
    // The i-th living creature in squad order; i below LivingCount().
    GameAlienResolver* LivingAt(std::size_t i) const;

    void ResetRoundAliens() { m_aliensDead = 0; }
    void RefreshAlienDeads(GameAlienResolver&) { ++m_aliensDead; }
    bool IsAllGroupDead() const { return m_aliensDead == m_squadSize; }

    battle::GroupType GroupType() const { return m_groupType; }
    std::size_t Size() const { return m_gameAlienControllers.size(); }
    std::int32_t AliensDead() const { return m_aliensDead; }

    // The position the other side aims at; -1 for none.
    std::int32_t FocusedAlienPosition = -1;

private:
    // The squad becomes the loaded creatures, each counted by the squad when it dies.
    void Replace(battle::GroupType group, Tavin& pTavin, std::vector<std::unique_ptr<GameAlienResolver>> loaded);

    Tavin* m_tavin = nullptr;
    battle::GroupType m_groupType = GroupType::Ally;
    std::vector<std::unique_ptr<GameAlienResolver>> m_gameAlienControllers;
    std::vector<GameAlienResolver*> m_squad; // the same creatures, as handed out
    std::int32_t m_aliensDead = 0;
    std::int32_t m_squadSize = 0;
};

} // namespace battle
