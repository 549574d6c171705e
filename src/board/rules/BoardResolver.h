#pragma once

#include "battle/rules/SnapshotManager.h"
#include "battle/rules/Tavin.h"
#include "board/rules/BoardModel.h"
#include "board/rules/BoardResult.h"
#include "board/rules/BoardSnapshot.h"
#include "board/rules/CellList.h"
#include "board/rules/Event.h"
#include "board/rules/OrbControllerNoView.h"
#include "board/rules/OrbModel.h"
#include "board/rules/SubtractiveRandom.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace board {

// The authoritative board of one match. Every call that starts a move settles it with all
// its cascades before it returns and records each step as a BoardSnapshot in the last game
// snapshot. The server runs the same rules in PvP and compares boards, bags and sequence
// positions, so every order below is part of the contract.
class BoardResolver {
public:
    using Match = std::vector<Vector2Integer>;
    // The tables' cross reach (k_CrossBombCellsExplosion), read each time a cross fires.
    using CrossReachProvider = std::function<float()>;
    // Until the tables are wired in: the four neighbours, the reach the board view draws.
    static constexpr float k_defaultCrossBombCellsExplosion = 1.0f;
    // The most cascade passes one move may take. Real cascades end after a handful; this
    // only backs up the repeat check, which stops a cascade that cycles much earlier.
    static constexpr int k_maxCascadePasses = 500;

    explicit BoardResolver(battle::SnapshotManager& snapshotManager);

    // From now on the board draws (a generated bag, a reshuffle, the hint's coin) from a
    // generator of its own, which Init's seed seeds, instead of the process-wide
    // BoardRandom: a PvP match owns its state, so two matches in one process (a server's)
    // draw exactly as each would alone. Call before Init.
    void UseOwnRandom() { m_ownsRandom = true; }

    // Per step, the removed orbs by element in first-occurrence order; this order is the
    // attack order of the battle.
    Event<const ElementCounts&> OnDeactivateOrbs;
    Event<> OnValidSwap;
    Event<> OnValidDoubleClick;
    Event<> OnInvalidSwap;
    // (the swap's own matches made a special, the focused enemy position)
    Event<bool, int> OnMatchEnd;
    // A swap or double tap failed (a reshuffle without a layout, a cascade that never
    // comes to rest). Raised after the move has been undone, instead of OnMatchEnd.
    Event<const BoardResult&> OnBoardFailed;

    // Start-up. A given, non-empty bag becomes the resolver's list and rotates in place as
    // orbs are drawn, so a later match handed the same list continues where this one left
    // it; otherwise 100 elements are drawn from the board's generator. A seed other than -1
    // reseeds that generator (PvP: the resolver's own after UseOwnRandom, otherwise the
    // shared one); -1 continues the shared one (PvE). A board to load and a bag
    // are validated first: Refused leaves everything as it was.
    BoardResult Init(std::optional<BoardGrid<OrbModel>> boardToLoad, battle::Tavin& tavin,
                     std::shared_ptr<std::vector<ElementType>> colourBag, std::int32_t seed);

    // The player's swap. Counters, when given, receive the counts of the swap's own pass;
    // cascades count into orbesDestroyed. Cells off the board are refused unrecorded.
    // A move that fails (ReshuffleFailed, CascadeFailed) is undone whole before it
    // returns: board, bag, sequence position, counters and history are as they were
    // before it, and OnBoardFailed is raised.
    BoardResult SwapOrbs(Vector2Integer orb1, Vector2Integer orb2, int focusedEnemyPosition,
                         OrbesDestroyed* counters = nullptr);
    // Fires the unfired special at the cell (Ok), or answers NoSpecial / Refused.
    BoardResult CheckSpecialDoubleClick(Vector2Integer cell, int focusedEnemyPosition);
    // After a failure that ended the match: every later swap and double tap is refused
    // (Refused, logged) and changes nothing.
    void Halt() { m_halted = true; }
    bool Halted() const { return m_halted; }
    // PvP resynchronisation: board and bag from a snapshot, specials unfired again.
    BoardResult LoadSnapshot(const BoardSnapshot& snapshot);

    // The element at the cell, Count off the board; the bot asks it for every cell it looks at.
    ElementType GetOrbTypeAt(Vector2Integer cell) const {
        return BoardModel::Contains(cell) ? m_board[cell.x][cell.y].ElementType() : ElementType::Count;
    }
    const BoardGrid<OrbControllerNoView>& Board() const { return m_board; }
    battle::SnapshotManager& GetSnapshotManager() { return *m_snapshotManager; }
    std::vector<BoardSnapshot>& GetBoardSnapshots() { return m_snapshotManager->GetAllBoardSnapshots(); }
    const std::vector<ElementType>& OrbElements() const { return orbElements; }
    const board::BoardModel& BoardModel() const { return m_boardModel; }

