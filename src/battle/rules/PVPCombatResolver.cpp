#include "battle/rules/PVPCombatResolver.h"

#include "battle/rules/BattleError.h"
#include "battle/rules/SnapshotManager.h"
#include "battle/rules/Tavin.h"
#include "logging/Logger.h"

namespace battle {

void PVPCombatResolver::Init(SnapshotManager& sm, const MatchData& matchData, Tavin& pTavin,
                             std::shared_ptr<const BattleTables> tables) {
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
    m_allyAliens->LoadAliens(GroupType::Ally, snapshotToLoad.player1Aliens ? snapshotToLoad.player1Aliens->gameAliens : k_none,
                             nullptr, *m_tavin);
    m_enemyAliens->LoadAliens(GroupType::Enemy,
                              snapshotToLoad.player2Aliens ? snapshotToLoad.player2Aliens->gameAliens : k_none, nullptr,
                              *m_tavin);
    m_actualPlayer = &GetPlayer(currentGroupType);
}

void PVPCombatResolver::GetAliensToAttack(GroupType attacker, bool, Targets& targets) {
    targets.clear();
    GameAlienResolver* focused = GetFocusedAlien(attacker);
    if (focused != nullptr && focused->IsAlive()) {
        targets.push_back(focused);
        return;
    }
    const GameAlienGroupResolver& rival = GetRival(attacker);
    const std::size_t living = rival.LivingCount();
    if (living == 0) return;
    const std::int32_t index = m_tavin->Next(0, static_cast<std::int32_t>(living));
    targets.push_back(rival.LivingAt(static_cast<std::size_t>(index)));
}

void PVPCombatResolver::EnemyLose() {
    logging::Logger::Instance().Info("GroupType.Enemy");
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
