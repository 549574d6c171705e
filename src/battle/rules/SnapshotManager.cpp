/*
 * Keeps a match's history as a list of shared entries, with writers working on the last one
 * through the getters. Two indexes move apart from the list's end: the selected entry, used for
 * browsing, and the loaded entry, after which RemoveNextSnapshots cuts.
 */
#include "battle/rules/SnapshotManager.h"

#include <algorithm>
#include <cassert>

namespace battle {

void SnapshotManager::AddGameSnapshot(std::shared_ptr<GameSnapshot> snapshot) {
    assert(snapshot && "AddGameSnapshot needs a snapshot");
    // Clears the passed object itself, so every other holder of it loses these steps too.
    snapshot->boardSnapshots.clear();
    snapshot->combatSnapshot = CombatSnapshot{};
    m_gameSnapshots.push_back(std::move(snapshot));
    m_currentSnapshotIndex = m_snapshotLoaded = static_cast<std::int32_t>(m_gameSnapshots.size()) - 1;
}

void SnapshotManager::OverrideLastSnapshot(std::shared_ptr<GameSnapshot> pGameSnapshot) {
    assert(pGameSnapshot && "OverrideLastSnapshot needs a snapshot");
    // Both indexes stay where they were, unlike in AddGameSnapshot.
    m_gameSnapshots.push_back(std::move(pGameSnapshot));
}

GameSnapshot& SnapshotManager::GetLastGameSnapshot() {
    assert(!m_gameSnapshots.empty() && "the history has no entry yet");
    return *m_gameSnapshots.back();
}

const GameSnapshot& SnapshotManager::GetLastGameSnapshot() const {
    assert(!m_gameSnapshots.empty() && "the history has no entry yet");
    return *m_gameSnapshots.back();
}

std::shared_ptr<GameSnapshot> SnapshotManager::GetLastGameSnapshotShared() const {
    return m_gameSnapshots.empty() ? nullptr : m_gameSnapshots.back();
}

std::vector<board::BoardSnapshot>& SnapshotManager::GetAllBoardSnapshots() { return GetLastGameSnapshot().boardSnapshots; }

board::BoardSnapshot& SnapshotManager::GetLastBoardSnapshot() {
    auto& boards = GetAllBoardSnapshots();
    assert(!boards.empty() && "the last entry has no board step");
    return boards.back();
}

void SnapshotManager::AddBoardSnapshot(board::BoardSnapshot boardSnapshot) {
    GetAllBoardSnapshots().push_back(std::move(boardSnapshot));
    // A new step means the board view is behind again.
    allBoardSnapshotsManaged = false;
}

CombatSnapshot& SnapshotManager::GetLastCombatSnapshot() { return GetLastGameSnapshot().combatSnapshot; }

TurnSnapshot& SnapshotManager::GetLastTurnSnapshot() { return GetLastGameSnapshot().turnSnapshot; }

void SnapshotManager::AddNewUltimateSnapshot(AlienSnapshot user, bool isHeal) {
    AlienUltimate ultimate;
    ultimate.isHeal = isHeal;
    ultimate.AlienUltimateAttack.Attacker = std::move(user);
    GetLastCombatSnapshot().alienUltimateAttackers.push_back(std::move(ultimate));
}

AlienUltimate* SnapshotManager::GetCurrentUltimateSnapshot() {
    auto& ultimates = GetLastCombatSnapshot().alienUltimateAttackers;
    // The pointer leads into the list, so opening another ultimate can invalidate it.
    return ultimates.empty() ? nullptr : &ultimates.back();
}

std::shared_ptr<GameSnapshot> SnapshotManager::ChangeSelectedGameSnapshot(std::int32_t next) {
    if (m_gameSnapshots.empty()) return nullptr;
    const auto last = static_cast<std::int64_t>(m_gameSnapshots.size()) - 1;
    const std::int64_t index = static_cast<std::int64_t>(m_currentSnapshotIndex) + next;
    // Stepping before the start wraps to the end, while stepping past the end stays there: with
    // five entries, index 0 and -1 select 4, and index 4 and +1 also select 4. The sum is 64-bit
    // so that a large step cannot overflow.
    m_currentSnapshotIndex = static_cast<std::int32_t>(index < 0 || index > last ? last : index);
    return m_gameSnapshots[static_cast<std::size_t>(m_currentSnapshotIndex)];
}

void SnapshotManager::RemoveNextSnapshots() {
    // With entry 2 loaded out of five, three are kept and entries 4 and 3 go. A loaded index of -1
    // keeps none.
    const std::int64_t keep = static_cast<std::int64_t>(m_snapshotLoaded) + 1;
    while (static_cast<std::int64_t>(m_gameSnapshots.size()) > std::max<std::int64_t>(keep, 0)) {
        m_gameSnapshots.pop_back();
    }
}

SnapshotManager::Mark SnapshotManager::GetMark() const {
    return {m_gameSnapshots.size(), m_currentSnapshotIndex, m_snapshotLoaded, allBoardSnapshotsManaged};
}

void SnapshotManager::RollBackTo(const Mark& mark) {
    // Rolling back can only drop entries, so a mark with more entries than the history cannot be
    // restored.
    assert(mark.count <= m_gameSnapshots.size() && "a mark of a longer history");
    while (m_gameSnapshots.size() > mark.count) m_gameSnapshots.pop_back();
    // The indexes return together with the length, so they fit the shortened list again.
    m_currentSnapshotIndex = mark.current;
    m_snapshotLoaded = mark.loaded;
    allBoardSnapshotsManaged = mark.allBoardSnapshotsManaged;
}

} // namespace battle
