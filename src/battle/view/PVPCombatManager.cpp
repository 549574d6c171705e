/*
 * Settles a match between two players on screen: the winning row celebrates, and after a pause the
 * result is shown and the alien animations stop. BattleResult runs this as a named routine, and
 * ForgetResult stops it by that same name, so the two strings must stay equal.
 */
#include "battle/view/PVPCombatManager.h"

#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"

namespace battle {

void PVPCombatManager::SetAlienTurn(GroupType groupType, std::int32_t turn) {
    (void)turn;
    m_actualPlayer = groupType == GroupType::Ally ? m_allyAliens : m_enemyAliens;
}

void PVPCombatManager::BattleResult(GroupType groupType) { StartCoroutine(ManageResult(groupType), "ManageResult"); }

void PVPCombatManager::EnemyLose() {
    OnPlayerWin(true);
    m_winner = GroupType::Ally;
    StopAlienAnimations();
}

void PVPCombatManager::ForgetResult() {
    StopCoroutine("ManageResult");
    m_winner = GroupType::Ally;
}

// groupType is the side that lost, so Enemy makes the allies celebrate. A missing row skips the
// celebration but not the wait.
engine::Routine PVPCombatManager::ManageResult(GroupType groupType) {
    if (groupType != GroupType::Ally) {
        if (GameAlienGroup* allies = AllyAliens()) {
            const auto sounds = CelebrationSounds(*allies);
            allies->PlayGroupAllyVictory(&sounds);
        }
        co_await engine::WaitForSeconds{k_celebrationSeconds};
        EnemyLose();
        co_return;
    }
    if (GameAlienGroup* enemies = EnemyAliens()) enemies->PlayGroupAllyVictory(nullptr);
    co_await engine::WaitForSeconds{k_celebrationSeconds};
    OnPlayerWin(false);
    m_winner = GroupType::Enemy;
    StopAlienAnimations();
}

}  // namespace battle
