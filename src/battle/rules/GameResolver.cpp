/*
 * Builds one match from its description, connects the board, turn and combat rules through events,
 * and replaces its state from a snapshot on request. Init creates the parts in a fixed order and
 * Wire subscribes the handlers. From then on a move runs through those handlers: orbs charge
 * creatures, the end of the move makes them attack, and the turn rules then close the move. The
 * parts share the snapshot history and the sequence m_tavin, and the handlers here write the turn
 * and the sequence position into the last history entry. Init has to succeed before the other
 * calls are of use.
 */
#include "battle/rules/GameResolver.h"

#include "battle/rules/PVECombatResolver.h"
#include "battle/rules/PVPCombatResolver.h"
#include "data/PropsData.h"
#include "logging/Logger.h"

#include <algorithm>
#include <exception>
#include <set>

namespace battle {

namespace {

// An enumeration read from a number can hold a value with no enumerator, so a loaded side is
// tested before the rules use it.
bool IsSide(GroupType side) { return side == GroupType::Ally || side == GroupType::Enemy; }

// Returns the problem as text, or nothing when the positions of n creatures are exactly 0 to n-1,
// each held once, in whatever list order. Positions 2, 0, 1 pass; 0, 2, 2 fail at the third
// creature because the set already holds 2. An empty squad passes, a missing one does not.
std::optional<std::string> CheckSquad(const char* name, const std::optional<AlienGroupSnapshot>& squad) {
    if (!squad) return std::string("its ") + name + " squad is missing";
    std::set<std::int32_t> positions;
    for (const AlienSnapshot& entry : squad->gameAliens) {
        const std::int32_t position = entry.squadPosition;
        if (position < 0 || static_cast<std::size_t>(position) >= squad->gameAliens.size() ||
            !positions.insert(position).second) {
            return std::string("its ") + name + " squad holds the position " + std::to_string(position) + " of " +
                   std::to_string(squad->gameAliens.size()) + " creatures";
        }
    }
    return std::nullopt;
}

} // namespace

// A null argument picks the current tables of the run. The shared pointer keeps that set alive for
// this match even if the run later switches to another.
GameResolver::GameResolver(std::shared_ptr<const data::GameTables> tables)
    : m_gameTables(tables ? std::move(tables) : data::PropsData::Instance().Tables()) {}

GameResolver::~GameResolver() = default;

GameResolverResult GameResolver::Init(const MatchData& matchData) {
    // The history gets its first entry early in the build, so this second test also refuses
    // another try after a build that failed halfway. A new match needs a new GameResolver.
    if (m_initialized || !m_snapshotManager.GameSnapshots().empty()) {
        return GameResolverResult::Error("the match is already built");
    }
    try {
        m_matchData = matchData;
        // The opening entry has to exist before the rules start, since they are handed the history
        // and the opening turn is written into it below.
        m_snapshotManager.AddGameSnapshot(std::make_shared<GameSnapshot>());
        m_currentGameMode = ModeOf(m_matchData);
        m_tables = std::make_shared<const BattleTables>(m_gameTables, m_currentGameMode);

        m_boardResolver = std::make_unique<board::BoardResolver>(m_snapshotManager);
        // The lambda holds its own shared pointer to the tables, so the board can ask for the
        // value however long it keeps the callback.
        m_boardResolver->SetCrossBombCellsExplosion([tables = m_tables] { return tables->CrossBombCellsExplosion(); });
        board::BoardResult board;
        if (auto* pvp = std::get_if<PVPMatchData>(&m_matchData)) {
            // The match's own generators, seeded with its seed: the process-wide ones are
            // left to PvE, which continues them across matches.
            m_boardResolver->UseOwnRandom();
            board = m_boardResolver->Init(pvp->boardToLoad, m_tavin, pvp->ColorBagData, pvp->Seed);
            m_turnResolver = std::make_unique<TurnResolver>(m_snapshotManager, m_matchData, pvp->Seed, true);
            auto combat = std::make_unique<PVPCombatResolver>();
            m_pVPCombatResolver = combat.get();
            m_combatResolver = std::move(combat);
            // Swaps are counted only in PvP; a PvE match gets none of these handlers. An invalid
            // swap is counted like a valid one and also goes through ChangeTurn, which closes the
            // move without any attack.
            m_boardResolver->OnValidSwap.Add([this] { IncrementSwapCount(); });
            m_boardResolver->OnInvalidSwap.Add([this] { IncrementSwapCount(); });
            m_boardResolver->OnInvalidSwap.Add([this] { ChangeTurn(); });
            m_boardResolver->OnValidDoubleClick.Add([this] { IncrementSwapCount(); });
        } else {
            auto& pve = std::get<PVEMatchData>(m_matchData);
            m_turnResolver = std::make_unique<TurnResolver>(m_snapshotManager, m_matchData, -1);
            board = m_boardResolver->Init(pve.boardToLoad, m_tavin, pve.ColorBagData, -1);
            auto combat = std::make_unique<PVECombatResolver>();
            m_pVECombatResolver = combat.get();
            m_combatResolver = std::move(combat);
        }
        if (!board.Ok()) {
            // Only a board that failed outright aborts the match. Any other refusal just returns
            // the error. Either way m_initialized stays false.
            if (board.Failed()) Abort(board.message);
            return GameResolverResult::Error("the board cannot start: " + board.message);
        }

        m_combatResolver->Init(m_snapshotManager, m_matchData, m_tavin, m_tables);
        // Wiring follows the set-up of the board and combat rules, so what they raise while
        // starting does not reach the handlers of Wire. It precedes the choice of the first
        // player, so a turn event raised there does.
        Wire();
        m_turnResolver->ChooseFirstPlayer(m_currentGameMode);
        m_snapshotManager.GameSnapshots().front()->turnSnapshot = m_turnResolver->TurnSnapshot();
    } catch (const std::exception& error) {
        return GameResolverResult::Error(std::string("the match cannot start: ") + error.what());
    }
    m_initialized = true;
    return {};
}

// Each handler captures this, so the resolver has to stay at its address for as long as its parts
// can raise events.
void GameResolver::Wire() {
    m_combatResolver->OnNewGameSnapshot.Add([this] { OnAddNewGameSnapshot(); });
    m_boardResolver->OnDeactivateOrbs.Add([this](const board::ElementCounts& orbs) { OrbDeactivated(orbs); });
    m_boardResolver->OnMatchEnd.Add([this](bool special, int focused) { SwapMovementEnd(special, focused); });
    m_boardResolver->OnBoardFailed.Add([this](const board::BoardResult& failure) { Abort(failure.message); });
    m_turnResolver->OnTurnChange.Add([this](GroupType side, std::int32_t turn) { TurnChanged(side, turn); });
    m_turnResolver->OnTurnChangeSemaforo.Add(
        [this](GroupType side, std::int32_t turn, std::int32_t swaps, bool changed) {
            TurnChangedSemaforo(side, turn, swaps, changed);
        });
    m_turnResolver->OnTimerEnd.Add([this](const std::string& matchId) { TurnTimerEnd(matchId); });
}

// ---- The board's events --------------------------------------------------------------------

void GameResolver::OrbDeactivated(const board::ElementCounts& orbs) { m_combatResolver->CollectMatchOrbs(orbs); }

// Attacks come before the turn change because a turn change reaches the PvP combat rules through
// TurnChanged, which would give them the next side too early. The turn is copied into the history
// last, so the step records the turn as the move left it.
void GameResolver::SwapMovementEnd(bool specialInActualTurn, int focusedAlien) {
    // PVP whatever the match: the PvE resolver ignores the mode it is given.
    m_combatResolver->MakeAttacksAndCheckAliens(focusedAlien, GameMode::PVP);
    m_turnResolver->ChangeTurn(false, specialInActualTurn);
    m_snapshotManager.GetLastTurnSnapshot() = m_turnResolver->TurnSnapshot();
}

void GameResolver::IncrementSwapCount() { m_turnResolver->IncrementSwapCount(); }

// The end of a move that makes no attacks: the turn rules advance, then the last step takes over
// their new state.
void GameResolver::ChangeTurn() {
    m_turnResolver->ChangeTurn(false, false);
    m_snapshotManager.GetLastTurnSnapshot() = m_turnResolver->TurnSnapshot();
}

// ---- The turn rules' and the combat rules' events ----------------------------------------------

void GameResolver::TurnChanged(GroupType groupTurn, std::int32_t turn) {
    // The mode test also guards the pointer below: m_pVPCombatResolver is set only when Init
    // builds a PvP match and is null otherwise.
    if (m_currentGameMode != GameMode::PVP || m_gameEnd) return;
    // After the move's draws: each PvP move's step records the position the move reached.
    m_snapshotManager.GetLastGameSnapshot().tavinCnt = m_tavin.Cnt();
    m_pVPCombatResolver->SetAlienTurn(groupTurn, turn);
}

void GameResolver::TurnChangedSemaforo(GroupType groupTurn, std::int32_t turn, std::int32_t remainingSwaps,
                                       bool turnChanged) {
    if (m_currentGameMode != GameMode::PVP || m_gameEnd) return;
    if (OnTimerSemaforoChange.HasSubscribers()) OnTimerSemaforoChange.Raise(groupTurn, turn, remainingSwaps, turnChanged);
}

void GameResolver::TurnTimerEnd(const std::string& matchId) { OnTimerEnd.Raise(matchId); }

void GameResolver::Abort(const std::string& reason) {
    // The first reason is kept; later failures neither replace it nor log again.
    if (m_aborted) return;
    m_aborted = true;
    m_abortReason = reason;
    logging::Logger::Instance().Error("GameResolver: the match is aborted, the board cannot go on: " + reason);
    // Whoever drives the match calls the board and combat rules directly, so they refuse
    // on their own from now on.
    if (m_boardResolver) m_boardResolver->Halt();
    if (m_combatResolver) m_combatResolver->Halt();
}

// True means the caller must return without touching the match. The operation name goes only into
// the log line.
bool GameResolver::RefuseAborted(const char* operation) const {
    if (!m_aborted) return false;
    logging::Logger::Instance().Warning(std::string("GameResolver: ") + operation + " refused, the match is aborted");
    return true;
}

void GameResolver::OnAddNewGameSnapshot() {
    // Before any draw of the step: a single-target ultimate's random target is drawn after.
    GameSnapshot& last = m_snapshotManager.GetLastGameSnapshot();
    // A provisional turn for the new step: when a move ends, SwapMovementEnd overwrites it with
    // the turn after the move.
    last.turnSnapshot = m_turnResolver->TurnSnapshot();
    last.tavinCnt = m_tavin.Cnt();
}

// ---- Calls of the battle controller -------------------------------------------------------------

void GameResolver::ContinueGame() {
    if (RefuseAborted("continue")) return;
    // The refill comes first because it adds a step. Clearing the flag afterwards reaches that new
    // last step, which is the one GameFinished reads.
    m_combatResolver->RefillAllyAliensEnergy();
    m_snapshotManager.GetLastCombatSnapshot().gameFinished = false;
}

void GameResolver::TimeOut() {
    if (RefuseAborted("time-out")) return;
    m_turnResolver->ChangeTurn(true, false);
}

bool GameResolver::GameFinished() const {
    // m_initialized is tested first, so the history is not read before the match is built.
    return m_initialized && m_snapshotManager.GetLastGameSnapshot().combatSnapshot.gameFinished;
}

// Finds the board that belongs to a snapshot, or null when there is none to load. The pointer
// leads into the snapshot or a history entry, so it is good only while that owner keeps its board
// steps unchanged.
const board::BoardSnapshot* GameResolver::BoardAt(const std::shared_ptr<GameSnapshot>& snapshot) const {
    if (!snapshot->boardSnapshots.empty()) return &snapshot->boardSnapshots.back();
    // A step without board steps (an ultimate, a revival) left the board as the step
    // before it had it. An entry of this history finds that board there, so loading it
    // does not keep the board of the latest move; another snapshot (the server's) leaves
    // the board as it is.
    const auto& entries = m_snapshotManager.GameSnapshots();
    // Entries are compared by pointer, not by content, so a server snapshot equal to an entry
    // still counts as foreign and skips the loop. For a history with boards A, B, none, none,
    // asking for the fourth entry steps back over the third and returns B.
    const auto found = std::find(entries.begin(), entries.end(), snapshot);
    for (auto entry = found; entry != entries.end(); ) {
        if (!(*entry)->boardSnapshots.empty()) return &(*entry)->boardSnapshots.back();
        if (entry == entries.begin()) break;
        --entry;
    }
    return nullptr;
}

// Every check comes before the first change, so a refused snapshot leaves the match as it was. A
// new check belongs above OverrideLastSnapshot.
GameResolverResult GameResolver::LoadSnapshot(std::shared_ptr<GameSnapshot> snapshot) {
    if (!m_initialized) return GameResolverResult::Error("snapshot refused: the match is not built");
    if (!snapshot) return GameResolverResult::Error("snapshot refused: there is none");
    const GameSnapshot& s = *snapshot;
    if (!Tavin::IsValidPosition(s.tavinCnt)) {
        return GameResolverResult::Error("snapshot refused: its sequence position " + std::to_string(s.tavinCnt) +
                                         " lies outside 0.." + std::to_string(Tavin::k_length - 1));
    }
    if (!IsSide(s.turnSnapshot.currentPlayer) || !IsSide(s.combatSnapshot.actualPlayerGroup)) {
        return GameResolverResult::Error("snapshot refused: a side is neither Ally nor Enemy");
    }
    for (const auto& [name, squad] : {std::pair{"Ally", &s.combatSnapshot.player1Aliens},
                                      std::pair{"Enemy", &s.combatSnapshot.player2Aliens}}) {
        if (const auto problem = CheckSquad(name, *squad)) return GameResolverResult::Error("snapshot refused: " + *problem);
    }
    // Rounds count from 1: with three rounds, 1 to 3 pass while 0 and 4 are refused. The pointer
    // is null in PvP, where the round is not checked.
    if (m_pVECombatResolver != nullptr &&
        (s.combatSnapshot.currentRound < 1 ||
         s.combatSnapshot.currentRound > static_cast<std::int32_t>(m_pVECombatResolver->getRounds().size()))) {
        return GameResolverResult::Error("snapshot refused: its round " + std::to_string(s.combatSnapshot.currentRound) +
                                         " is not a round of the level");
    }
    // The board checks its own part and changes nothing when it refuses, so it goes first.
    if (const board::BoardSnapshot* boardStep = BoardAt(snapshot)) {
        const board::BoardResult board = m_boardResolver->LoadSnapshot(*boardStep);
        if (!board.Ok()) return GameResolverResult::Error(board.message);
    }
    // The shared pointer is copied rather than moved, so s stays valid for the loads below.
    m_snapshotManager.OverrideLastSnapshot(snapshot);
    m_turnResolver->LoadSnapshot(s.turnSnapshot);
    m_combatResolver->LoadSnapshot(s.combatSnapshot, s.turnSnapshot.currentPlayer);
    m_tavin.SetCnt(s.tavinCnt);
    return {};
}

} // namespace battle
