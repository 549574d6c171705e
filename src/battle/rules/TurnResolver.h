#pragma once

#include "battle/rules/GameMode.h"
#include "battle/rules/GroupType.h"
#include "battle/rules/MatchData.h"
#include "battle/rules/TurnSnapshot.h"
#include "board/rules/Event.h"
#include "board/rules/SubtractiveRandom.h"

#include <cstdint>
#include <memory>
#include <string>

namespace battle {

class SnapshotManager;

// Whose turn it is, the turn number and the swaps left. A turn gives its side 2 swaps; a
// move that created a special gives one back; in PvP an invalid swap costs one too. In PvE
// the player keeps the move for the whole battle: nothing costs a swap there, so the side
// never changes.
class TurnResolver {
public:
    static constexpr std::int32_t k_defaultSwapsPerTurn = 2;

    // A seed other than -1 seeds the first-player source: with `ownRandom` one of this
    // resolver's own (a PvP match owns its state), otherwise it replaces the class-wide one;
    // -1 keeps whatever sequence the class-wide one had.
    TurnResolver(SnapshotManager& sm, const MatchData& matchData, std::int32_t pSeed, bool ownRandom = false);

    // (side, turn)
    board::Event<GroupType, std::int32_t> OnTurnChange;
    // (side, turn, remaining swaps, turn changed), after OnTurnChange
    board::Event<GroupType, std::int32_t, std::int32_t, bool> OnTurnChangeSemaforo;
    board::Event<const std::string&> OnTimerEnd; // the client has no turn timer

    // Picks the starting side and announces the first turn (turn 1, 2 swaps, not changed).
    // PvP with no first player named: a draw of 0 to 9 from the class-wide source, above 5
    // the Ally (the server's own rule, biased as it is).
    void ChooseFirstPlayer(GameMode mode);
    // Ends a move or passes the turn: a special gives a swap back; no swap left, or a
    // forced change, passes it. Raises both turn events; their subscribers still see the
    // previous TurnSnapshot.
    void ChangeTurn(bool forceChange, bool specialInCurrentRound);
    // Counts a swap as spent, whatever its name says.
    void IncrementSwapCount();
    void LoadSnapshot(const TurnSnapshot& snapshotToLoad);

    const battle::TurnSnapshot& TurnSnapshot() const { return m_currentTurnSnapshot; }
    GroupType CurrentGroupType() const { return m_currentGroupType; }
    // The player to play (its bot plays auto-play moves); none in PvE on the Enemy side.
    const std::shared_ptr<Player>& CurrentPlayer() const { return m_currentPlayer; }
    SnapshotManager& GetSnapshotManager() { return *m_snapshotManager; }
    void StartTurnTimer(const std::string&) {}
    double GetTimeleft() const { return 0.0; }

private:
    std::int32_t m_turn = 1;
    std::int32_t m_remainingSwaps = 0;
    std::int32_t k_swapsPerTurn = k_defaultSwapsPerTurn;
    GroupType m_currentGroupType = GroupType::Ally;
    std::shared_ptr<Player> m_currentPlayer;
    MatchData m_matchData;
    SnapshotManager* m_snapshotManager;
    battle::TurnSnapshot m_currentTurnSnapshot;
    std::string m_matchId;
    std::unique_ptr<board::RandomSource> m_firstPlayerRandom; // none: the class-wide one
};

} // namespace battle