    // Takes n elements from the front of the bag, each going round to its back.
    std::vector<ElementType> GenerateElementOrbs(int n);
    void EmptyBoard();
    void ShuffleList(std::vector<ElementType>& list);

    void SetCrossBombCellsExplosion(CrossReachProvider provider) { m_crossBombCellsExplosion = std::move(provider); }

    // Matching, read-only: the match through a cell (pivot first) or empty; whether an
    // element would line up with the two cells to its left or below; the longest match
    // through any cell of a match.
    Match CheckMatch(int x, int y) const;
    bool WillCreateMatch(ElementType element, int x, int y) const;
    Match GetBestMatch(const Match& match) const;

    // Hints: candidates in scan order, the chosen one (coin flips from the shared
    // generator) and the swap that shows it. Not for a client's display: in PvP the coin
    // is a draw from the match's generator that the server's copy never makes; the view
    // shows the hint each snapshot records.
    std::vector<Match> GetPossibleMatches() const;
    bool MatchContainsASpecial(const Match& candidate) const;
    std::optional<Match> GetSuggestedMatch() const;
    std::optional<SuggestedMatch> GetSwappablePosition(const Match& candidate);

    // The choice among candidates: the shortest wins; among equally short ones a
    // candidate without a special replaces one with a special, any other tie is a coin
    // (one is drawn even for the first candidate). A lone special is only the fallback.
    static std::optional<Match> ChooseSuggestedMatch(const std::vector<Match>& candidates,
                                                     const std::function<bool(const Match&)>& containsSpecial,
                                                     RandomSource& random);
    // The removal order of a step: by column only, with the server's unstable sort.
    static void SortByColumn(Match& cells);
    // The cascade's cells after a step: each removed cell's column from its row up, in
    // removal order, each cell once.
    static Match CellsToCheckAfter(const Match& removed);

    static bool IsHorizontalMatch(const Match& cells);
    static bool IsVerticalMatch(const Match& cells);

    battle::Tavin* tavin = nullptr;
    std::optional<BoardGrid<OrbModel>> boardToLoad;
    OrbesDestroyed orbesDestroyed;

private:
    // The runs of the pivot's element next to a cell, from distance 1 outward.
    struct MatchRuns {
        std::int8_t up = 0;
        std::int8_t down = 0;
        std::int8_t right = 0;
        std::int8_t left = 0;
        // The cells of the match through the cell, or 0 for none.
        int Size() const;
    };
    // A hint candidate as found on the board: a lone unfired special, or a cell and the
    // element that would line up there, with the lengths of that element's runs next to
    // it (up, down, left, right). Its cells are those runs, in that order.
    struct Candidate {
        Vector2Integer cell;
        ElementType element = ElementType::Fire;
        bool lone = false;
        std::array<std::int8_t, 4> runs{};
        int Size() const { return lone ? 1 : runs[0] + runs[1] + runs[2] + runs[3]; }
    };
    // At most one lone special and one candidate per other element for every cell.
    static constexpr std::size_t k_maxCandidates = k_boardCells * 5;
    // A match kept by a matching pass, with its cells as a mask for the overlap test.
    struct KeptMatch {
        MatchCells cells;
        CellMask mask;
    };
    // Explosion waves, one after the other in one list; no cell occurs twice.
    struct Waves {
        BoardCells cells;
        std::array<std::uint8_t, k_boardCells + 1> ends{};
        std::size_t count = 0;
        std::span<const Vector2Integer> Wave(std::size_t i) const {
            const std::size_t begin = i == 0 ? 0 : ends[i - 1];
            return cells.Span().subspan(begin, ends[i] - begin);
        }
    };

    int RunLength(Vector2Integer cell, Vector2Integer direction, ElementType element) const;
    MatchRuns RunsAt(Vector2Integer cell) const;
    // Appends the match through the cell, pivot first: the column runs, then the row runs.
    template <class List>
    void AppendMatch(Vector2Integer pivot, const MatchRuns& runs, List& cells) const;
    // The cell of `match` whose own match is the longest, the earlier one on a tie, or
    // none when no cell has a match; the sizes found are kept in `sizes` (by cell, -1 for
    // not yet known) for later cells.
    std::optional<Vector2Integer> BestMatchCell(std::span<const Vector2Integer> match,
                                                std::array<std::int8_t, k_boardCells>& sizes) const;

    BoardResult GenerateBoard();
    BoardResult CheckIfThereAreMatches();
    BoardResult ReshuffleBoard();
    // One attempt; throws std::out_of_range when the sequence position is invalid.
    bool ShuffleBoard();

