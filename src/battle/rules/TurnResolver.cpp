/*
 * Keeps the side to play, the turn number and the swaps left, and tells subscribers about them
 * after each step. ChooseFirstPlayer comes first and announces the opening turn through
 * ChangeTurn. After that a spent swap is counted by IncrementSwapCount, and the turn passes only
 * when ChangeTurn next runs.
 */
#include "battle/rules/TurnResolver.h"

#include "battle/rules/BattleMath.h"
#include "battle/rules/BattleRandom.h"
#include "logging/Logger.h"

namespace battle {

TurnResolver::TurnResolver(SnapshotManager& sm, const MatchData& matchData, std::int32_t pSeed, bool ownRandom)
    : m_matchData(matchData), m_snapshotManager(&sm) {
    if (pSeed == -1) return;
    if (ownRandom) {
        m_firstPlayerRandom = std::make_unique<board::SubtractiveRandom>(pSeed);
    } else {
        BattleRandom::ReseedFirstPlayer(pSeed);
    }
}

void TurnResolver::ChooseFirstPlayer(GameMode mode) {
    const auto* pvp = std::get_if<PVPMatchData>(&m_matchData);
    if (mode == GameMode::PVP && pvp != nullptr) {
        if (pvp->FirstPlayer.empty()) {
            board::RandomSource& random = m_firstPlayerRandom ? *m_firstPlayerRandom : BattleRandom::FirstPlayer();
            // A draw of 5 still gives Enemy and 6 gives Ally, so four of the ten values favour
            // Ally.
            m_currentGroupType = random.Next(0, 10) > 5 ? GroupType::Ally : GroupType::Enemy;
        } else {
            // A missing Player1 counts as no match and gives Enemy.
            m_currentGroupType = pvp->Player1 && pvp->FirstPlayer == pvp->Player1->ID ? GroupType::Ally : GroupType::Enemy;
        }
        m_currentPlayer = m_currentGroupType == GroupType::Ally ? pvp->Player1 : pvp->Player2;
        logging::Logger::Instance().Info("[TurnResolver] " + (m_currentPlayer ? m_currentPlayer->ID : std::string()) +
                                         " is the first.");
    } else {
        m_currentGroupType = GroupType::Ally;
        const auto* pve = std::get_if<PVEMatchData>(&m_matchData);
        m_currentPlayer = pve != nullptr ? pve->Player1 : nullptr;
    }
    // Must be set before the call below: the count starts at 0, and ChangeTurn would take that as
    // a used-up turn and pass it at once.
    m_remainingSwaps = k_swapsPerTurn;
    ChangeTurn(false, false);
}

void TurnResolver::ChangeTurn(bool forceChange, bool specialInCurrentRound) {
    // The swap is given back before the test for 0, so a special made with the last swap goes from
    // 0 to 1 and keeps the turn.
    if (specialInCurrentRound) m_remainingSwaps = WrappingAdd(m_remainingSwaps, 1);
    bool turnChanged = false;
    if (m_remainingSwaps == 0 || forceChange) {
        m_turn = WrappingAdd(m_turn, 1);
        m_remainingSwaps = k_swapsPerTurn;
        const auto* pvp = std::get_if<PVPMatchData>(&m_matchData);
        if (m_currentGroupType == GroupType::Enemy) {
            m_currentGroupType = GroupType::Ally;
            m_currentPlayer = pvp != nullptr ? pvp->Player1 : nullptr;
        } else {
            m_currentGroupType = GroupType::Enemy;
            m_currentPlayer = pvp != nullptr ? pvp->Player2 : nullptr;
        }
        turnChanged = true;
    }
    OnTurnChange.Raise(m_currentGroupType, m_turn);
    OnTurnChangeSemaforo.Raise(m_currentGroupType, m_turn, m_remainingSwaps, turnChanged);
    m_currentTurnSnapshot = battle::TurnSnapshot{m_currentGroupType, m_turn, m_remainingSwaps, turnChanged};
}

// Only counts; it passes nothing and raises no event. From 2 swaps, the first call leaves 1 and
// ChangeTurn keeps the side; the second leaves 0 and ChangeTurn passes the turn.
void TurnResolver::IncrementSwapCount() { m_remainingSwaps = WrappingSub(m_remainingSwaps, 1); }

// Overwrites the state without raising the turn events, so subscribers hear nothing until the next
// ChangeTurn.
void TurnResolver::LoadSnapshot(const battle::TurnSnapshot& snapshotToLoad) {
    m_currentTurnSnapshot = snapshotToLoad;
    m_turn = snapshotToLoad.turn;
    m_remainingSwaps = snapshotToLoad.remainingSwaps;
    m_currentGroupType = snapshotToLoad.currentPlayer;
}

} // namespace battle
