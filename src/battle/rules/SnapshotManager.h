#pragma once

#include "battle/rules/GameSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace battle {

// The history of one match. Entries are shared: a loaded snapshot is appended as the
// same object as the entry it came from, so a writer of the last entry changes both.
class SnapshotManager {
public:
    SnapshotManager() = default;

    // Gives the snapshot a new empty board list and combat snapshot (its turn and sequence
    // position stay), appends it and selects it.
    void AddGameSnapshot(std::shared_ptr<GameSnapshot> snapshot);
    // Appends the snapshot unchanged (a loaded one).
    void OverrideLastSnapshot(std::shared_ptr<GameSnapshot> pGameSnapshot);

    // The getters of the last entry expect it to exist: the first entry is added when the
    // match starts.
    GameSnapshot& GetLastGameSnapshot();
    const GameSnapshot& GetLastGameSnapshot() const;
    std::shared_ptr<GameSnapshot> GetLastGameSnapshotShared() const;
    std::vector<board::BoardSnapshot>& GetAllBoardSnapshots();
    board::BoardSnapshot& GetLastBoardSnapshot();
    void AddBoardSnapshot(board::BoardSnapshot boardSnapshot);
    CombatSnapshot& GetLastCombatSnapshot();
    TurnSnapshot& GetLastTurnSnapshot();

    // Opens an ultimate in the last combat snapshot with a fresh snapshot of its user.
    void AddNewUltimateSnapshot(AlienSnapshot user, bool isHeal);
    // The ultimate opened last, or null when the step has none.
    AlienUltimate* GetCurrentUltimateSnapshot();

    // Moves the selection by `next`; outside the history it goes to the last entry.
    // Answers the selected entry (null for an empty history).
    std::shared_ptr<GameSnapshot> ChangeSelectedGameSnapshot(std::int32_t next);
    void ChangeLoadedGameSnapshot() { m_snapshotLoaded = m_currentSnapshotIndex; }
    // Drops every entry after the loaded one, last first.
    void RemoveNextSnapshots();

    // Where the history stands: its length, selection and whether the board view has
    // caught up. Rolling back to a mark drops every entry added since and restores the
    // rest; the entries kept are not touched, so a mark taken before a move opens its
    // entry undoes that move's recording.
    struct Mark {
        std::size_t count = 0;
        std::int32_t current = -1;
        std::int32_t loaded = -1;
        bool allBoardSnapshotsManaged = true;
    };
    Mark GetMark() const;
    void RollBackTo(const Mark& mark);

    const std::vector<std::shared_ptr<GameSnapshot>>& GameSnapshots() const { return m_gameSnapshots; }
    std::int32_t CurrentSnapshotIndex() const { return m_currentSnapshotIndex; }
    std::int32_t SnapshotLoaded() const { return m_snapshotLoaded; }

    // True when the board view has replayed every board step recorded so far.
    bool allBoardSnapshotsManaged = true;

private:
    std::vector<std::shared_ptr<GameSnapshot>> m_gameSnapshots;
    std::int32_t m_currentSnapshotIndex = -1;
    std::int32_t m_snapshotLoaded = -1;
};

} // namespace battle
