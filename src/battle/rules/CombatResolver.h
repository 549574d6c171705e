#pragma once

#include "battle/rules/BattleTables.h"
#include "battle/rules/CombatSnapshot.h"
#include "battle/rules/GameAlienGroupResolver.h"
#include "battle/rules/GameMode.h"
#include "battle/rules/GroupType.h"
#include "battle/rules/MatchData.h"
#include "board/rules/BoardSnapshot.h"
#include "board/rules/Event.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace battle {

class SnapshotManager;
class Tavin;

// The two squads of a match and what the board does to them: each cascade step charges
// the acting side's creatures of the cleared elements, and at the end of the move those
// creatures attack, element against element. Every outcome goes into the last game
// snapshot. Ally is always the local player. The base of the PvP and PvE resolvers.
class CombatResolver {
public:
    using Targets = std::vector<GameAlienResolver*>;

    CombatResolver();
    virtual ~CombatResolver() = default;
    CombatResolver(const CombatResolver&) = delete;
    CombatResolver& operator=(const CombatResolver&) = delete;

    // Keeps the history, the sequence and the tables, and starts two empty squads. Throws
    // BattleError for data a battle cannot start from.
    virtual void Init(SnapshotManager& sm, const MatchData& matchData, Tavin& pTavin,
                      std::shared_ptr<const BattleTables> tables);
    // Reloads the squads from a snapshot (the base does nothing).
    virtual void LoadSnapshot(const CombatSnapshot& snapshotToLoad, GroupType currentGroupType);
    // The move's attacks: every creature that took orbs, in the order it first took
    // them, with targets taken afresh for each.
    virtual void MakeAllAliensAttack(std::int32_t focusedAlien, GameMode mode);
    // The base: the rival's focused creature if it lives, else every living rival. The
    // targets replace what `targets` held.
    virtual void GetAliensToAttack(GroupType attacker, bool isUltimate, Targets& targets);
    virtual void EnemyLose();
    // After a hit that left its target alive (only the PvE resolver acts on it).
    virtual void AttackEnd(bool isUltimate, GameAlienResolver& attacker, GameAlienResolver& hittedAlien,
                           std::int32_t numAliens, float absortion);
    // The mode the ultimates of this resolver run in.
    virtual GameMode UltimateMode() const = 0;

    // One cascade step's cleared orbs by element, in the board's order.
    void CollectMatchOrbs(const board::ElementCounts& deactivatedOrbElements);
    void MakeAttacksAndCheckAliens(std::int32_t focusedAlien, GameMode mode);
    // Opens a new step and, when the user's side is acting and its ultimate is ready,
    // resolves it. A refused ultimate still leaves its (empty) step.
    void MakeUltimateAttack(GroupType group, std::int32_t pos, std::int32_t focusedTarget);
    // After a board failure ended the match: ultimates are refused (logged) and change nothing.
    void Halt() { m_halted = true; }
    // A continue: opens a step and brings the Ally squad back to full life.
    void RefillAllyAliensEnergy();
    // One attack in single precision: per target, ceiling(v x ceiling(m x b / n)).
    void Attack(GameAlienResolver& attacker, const Targets& aliensToAttack, float orbsCollected, GameMode mode,
                bool isUltimate);
    void FillSnapshotInfo();
    void CheckAliensDead();
    void BattleResult(GroupType groupType);
    // One entry per creature in squad order: kept entries get a fresh model copy, missing
    // ones are appended, extra ones removed.
    static void RefreshAlienGroupSnapshotModel(AlienGroupSnapshot& groupSnapshot, const GameAlienGroupResolver& group);

    Targets GetAllAliensToAttack(GroupType attacker);
    GameAlienResolver* GetFocusedAlien(GroupType attacker);
    GameAlienGroupResolver& GetRival(GroupType attacker);
    GameAlienGroupResolver& GetPlayer(GroupType groupType);
    bool IsPlayerTurn(GroupType group) const;
    AlienGroupSnapshot* GetSnapshotCurrentAlienGroup();
    void SetFocusedAlienPosition(GroupType group, std::int32_t pos);
    std::int32_t GetFocusedAlienPosition(GroupType group);
    std::vector<AlienSnapshot> GetAliensByElement(board::ElementType alienType, GroupType group);

    GameAlienGroupResolver& EnemyAliens() { return *m_enemyAliens; }
    GameAlienGroupResolver& AllyAliens() { return *m_allyAliens; }
    const GameAlienGroupResolver& EnemyAliens() const { return *m_enemyAliens; }
    const GameAlienGroupResolver& AllyAliens() const { return *m_allyAliens; }
    SnapshotManager& GetSnapshotManager() { return *m_snapshotManager; }
    Tavin& GetTavin() { return *m_tavin; }
    const BattleTables& Tables() const { return *m_tables; }
    // The acting side; Ally until the first turn event of a PvP match.
    GroupType ActualPlayerGroup() const;
    GroupType Winner() const { return m_winner; }

    // Raised whenever the resolver opens a new game snapshot.
    board::Event<> OnNewGameSnapshot;

protected:
    // The rival's focused creature if it lives, else the living rival at the index that
    // `draw`(number of living rivals) answers; nothing, and no draw, when none lives.
    template <class Draw>
    void FocusedOrDrawnTarget(GroupType attacker, Targets& targets, Draw draw) {
        targets.clear();
        GameAlienResolver* focused = GetFocusedAlien(attacker);
        if (focused != nullptr && focused->IsAlive()) {
            targets.push_back(focused);
            return;
        }
        const GameAlienGroupResolver& rival = GetRival(attacker);
        const std::size_t living = rival.LivingCount();
        if (living == 0) return;
        targets.push_back(rival.LivingAt(static_cast<std::size_t>(draw(static_cast<std::int32_t>(living)))));
    }

    CombatSnapshot& LastCombatSnapshot();
    // AddGameSnapshot, FillSnapshotInfo, OnNewGameSnapshot.
    void OpenGameSnapshot();
    // Both group snapshots of the last combat snapshot brought up to the squads.
    void RefreshGroupSnapshots();

    Tavin* m_tavin = nullptr;
    std::unique_ptr<GameAlienGroupResolver> m_allyAliens;
    std::unique_ptr<GameAlienGroupResolver> m_enemyAliens;
    // Orbs each acting creature took during the move, in the order of first collection;
    // empty between moves.
    std::vector<std::pair<GameAlienResolver*, std::int32_t>> m_collectedOrbs;
    // Working lists kept from move to move: the attackers being played and one attack's
    // targets.
    std::vector<std::pair<GameAlienResolver*, std::int32_t>> m_attackers;
    Targets m_targets;
    GameAlienGroupResolver* m_actualPlayer = nullptr;
    SnapshotManager* m_snapshotManager = nullptr;
    std::shared_ptr<const BattleTables> m_tables;
    std::int32_t m_turn = 0;
    GroupType m_winner = GroupType::Ally;
    bool m_halted = false;
};

} // namespace battle