    // The candidates in scan order into `storage`; answers how many. With `firstOnly` it
    // stops at the first one.
    std::size_t FindCandidates(std::span<Candidate> storage, bool firstOnly) const;
    template <class List>
    void AppendCandidateCells(const Candidate& candidate, List& cells) const;
    bool CandidateContainsASpecial(const Candidate& candidate) const;
    bool AnySpecial(std::span<const Vector2Integer> cells) const;
    // The index of the chosen candidate, or none when there is none.
    std::optional<std::size_t> ChooseCandidate(std::span<const Candidate> candidates, RandomSource& random) const;
    // The resolver's own generator once UseOwnRandom and a seed made it, else BoardRandom.
    RandomSource& Random() const;
    std::optional<SuggestedMatch> SwappablePosition(std::span<const Vector2Integer> candidate);

    // One matching pass: records its step, counts, places specials and removes the rest.
    // Leaves the removed cells in removal order in `removed` (empty when the pass found
    // nothing, and then nothing is recorded).
    void CheckMatches(std::span<const Vector2Integer> positions, bool bFirstMatch, OrbesDestroyed* counters,
                      BoardCells& removed);
    void SetSpecial(Vector2Integer cell, ElementType element, OrbType orbType, bool bFirstMatch);
    void ManageSpecialIterations(std::span<const Vector2Integer> startingCells, Waves& waves);
    void CheckSpecialOrbs(std::span<const Vector2Integer> wave, BoardCells& hit);
    void CalculateBombPositions(ElementType element, BoardCells& cells) const;
    // Records the waves as the step's disabledOrbsIterations.
    void StoreWaves(const Waves& waves);
    // Sorts the cells in place by column, removes them, refills and raises OnDeactivateOrbs.
    void DeactivateMatchOrbs(BoardCells& cells);
    void FellOrbs(std::span<const Vector2Integer> removed);
    CellMovements CalculateOrbMovements(int x, int lowestRow, std::span<const Vector2Integer> removed) const;
    static void CellsToCheckAfter(std::span<const Vector2Integer> removed, BoardCells& toCheck);
    // The cascade after a step until the board comes to rest, then the hint or reshuffle
    // and OnMatchEnd.
    BoardResult CheckMatchesAfterMatch(BoardCells& removed);

    // What a move changes, taken before it starts, so that a failed move can be undone.
    // The bag itself is only read during a move (draws move the ring index), and the
    // counters only grow, so their sizes and values before the move undo them.
    struct CountsMark {
        std::size_t size = 0;
        std::array<std::pair<ElementType, int>, 6> entries{};
        std::optional<ElementCounts> whole; // a map with more entries than elements, kept whole
        static CountsMark Of(const ElementCounts& counts);
        void Restore(ElementCounts& counts) const;
    };
    struct CountersMark {
        CountsMark total;
        CountsMark four;
        CountsMark five;
        static CountersMark Of(const OrbesDestroyed& counters);
        void Restore(OrbesDestroyed& counters) const;
    };
    struct MoveStart {
        battle::SnapshotManager::Mark history;
        BoardGrid<OrbControllerNoView> board;
        CountersMark counted;
        std::optional<CountersMark> given;
        std::int32_t tavinCnt = 0;
    };
    MoveStart StartMove(const OrbesDestroyed* counters) const;
    // A move's result; a failed move is rolled back to its start and reported.
    BoardResult EndMove(BoardResult result, const MoveStart& start, OrbesDestroyed* counters);

    ElementType DrawElement();
    std::vector<ElementType> DrawElements(int n);
    // Turns the list so that it starts at the ring index again; every public call ends so.
    void SettleBag();

    int CrossReach() const;
    BoardSnapshot& CurrentStep() { return m_snapshotManager->GetLastBoardSnapshot(); }
    void StoreBoard(BoardSnapshot& snapshot) const;
    bool RefuseOffBoard(const char* operation, Vector2Integer cell) const;
    bool RefuseHalted(const char* operation) const;

    battle::SnapshotManager* m_snapshotManager;
    // Removed orbs waiting to come back as new orbs, first in first out; empty between steps.
    std::vector<OrbControllerNoView> m_disabledOrbsQueue;
    std::size_t m_disabledOrbsHead = 0;
    BoardGrid<OrbControllerNoView> m_board{};
    board::BoardModel m_boardModel;
    std::shared_ptr<std::vector<ElementType>> m_newOrbsBag;
    bool m_ownsRandom = false;
    std::unique_ptr<RandomSource> m_ownRandom;
    bool m_specialInActualTurn = false;
    int m_focusedEnemyAlienPosition = -1;
    CellMovements m_reshuffleMovements;
    std::vector<ElementType> orbElements;
    CrossReachProvider m_crossBombCellsExplosion;
    // Where the next draw is read in m_newOrbsBag during a call; 0 between calls.
    std::size_t m_bagHead = 0;
    bool m_halted = false;

    // Working storage reused by every move, so that a move allocates only what it records.
    std::array<KeptMatch, k_boardCells> m_kept;
    std::array<Candidate, k_maxCandidates> m_candidates;
    ElementCounts m_stepCounts;
};

} // namespace board
