/*
 * Resolves combat between two players, whose squads are both built from the match description and
 * have no rounds. Targets that are not focused are drawn from the shared sequence in m_tavin, so
 * the number and order of draws must stay the same on both sides. Beating the rival's squad once
 * ends the match.
 */
#include "battle/rules/PVPCombatResolver.h"

#include "battle/rules/BattleError.h"
#include "battle/rules/SnapshotManager.h"
#include "battle/rules/Tavin.h"
#include "logging/Logger.h"

namespace battle {

void PVPCombatResolver::Init(SnapshotManager& sm, const MatchData& matchData, Tavin& pTavin,
                             std::shared_ptr<const BattleTables> tables) {
    // The base takes over `tables`, so the squads below are built with m_tables.
    CombatResolver::Init(sm, matchData, pTavin, std::move(tables));
    const auto* pvp = std::get_if<PVPMatchData>(&matchData);
    if (pvp == nullptr || !pvp->Player1 || !pvp->Player2) throw BattleError("a PvP match needs both players");
    m_allyAliens->Initialize(GroupType::Ally, pvp->Player1->AliensData, pTavin, false, *m_tables);
    m_enemyAliens->Initialize(GroupType::Enemy, pvp->Player2->AliensData, pTavin, false, *m_tables);
    CombatSnapshot& combat = LastCombatSnapshot();
    combat.player1Aliens = AlienGroupSnapshot::FromSquad(*m_allyAliens);
    combat.player2Aliens = AlienGroupSnapshot::FromSquad(*m_enemyAliens);
}

void PVPCombatResolver::LoadSnapshot(const CombatSnapshot& snapshotToLoad, GroupType currentGroupType) {
    static const std::vector<AlienSnapshot> k_none;
    // Neither squad gets round data, hence the null; a squad absent from the snapshot loads as
    // empty.
    m_allyAliens->LoadAliens(GroupType::Ally, snapshotToLoad.player1Aliens ? snapshotToLoad.player1Aliens->gameAliens : k_none,
                             nullptr, *m_tavin);
    m_enemyAliens->LoadAliens(GroupType::Enemy,
                              snapshotToLoad.player2Aliens ? snapshotToLoad.player2Aliens->gameAliens : k_none, nullptr,
                              *m_tavin);
    // The acting squad comes from the argument, not from the snapshot's own actualPlayerGroup.
    m_actualPlayer = &GetPlayer(currentGroupType);
}

void PVPCombatResolver::GetAliensToAttack(GroupType attacker, bool, Targets& targets) {
    FocusedOrDrawnTarget(attacker, targets, [this](std::int32_t living) { return m_tavin->Next(0, living); });
}

void PVPCombatResolver::EnemyLose() {
    logging::Logger::Instance().Info("GroupType.Enemy");
    // The winner is kept both here and in the snapshot, so the two have to be set together.
    m_winner = GroupType::Ally;
    CombatSnapshot& combat = LastCombatSnapshot();
    combat.gameFinished = true;
    combat.winner = GroupType::Ally;
}

void PVPCombatResolver::SetAlienTurn(GroupType groupType, std::int32_t turn) {
    m_turn = turn;
    m_actualPlayer = &GetPlayer(groupType);
}

} // namespace battle
