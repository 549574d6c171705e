#pragma once

#include "battle/rules/BattleTables.h"
#include "battle/rules/CombatResolver.h"
#include "battle/rules/GameMode.h"
#include "battle/rules/MatchData.h"
#include "battle/rules/SnapshotManager.h"
#include "battle/rules/Tavin.h"
#include "battle/rules/TurnResolver.h"
#include "board/rules/BoardResolver.h"
#include "board/rules/Event.h"

#include <cstdint>
#include <memory>
#include <string>

namespace data {
struct GameTables;
}

namespace battle {

class PVECombatResolver;
class PVPCombatResolver;

// What building a match or loading a snapshot came to.
struct GameResolverResult {
    bool ok = true;
    std::string message;

    explicit operator bool() const { return ok; }
    static GameResolverResult Error(std::string text) { return {false, std::move(text)}; }
};

// The rules side of one match: the history, the fixed sequence, the board, turn and
// combat rules, wired together. After Init the board resolver drives it: each cascade
// step charges creatures, each move's end makes them attack, checks the dead and ends the
// move or the turn. Nothing here uses the presentation. Not copyable or movable: its
// parts hold references to each other.
class GameResolver {
public:
    // The tables the match reads; by default the current set of the run, kept for the
    // whole match.
    explicit GameResolver(std::shared_ptr<const data::GameTables> tables = nullptr);
    ~GameResolver();
    GameResolver(const GameResolver&) = delete;
    GameResolver& operator=(const GameResolver&) = delete;

    // Builds and wires the match; once. Refused, with a message, when the data cannot
    // start a battle (an unknown species, a level without stats, a missing tuning value,
    // a bad board or bag); the resolver is then not usable. A board the bag cannot fill,
    // or one without any layout to reshuffle to, also aborts the match (see Aborted).
    GameResolverResult Init(const MatchData& matchData);
    bool Initialized() const { return m_initialized; }

    // After a paid continue: the Ally squad back to full life in a new step, the match
    // not finished any more.
    void ContinueGame();
    // Forces the turn over (the server's time-out).
    void TimeOut();
    // Replaces the match state by a snapshot (the server's, at resynchronisation, or an
    // earlier entry of the history): turn, board, squads and sequence position. Outside
    // input, checked first: refused (and nothing changed) when its sequence position lies
    // outside the sequence, a side is not Ally or Enemy, a squad is missing or holds a
    // position outside it, or its board or bag cannot stand on a board. The snapshot
    // becomes the last entry of the history. An entry of this history without board
    // steps (an ultimate, a revival) brings the board of the nearest earlier entry that
    // has one.
    GameResolverResult LoadSnapshot(std::shared_ptr<GameSnapshot> snapshot);

    board::BoardResolver& GetBoardResolver() { return *m_boardResolver; }
    const board::BoardResolver& GetBoardResolver() const { return *m_boardResolver; }
    TurnResolver& GetTurnResolver() { return *m_turnResolver; }
    CombatResolver& GetCombatResolver() { return *m_combatResolver; }
    const CombatResolver& GetCombatResolver() const { return *m_combatResolver; }
    SnapshotManager& GetSnapshotManager() { return m_snapshotManager; }
    const SnapshotManager& GetSnapshotManager() const { return m_snapshotManager; }
    GameMode getCurrentGameMode() const { return m_currentGameMode; }
    Tavin& GetTavin() { return m_tavin; }
    const MatchData& GetMatchData() const { return m_matchData; }
    // True once the last step decided the match.
    bool GameFinished() const;
    // True once a board failure ended the match undecided: a board the colour bag cannot
    // fill, a reshuffle that finds no layout, a cascade that never comes to rest. A move
    // that failed is undone on the board and in the history, which ends with the last
    // complete move; nothing more is played in an aborted match: swaps, double taps,
    // ultimates, time-outs and continues are refused with a log line and change nothing.
    bool Aborted() const { return m_aborted; }
    const std::string& AbortReason() const { return m_abortReason; }

    board::Event<const std::string&> OnTimerEnd;
    board::Event<GroupType, std::int32_t, std::int32_t, bool> OnTimerSemaforoChange;

private:
    void Wire();
    void OrbDeactivated(const board::ElementCounts& orbs);
    void SwapMovementEnd(bool specialInActualTurn, int focusedAlien);
    void IncrementSwapCount();
    void ChangeTurn();
    void OnAddNewGameSnapshot();
    void TurnChanged(GroupType groupTurn, std::int32_t turn);
    void TurnChangedSemaforo(GroupType groupTurn, std::int32_t turn, std::int32_t remainingSwaps, bool turnChanged);
    void TurnTimerEnd(const std::string& matchId);
    void Abort(const std::string& reason);
    const board::BoardSnapshot* BoardAt(const std::shared_ptr<GameSnapshot>& snapshot) const;
    bool RefuseAborted(const char* operation) const;

    std::shared_ptr<const data::GameTables> m_gameTables;
    std::shared_ptr<const BattleTables> m_tables;
    SnapshotManager m_snapshotManager;
    Tavin m_tavin;
    MatchData m_matchData;
    std::unique_ptr<board::BoardResolver> m_boardResolver;
    std::unique_ptr<TurnResolver> m_turnResolver;
    std::unique_ptr<CombatResolver> m_combatResolver;
    PVPCombatResolver* m_pVPCombatResolver = nullptr; // the same object, when the match is PvP
    PVECombatResolver* m_pVECombatResolver = nullptr;
    GameMode m_currentGameMode = GameMode::PVE;
    bool m_gameEnd = false; // guards the turn events; the client never sets it
    bool m_initialized = false;
    bool m_aborted = false;
    std::string m_abortReason;
    std::int32_t m_player1ID = 1;
    std::int32_t m_player2ID = 2;
};

} // namespace battle
