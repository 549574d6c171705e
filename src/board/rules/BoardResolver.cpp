#include "board/rules/BoardResolver.h"

#include "board/rules/BoardRandom.h"
#include "board/rules/IntrospectiveSort.h"
#include "logging/Logger.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <stdexcept>
#include <string>
#include <utility>

namespace board {

namespace {

constexpr int k_columns = BoardModel::k_columnCount;
constexpr int k_rows = BoardModel::k_rowCount;
constexpr int k_generatedBagSize = 100;

std::size_t IndexOf(Vector2Integer cell) { return static_cast<std::size_t>(cell.x * k_rows + cell.y); }

// The removal order of a step: by column only, with the server's unstable sort.
void SortCellsByColumn(std::span<Vector2Integer> cells) {
    IntrospectiveSort(cells, [](Vector2Integer a, Vector2Integer b) { return a.x < b.x ? -1 : (a.x > b.x ? 1 : 0); });
}

std::string CellText(Vector2Integer cell) {
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

BoardResult Error(BoardStatus status, std::string message) {
    logging::Logger::Instance().Error("BoardResolver: " + message);
    return {status, std::move(message)};
}

std::optional<std::string> FindInvalidBagElement(const std::vector<ElementType>& bag) {
    for (std::size_t i = 0; i < bag.size(); ++i) {
        if (!IsBoardElement(bag[i])) {
            return "colour bag entry " + std::to_string(i) + " is " + std::to_string(static_cast<int>(bag[i])) +
                   " (expected 0 to 5)";
        }
    }
    return std::nullopt;
}

// Tells a cascade that cycles. A pass depends only on the board (elements, orb types and
// specials still to fire), the bag's rotation and the cells the pass checks, so once these
// come round again the cascade repeats for good. One earlier state is kept, replaced at
// doubling distances (Brent's cycle finding): memory stays that of one board however long
// the cascade, and a cycle is found within a few times its length and lead-in. The bag
// list is only read during a move, so its rotation is compared through the ring index.
class RepeatWatch {
public:
    // Answers the earlier pass whose starting state this pass repeats, or nothing.
    std::optional<int> Seen(int pass, const BoardGrid<OrbControllerNoView>& board, const std::vector<ElementType>& bag,
                            std::size_t head, std::span<const Vector2Integer> toCheck) {
        if (m_savedPass != 0 && m_board == board && SameCells(toCheck) && SameBag(bag, head)) return m_savedPass;
        if (++m_sinceSaved >= m_distance) {
            m_savedPass = pass;
            m_board = board;
            m_head = head;
            m_toCheck.clear();
            for (const Vector2Integer cell : toCheck) m_toCheck.push_back(cell);
            m_distance *= 2;
            m_sinceSaved = 0;
        }
        return std::nullopt;
    }

private:
    bool SameBag(const std::vector<ElementType>& bag, std::size_t head) const {
        const std::size_t size = bag.size();
        for (std::size_t i = 0; i < size; ++i) {
            if (bag[(m_head + i) % size] != bag[(head + i) % size]) return false;
        }
        return true;
    }
    bool SameCells(std::span<const Vector2Integer> toCheck) const {
        return std::equal(m_toCheck.begin(), m_toCheck.end(), toCheck.begin(), toCheck.end());
    }

    int m_savedPass = 0;
    int m_distance = 1;
    int m_sinceSaved = 0;
    BoardGrid<OrbControllerNoView> m_board{};
    std::size_t m_head = 0;
    BoardCells m_toCheck;
};

// The choice among hint candidates, given each one's size and whether it holds a special
// (asked only on a tie): the shortest wins; a lone special is only the fallback.
template <class SizeOf, class ContainsSpecial>
std::optional<std::size_t> ChooseIndex(std::size_t count, SizeOf sizeOf, ContainsSpecial containsSpecial,
                                       RandomSource& random) {
    std::optional<std::size_t> best;
    std::optional<std::size_t> fallback;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t size = sizeOf(i);
        if (size == 1) {
            fallback = i;
            continue;
        }
        if (best && size > sizeOf(*best)) continue;
        if (best && size < sizeOf(*best)) {
            best = i;
        } else if (best && !containsSpecial(i) && containsSpecial(*best)) {
            best = i;
        } else if (random.Next(2) == 1 || !best) {
            best = i;
        }
    }
    return best ? best : fallback;
}

} // namespace

BoardResolver::BoardResolver(battle::SnapshotManager& snapshotManager)
    : m_snapshotManager(&snapshotManager),
      orbElements{ElementType::Fire, ElementType::Water, ElementType::Plant, ElementType::Light, ElementType::Shadow} {}

// ---- Start-up, bag, loading -------------------------------------------------------------

BoardResult BoardResolver::Init(std::optional<BoardGrid<OrbModel>> board, battle::Tavin& sequence,
                                std::shared_ptr<std::vector<ElementType>> colourBag, std::int32_t seed) {
    if (board) {
        const auto invalid = FindInvalidCell(
            *board, [](const OrbModel& orb) { return orb.elementType; }, [](const OrbModel& orb) { return orb.orbType; });
        if (invalid) return Error(BoardStatus::Refused, "board to load refused: " + *invalid);
    }
    const bool bagGiven = colourBag && !colourBag->empty();
    if (bagGiven) {
        if (const auto invalid = FindInvalidBagElement(*colourBag)) {
            return Error(BoardStatus::Refused, "colour bag refused: " + *invalid);
        }
    }
    if (m_snapshotManager->GameSnapshots().empty()) {
        return Error(BoardStatus::Refused, "Init needs the match's first game snapshot in the history");
    }

    tavin = &sequence;
    if (seed != -1) {
        if (m_ownsRandom) {
            m_ownRandom = std::make_unique<SubtractiveRandom>(seed);
        } else {
            BoardRandom::Reseed(seed);
        }
    }

    m_boardModel = board::BoardModel{};
    boardToLoad = std::move(board);
    m_board = {};

    if (bagGiven) {
        m_newOrbsBag = std::move(colourBag);
    } else {
        m_newOrbsBag = std::make_shared<std::vector<ElementType>>();
        m_newOrbsBag->reserve(k_generatedBagSize);
        RandomSource& random = Random();
        for (int i = 0; i < k_generatedBagSize; ++i) {
            m_newOrbsBag->push_back(static_cast<ElementType>(random.Next(0, 5)));
        }
    }

    m_bagHead = 0;
    m_snapshotManager->AddBoardSnapshot(BoardSnapshot{});
    BoardResult result = GenerateBoard();
    if (result.Ok()) result = CheckIfThereAreMatches();
    SettleBag();
    return result;
}

RandomSource& BoardResolver::Random() const { return m_ownRandom ? *m_ownRandom : BoardRandom::Instance(); }

BoardResult BoardResolver::GenerateBoard() {
    if (boardToLoad) {
        for (int x = 0; x < k_columns; ++x) {
            for (int y = 0; y < k_rows; ++y) m_board[x][y].Set((*boardToLoad)[x][y]);
        }
        return {};
    }
    // The bag is a fixed cycle: a cell that has rejected every entry of one period will
    // reject them all forever. No bag that can fill a board reaches this bound, so
    // generated boards stay identical to the server's.
    const std::size_t period = m_newOrbsBag->size();
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) {
            std::size_t rejected = 0;
            while (true) {
                const ElementType element = DrawElement();
                if (!WillCreateMatch(element, x, y)) {
                    m_board[x][y].Set(element, OrbType::BoardOrb);
                    break;
                }
                if (++rejected >= period) {
                    return Error(BoardStatus::GenerationFailed,
                                 "the colour bag cannot fill cell " + CellText({x, y}) +
                                     ": every one of its " + std::to_string(period) + " entries completes a line");
                }
            }
        }
    }
    return {};
}

std::vector<ElementType> BoardResolver::GenerateElementOrbs(int n) {
    std::vector<ElementType> drawn = DrawElements(n);
    SettleBag();
    return drawn;
}

// Inside a call the bag is read through a ring index; the list itself turns only once,
// when the call ends (SettleBag), so between calls it reads exactly as if every draw had
// moved its first item to the back.
ElementType BoardResolver::DrawElement() {
    const std::vector<ElementType>& bag = *m_newOrbsBag;
    const ElementType element = bag[m_bagHead];
    if (++m_bagHead == bag.size()) m_bagHead = 0;
    return element;
}

std::vector<ElementType> BoardResolver::DrawElements(int n) {
    std::vector<ElementType> drawn;
    if (n <= 0) return drawn;
    drawn.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) drawn.push_back(DrawElement());
    return drawn;
}

void BoardResolver::SettleBag() {
    if (m_bagHead == 0 || !m_newOrbsBag) return;
    std::rotate(m_newOrbsBag->begin(), m_newOrbsBag->begin() + static_cast<std::ptrdiff_t>(m_bagHead),
                m_newOrbsBag->end());
    m_bagHead = 0;
}

void BoardResolver::EmptyBoard() {
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) m_disabledOrbsQueue.push_back(m_board[x][y]);
    }
}

void BoardResolver::ShuffleList(std::vector<ElementType>& list) {
    RandomSource& random = Random();
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
        const int j = random.Next(i, count);
        std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    }
}

BoardResult BoardResolver::LoadSnapshot(const BoardSnapshot& snapshot) {
    const auto invalid = FindInvalidCell(
        snapshot.board, [](const BoardInfo& cell) { return cell.ElementType; },
        [](const BoardInfo& cell) { return cell.OrbType; });
    if (invalid) return Error(BoardStatus::Refused, "snapshot refused: " + *invalid);
    if (snapshot.m_orbsBag.empty()) return Error(BoardStatus::Refused, "snapshot refused: its colour bag is empty");
    if (const auto badBag = FindInvalidBagElement(snapshot.m_orbsBag)) {
        return Error(BoardStatus::Refused, "snapshot refused: " + *badBag);
    }
    m_newOrbsBag = std::make_shared<std::vector<ElementType>>(snapshot.m_orbsBag);
    m_bagHead = 0;
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) m_board[x][y].Set(snapshot.board[x][y].ElementType, snapshot.board[x][y].OrbType);
    }
    return {};
}

// ---- Moves --------------------------------------------------------------------------------

bool BoardResolver::RefuseOffBoard(const char* operation, Vector2Integer cell) const {
    if (BoardModel::Contains(cell)) return false;
    logging::Logger::Instance().Warning(std::string("BoardResolver: ") + operation + " refused, cell " + CellText(cell) +
                                        " is off the board");
    return true;
}

bool BoardResolver::RefuseHalted(const char* operation) const {
    if (!m_halted) return false;
    logging::Logger::Instance().Warning(std::string("BoardResolver: ") + operation + " refused, the match is aborted");
    return true;
}

BoardResult BoardResolver::SwapOrbs(Vector2Integer orb1, Vector2Integer orb2, int focusedEnemyPosition,
                                    OrbesDestroyed* counters) {
    if (RefuseHalted("swap")) return {BoardStatus::Refused, "the match is aborted"};
    if (RefuseOffBoard("swap", orb1) || RefuseOffBoard("swap", orb2)) {
        return {BoardStatus::Refused, "swap cell off the board"};
    }
    m_focusedEnemyAlienPosition = focusedEnemyPosition;
    std::swap(m_board[orb1.x][orb1.y], m_board[orb2.x][orb2.y]);
    if (RunsAt(orb1).Size() == 0 && RunsAt(orb2).Size() == 0) {
        if (OnInvalidSwap.HasSubscribers()) OnInvalidSwap.Raise();
        std::swap(m_board[orb1.x][orb1.y], m_board[orb2.x][orb2.y]);
        return {BoardStatus::InvalidSwap, {}};
    }
    MoveStart start = StartMove(counters);
    // Taken after the exchange: undoing the move puts the two orbs back as well.
    std::swap(start.board[orb1.x][orb1.y], start.board[orb2.x][orb2.y]);
    m_snapshotManager->AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
    if (OnValidSwap.HasSubscribers()) OnValidSwap.Raise();
    const std::array<Vector2Integer, 2> swapped{orb1, orb2};
    BoardCells removed;
    CheckMatches(swapped, true, counters, removed);
    return EndMove(CheckMatchesAfterMatch(removed), start, counters);
}

BoardResult BoardResolver::CheckSpecialDoubleClick(Vector2Integer cell, int focusedEnemyPosition) {
    if (RefuseHalted("double tap")) return {BoardStatus::Refused, "the match is aborted"};
    if (RefuseOffBoard("double tap", cell)) return {BoardStatus::Refused, "double tap cell off the board"};
    m_focusedEnemyAlienPosition = focusedEnemyPosition;
    if (!m_board[cell.x][cell.y].HasSpecial()) return {BoardStatus::NoSpecial, {}};

    const MoveStart start = StartMove(nullptr);
    m_snapshotManager->AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
    m_snapshotManager->AddBoardSnapshot(BoardSnapshot{});
    Waves waves;
    ManageSpecialIterations(std::span<const Vector2Integer>(&cell, 1), waves);
    if (OnValidDoubleClick.HasSubscribers()) OnValidDoubleClick.Raise();
    StoreWaves(waves);
    BoardCells removed = waves.cells;
    DeactivateMatchOrbs(removed);
    return EndMove(CheckMatchesAfterMatch(removed), start, nullptr);
}

BoardResolver::CountsMark BoardResolver::CountsMark::Of(const ElementCounts& counts) {
    CountsMark mark;
    mark.size = counts.size();
    if (mark.size > mark.entries.size()) {
        mark.whole = counts;
        return mark;
    }
    std::copy(counts.begin(), counts.end(), mark.entries.begin());
    return mark;
}

void BoardResolver::CountsMark::Restore(ElementCounts& counts) const {
    if (whole) {
        counts = *whole;
        return;
    }
    // Entries are only ever appended, and their values only grow.
    while (counts.size() > size) counts.erase((counts.end() - 1)->first);
    for (std::size_t i = 0; i < size; ++i) counts[entries[i].first] = entries[i].second;
}

BoardResolver::CountersMark BoardResolver::CountersMark::Of(const OrbesDestroyed& counters) {
    return {CountsMark::Of(counters.totalOrbesDestroyed), CountsMark::Of(counters.totalMatchesFour),
            CountsMark::Of(counters.totalMatchesFive)};
}

void BoardResolver::CountersMark::Restore(OrbesDestroyed& counters) const {
    total.Restore(counters.totalOrbesDestroyed);
    four.Restore(counters.totalMatchesFour);
    five.Restore(counters.totalMatchesFive);
}

BoardResolver::MoveStart BoardResolver::StartMove(const OrbesDestroyed* counters) const {
    MoveStart start;
    start.history = m_snapshotManager->GetMark();
    start.board = m_board;
    start.counted = CountersMark::Of(orbesDestroyed);
    if (counters != nullptr) start.given = CountersMark::Of(*counters);
    start.tavinCnt = tavin != nullptr ? tavin->Cnt() : 0;
    return start;
}

BoardResult BoardResolver::EndMove(BoardResult result, const MoveStart& start, OrbesDestroyed* counters) {
    if (!result.Failed()) {
        SettleBag();
        return result;
    }
    // The events of the steps already raised cannot be taken back; whoever listens to
    // them ends the match on OnBoardFailed. Everything the board recorded goes back; the
    // bag list was never changed, and dropping the ring index gives back its draws.
    m_snapshotManager->RollBackTo(start.history);
    m_board = start.board;
    m_bagHead = 0;
    start.counted.Restore(orbesDestroyed);
    if (counters != nullptr && start.given) start.given->Restore(*counters);
    if (tavin != nullptr) tavin->SetCnt(start.tavinCnt);
    m_disabledOrbsQueue.clear();
    m_disabledOrbsHead = 0;
    m_specialInActualTurn = false;
    if (OnBoardFailed.HasSubscribers()) OnBoardFailed.Raise(result);
    return result;
}

// ---- Matching ----------------------------------------------------------------------------

int BoardResolver::RunLength(Vector2Integer cell, Vector2Integer direction, ElementType element) const {
    int length = 0;
    for (Vector2Integer next = cell + direction; BoardModel::Contains(next); next = next + direction) {
        if (m_board[next.x][next.y].ElementType() != element) break;
        ++length;
    }
    return length;
}

int BoardResolver::MatchRuns::Size() const {
    const int vertical = up + down;
    const int horizontal = right + left;
    const int size = 1 + (vertical >= 2 ? vertical : 0) + (horizontal >= 2 ? horizontal : 0);
    return size < 3 ? 0 : size;
}

BoardResolver::MatchRuns BoardResolver::RunsAt(Vector2Integer cell) const {
    const int x = cell.x;
    const int y = cell.y;
    const ElementType element = m_board[x][y].ElementType();
    const auto& column = m_board[x];
    MatchRuns runs;
    for (int i = y + 1; i < k_rows && column[i].ElementType() == element; ++i) ++runs.up;
    for (int i = y - 1; i >= 0 && column[i].ElementType() == element; --i) ++runs.down;
    for (int i = x + 1; i < k_columns && m_board[i][y].ElementType() == element; ++i) ++runs.right;
    for (int i = x - 1; i >= 0 && m_board[i][y].ElementType() == element; --i) ++runs.left;
    return runs;
}

// The runs are the cells next to the pivot that hold its element, so the match is read
// off their lengths without looking at the board again.
template <class List>
void BoardResolver::AppendMatch(Vector2Integer pivot, const MatchRuns& runs, List& cells) const {
    cells.push_back(pivot);
    const auto appendRun = [&](Vector2Integer direction, int length) {
        for (int d = 1; d <= length; ++d) cells.push_back(pivot + direction * d);
    };
    if (runs.up + runs.down >= 2) {
        appendRun(Vector2Integer::up(), runs.up);
        appendRun(Vector2Integer::down(), runs.down);
    }
    if (runs.right + runs.left >= 2) {
        appendRun(Vector2Integer::right(), runs.right);
        appendRun(Vector2Integer::left(), runs.left);
    }
}

BoardResolver::Match BoardResolver::CheckMatch(int x, int y) const {
    if (!BoardModel::Contains({x, y})) return {};
    const MatchRuns runs = RunsAt({x, y});
    const int size = runs.Size();
    if (size == 0) return {};
    Match result;
    result.reserve(static_cast<std::size_t>(size));
    AppendMatch({x, y}, runs, result);
    return result;
}

bool BoardResolver::WillCreateMatch(ElementType element, int x, int y) const {
    return RunLength({x, y}, Vector2Integer::left(), element) >= 2 ||
           RunLength({x, y}, Vector2Integer::down(), element) >= 2;
}

std::optional<Vector2Integer> BoardResolver::BestMatchCell(std::span<const Vector2Integer> match,
                                                           std::array<std::int8_t, k_boardCells>& sizes) const {
    std::optional<Vector2Integer> best;
    int bestSize = 0;
    for (const Vector2Integer cell : match) {
        if (!BoardModel::Contains(cell)) continue; // no match off the board
        std::int8_t& size = sizes[IndexOf(cell)];
        if (size < 0) size = static_cast<std::int8_t>(RunsAt(cell).Size());
        if (size > bestSize) {
            best = cell;
            bestSize = size;
        }
    }
    return best;
}

BoardResolver::Match BoardResolver::GetBestMatch(const Match& match) const {
    std::array<std::int8_t, k_boardCells> sizes;
    sizes.fill(-1);
    const std::optional<Vector2Integer> best = BestMatchCell(match, sizes);
    return best ? CheckMatch(best->x, best->y) : Match{};
}

bool BoardResolver::IsHorizontalMatch(const Match& cells) {
    return !cells.empty() &&
           std::all_of(cells.begin(), cells.end(), [&](Vector2Integer cell) { return cell.y == cells.front().y; });
}

bool BoardResolver::IsVerticalMatch(const Match& cells) {
    return !cells.empty() &&
           std::all_of(cells.begin(), cells.end(), [&](Vector2Integer cell) { return cell.x == cells.front().x; });
}

void BoardResolver::CheckMatches(std::span<const Vector2Integer> positions, bool bFirstMatch, OrbesDestroyed* counters,
                                 BoardCells& removed) {
    removed.clear();
    // The board does not change while the pass looks for matches, so the match size at
    // each cell is worked out once.
    std::array<std::int8_t, k_boardCells> sizes;
    sizes.fill(-1);
    std::size_t keptCount = 0;
    CellMask covered;
    MatchCells match;
    for (const Vector2Integer cell : positions) {
        if (covered.Has(cell)) continue;
        const MatchRuns runs = RunsAt(cell);
        std::int8_t& size = sizes[IndexOf(cell)];
        size = static_cast<std::int8_t>(runs.Size());
        if (size == 0) continue;
        match.clear();
        AppendMatch(cell, runs, match);
        // The pivot has a match, so some cell has the best one.
        const Vector2Integer bestCell = *BestMatchCell(match.Span(), sizes);
        KeptMatch& best = m_kept[keptCount];
        if (bestCell == cell) {
            best.cells = match;
        } else {
            best.cells.clear();
            AppendMatch(bestCell, RunsAt(bestCell), best.cells);
        }
        best.mask.Clear();
        for (const Vector2Integer c : best.cells) best.mask.Add(c);
        const CellMask bestMask = best.mask;
        const std::size_t bestSize = best.cells.size();
        // Only the first kept match that overlaps is looked at; the loser of the two is
        // dropped for good, even when its cells stay covered, so a shorter line can be left
        // standing on the board. The server does the same.
        std::optional<std::size_t> intersected;
        for (std::size_t i = 0; i < keptCount; ++i) {
            if (m_kept[i].mask.Intersects(bestMask)) {
                intersected = i;
                break;
            }
        }
        ++keptCount;
        if (intersected) {
            if (bestSize > m_kept[*intersected].cells.size()) {
                std::move(m_kept.begin() + static_cast<std::ptrdiff_t>(*intersected) + 1,
                          m_kept.begin() + static_cast<std::ptrdiff_t>(keptCount),
                          m_kept.begin() + static_cast<std::ptrdiff_t>(*intersected));
            }
            --keptCount;
        }
        covered.Unite(bestMask);
    }
    if (keptCount == 0) {
        // A pass that finds nothing records nothing; the history reads as if its step had
        // been added and taken back.
        m_snapshotManager->allBoardSnapshotsManaged = false;
        return;
    }
    m_snapshotManager->AddBoardSnapshot(BoardSnapshot{});

    BoardCells startingCells;
    CellMask starting;
    for (std::size_t i = 0; i < keptCount; ++i) {
        for (const Vector2Integer c : m_kept[i].cells) {
            if (starting.Add(c)) startingCells.push_back(c);
        }
    }
    Waves waves;
    ManageSpecialIterations(startingCells.Span(), waves);
    StoreWaves(waves);
    removed = waves.cells;

    OrbesDestroyed& counted = counters ? *counters : orbesDestroyed;
    for (const Vector2Integer c : removed) counted.totalOrbesDestroyed[m_board[c.x][c.y].ElementType()] += 1;

    CellMask specials;
    for (std::size_t i = 0; i < keptCount; ++i) {
        const MatchCells& kept = m_kept[i].cells;
        const Vector2Integer first = kept.front();
        const ElementType element = m_board[first.x][first.y].ElementType();
        if (kept.size() >= 5) {
            counted.totalMatchesFive[element] += 1;
            SetSpecial(first, element, OrbType::SpecialColorBomb, bFirstMatch);
            specials.Add(first);
        } else if (kept.size() == 4) {
            counted.totalMatchesFour[element] += 1;
            SetSpecial(first, element, OrbType::SpecialCross, bFirstMatch);
            specials.Add(first);
        }
    }
    removed.EraseIf([&](Vector2Integer c) { return specials.Has(c); });
    DeactivateMatchOrbs(removed);
}

void BoardResolver::SetSpecial(Vector2Integer cell, ElementType element, OrbType orbType, bool bFirstMatch) {
    CurrentStep().specials.emplace_back(orbType, element, cell);
    m_board[cell.x][cell.y].Set(element, orbType);
    if (bFirstMatch) m_specialInActualTurn = true;
}

// ---- Explosion waves, falls, refills, cascades ---------------------------------------------

void BoardResolver::ManageSpecialIterations(std::span<const Vector2Integer> startingCells, Waves& waves) {
    waves.cells.clear();
    waves.count = 0;
    CellMask seen; // every cell of every wave so far, and of the wave being built
    for (const Vector2Integer c : startingCells) {
        if (seen.Add(c)) waves.cells.push_back(c);
    }
    waves.ends[waves.count++] = static_cast<std::uint8_t>(waves.cells.size());
    BoardCells hit;
    while (true) {
        CheckSpecialOrbs(waves.Wave(waves.count - 1), hit);
        const std::size_t before = waves.cells.size();
        for (const Vector2Integer c : hit) {
            if (seen.Add(c)) waves.cells.push_back(c);
        }
        if (waves.cells.size() == before) break;
        waves.ends[waves.count++] = static_cast<std::uint8_t>(waves.cells.size());
    }
}

void BoardResolver::CheckSpecialOrbs(std::span<const Vector2Integer> wave, BoardCells& hit) {
    hit.clear();
    CellMask hitMask;
    BoardCells reach;
    for (const Vector2Integer cell : wave) {
        OrbControllerNoView& orb = m_board[cell.x][cell.y];
        reach.clear();
        if (orb.IsColorBomb()) {
            CalculateBombPositions(orb.ElementType(), reach);
            orb.ThrowSpecial(cell, k_rows, k_columns, 0); // a bomb answers nothing itself; this drops it
        } else if (orb.HasSpecial()) {
            for (const Vector2Integer c : orb.ThrowSpecial(cell, k_rows, k_columns, CrossReach())) reach.push_back(c);
        }
        const std::size_t before = hit.size();
        for (const Vector2Integer c : reach) {
            if (hitMask.Add(c)) hit.push_back(c);
        }
        if (orb.OrbType() != OrbType::BoardOrb) {
            auto& explosions = CurrentStep().specialExplosionInfo;
            if (!explosions.contains(cell)) {
                explosions.insert(cell, std::vector<Vector2Integer>(hit.begin() + before, hit.end()));
            }
        }
    }
}

void BoardResolver::CalculateBombPositions(ElementType element, BoardCells& cells) const {
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) {
            if (m_board[x][y].ElementType() == element) cells.push_back({x, y});
        }
    }
}

void BoardResolver::StoreWaves(const Waves& waves) {
    std::vector<Match> iterations;
    iterations.reserve(waves.count);
    for (std::size_t i = 0; i < waves.count; ++i) {
        const std::span<const Vector2Integer> wave = waves.Wave(i);
        iterations.emplace_back(wave.begin(), wave.end());
    }
    CurrentStep().disabledOrbsIterations = std::move(iterations);
}

void BoardResolver::SortByColumn(Match& cells) { SortCellsByColumn(cells); }

BoardResolver::Match BoardResolver::CellsToCheckAfter(const Match& removed) {
    BoardCells toCheck;
    CellsToCheckAfter(removed, toCheck);
    return {toCheck.begin(), toCheck.end()};
}

void BoardResolver::CellsToCheckAfter(std::span<const Vector2Integer> removed, BoardCells& toCheck) {
    toCheck.clear();
    CellMask listed;
    for (const Vector2Integer cell : removed) {
        for (int y = cell.y; y < k_rows; ++y) {
            if (listed.Add({cell.x, y})) toCheck.push_back({cell.x, y});
        }
    }
}

void BoardResolver::DeactivateMatchOrbs(BoardCells& cells) {
    if (cells.empty()) return;
    SortCellsByColumn(cells.Span());

    std::size_t columns = 1;
    for (std::size_t i = 1; i < cells.size(); ++i) columns += cells[i].x != cells[i - 1].x ? 1 : 0;
    CurrentStep().fellOrbsInfo.reserve(columns);

    m_stepCounts.clear();
    CellList<k_rows> column;
    for (std::size_t start = 0; start < cells.size();) {
        const int x = cells[start].x;
        std::size_t end = start;
        column.clear();
        // Each row occurs once in a column, so inserting by row gives the one ascending order.
        for (; end < cells.size() && cells[end].x == x; ++end) {
            column.push_back(cells[end]);
            for (std::size_t j = column.size() - 1; j > 0 && column[j - 1].y > column[j].y; --j) {
                std::swap(column[j - 1], column[j]);
            }
        }
        for (const Vector2Integer c : column) {
            m_disabledOrbsQueue.push_back(m_board[c.x][c.y]);
            m_stepCounts[m_board[c.x][c.y].ElementType()] += 1;
        }
        FellOrbs(column.Span());
        start = end;
    }
    OnDeactivateOrbs.Raise(m_stepCounts);
    StoreBoard(CurrentStep());
}

void BoardResolver::FellOrbs(std::span<const Vector2Integer> removed) {
    const int x = removed.front().x;
    std::vector<ElementType> drawn = DrawElements(static_cast<int>(removed.size()));
    CellMovements movements = CalculateOrbMovements(x, removed.front().y, removed);

    // Each row from the lowest removed one up has exactly one entry, and every source lies
    // above its destination, so applying them from the lowest destination up reads each
    // source before it is overwritten.
    std::array<std::optional<Vector2Integer>, k_rows> sourceByRow{};
    for (const auto& [destination, source] : movements) sourceByRow[static_cast<std::size_t>(destination.y)] = source;
    std::size_t nextDrawn = 0;
    for (int y = 0; y < k_rows; ++y) {
        if (!sourceByRow[static_cast<std::size_t>(y)]) continue;
        const Vector2Integer source = *sourceByRow[static_cast<std::size_t>(y)];
        if (source.y >= k_rows) {
            OrbControllerNoView orb = m_disabledOrbsQueue[m_disabledOrbsHead++];
            orb.Set(drawn[nextDrawn++], OrbType::BoardOrb);
            m_board[x][y] = orb;
        } else {
            m_board[x][y] = m_board[source.x][source.y];
        }
    }
    if (m_disabledOrbsHead == m_disabledOrbsQueue.size()) {
        m_disabledOrbsQueue.clear();
        m_disabledOrbsHead = 0;
    }
    std::vector<Vector2Integer> disabledOrbs(removed.begin(), removed.end());
    CurrentStep().fellOrbsInfo.emplace_back(std::move(disabledOrbs), std::move(drawn), std::move(movements));
}

CellMovements BoardResolver::CalculateOrbMovements(int x, int lowestRow,
                                                   std::span<const Vector2Integer> removed) const {
    std::array<bool, k_rows> removedRow{};
    for (const Vector2Integer c : removed) removedRow[static_cast<std::size_t>(c.y)] = true;
    CellMovements movements;
    movements.reserve(static_cast<std::size_t>(k_rows - lowestRow));
    const int count = static_cast<int>(removed.size());
    int n = 0;
    for (int y = lowestRow; y < k_rows; ++y) {
        if (removedRow[static_cast<std::size_t>(y)]) {
            movements.insert({x, k_rows - count + n}, {x, k_rows + n});
            ++n;
        } else {
            movements.insert({x, y - n}, {x, y});
        }
    }
    return movements;
}

BoardResult BoardResolver::CheckMatchesAfterMatch(BoardCells& removed) {
    // Each step's cascade check is a new matching pass over the removed cells' columns from
    // the removed row up, in the step's removal order, until a pass finds nothing. A bag
    // whose refills keep lining up again would make that never happen, each pass adding a
    // step to the history: a repeated state or the pass bound stops it.
    RepeatWatch watch;
    BoardCells toCheck;
    for (int pass = 1; !removed.empty(); ++pass) {
        if (pass > k_maxCascadePasses) {
            return Error(BoardStatus::CascadeFailed,
                         "the cascade did not come to rest within " + std::to_string(k_maxCascadePasses) + " passes");
        }
        CellsToCheckAfter(removed.Span(), toCheck);
        if (const std::optional<int> earlier = watch.Seen(pass, m_board, *m_newOrbsBag, m_bagHead, toCheck.Span())) {
            return Error(BoardStatus::CascadeFailed,
                         "the cascade never comes to rest: cascade pass " + std::to_string(pass) +
                             " starts from the board, bag and cells of pass " + std::to_string(*earlier));
        }
        CheckMatches(toCheck.Span(), false, nullptr, removed);
    }

    const bool specialInActualTurn = m_specialInActualTurn;
    BoardResult rest = CheckIfThereAreMatches();
    m_specialInActualTurn = false;
    if (!rest.Ok()) return rest;
    OnMatchEnd.Raise(specialInActualTurn, m_focusedEnemyAlienPosition);
    return rest;
}

int BoardResolver::CrossReach() const {
    return CrossReachFromTable(m_crossBombCellsExplosion ? m_crossBombCellsExplosion()
                                                          : k_defaultCrossBombCellsExplosion);
}

void BoardResolver::StoreBoard(BoardSnapshot& snapshot) const {
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) snapshot.board[x][y] = BoardInfo(m_board[x][y].OrbType(), m_board[x][y].ElementType());
    }
    const std::vector<ElementType>& bag = *m_newOrbsBag;
    const auto head = bag.begin() + static_cast<std::ptrdiff_t>(m_bagHead);
    snapshot.m_orbsBag.reserve(bag.size());
    snapshot.m_orbsBag.assign(head, bag.end());
    snapshot.m_orbsBag.insert(snapshot.m_orbsBag.end(), bag.begin(), head);
}

// ---- Hints and reshuffles ------------------------------------------------------------------

// Whether an element, put in a cell, would line up with the runs of that element next to
// the cell (three cells or more in all) is read off one bit board per element: bit
// x * 8 + y for cell (x, y), so a column's three spare bits keep the shifts of up to three
// rows inside it and a shift by whole columns goes off the board on either side.
namespace {

using BitBoard = std::uint64_t;

constexpr int Bit(int x, int y) { return x * 8 + y; }

constexpr BitBoard k_onBoard = [] {
    BitBoard cells = 0;
    for (int x = 0; x < k_columns; ++x) cells |= BitBoard{(1u << k_rows) - 1} << Bit(x, 0);
    return cells;
}();

// The cells (not of the element) where the runs of the element's cells next to them
// add up to three or more, from the element's cells.
BitBoard LineUpCells(BitBoard own) {
    constexpr int k_up = 1;
    constexpr int k_right = 8;
    // [1] a run of at least one, [2] of at least two, [3] of at least three cells of the
    // element, starting next to the cell: up, down, left, right.
    const BitBoard up1 = own >> k_up, up2 = up1 & (own >> 2 * k_up), up3 = up2 & (own >> 3 * k_up);
    const BitBoard down1 = own << k_up, down2 = down1 & (own << 2 * k_up), down3 = down2 & (own << 3 * k_up);
    const BitBoard left1 = own << k_right, left2 = left1 & (own << 2 * k_right), left3 = left2 & (own << 3 * k_right);
    const BitBoard right1 = own >> k_right, right2 = right1 & (own >> 2 * k_right),
                   right3 = right2 & (own >> 3 * k_right);
    // Three in one run; two in one and one more in another; or one in each of three.
    const BitBoard three = up3 | down3 | left3 | right3;
    const BitBoard twoAndOne = (up2 & (down1 | left1 | right1)) | (down2 & (up1 | left1 | right1)) |
                               (left2 & (up1 | down1 | right1)) | (right2 & (up1 | down1 | left1));
    const BitBoard threeSides = (up1 & down1 & (left1 | right1)) | (left1 & right1 & (up1 | down1));
    return (three | twoAndOne | threeSides) & ~own & k_onBoard;
}

// The cells of the element next to a bit in one direction (a step of 1 up, -1 down, 8
// right, -8 left), up to the first cell of another element or the edge of the board.
int RunOf(BitBoard own, int bit, int step) {
    int length = 0;
    for (int next = bit + step; next >= 0 && next < 64 && ((own >> next) & 1) != 0; next += step) ++length;
    return length;
}

} // namespace

std::size_t BoardResolver::FindCandidates(std::span<Candidate> storage, bool firstOnly) const {
    constexpr std::size_t k_elements = static_cast<std::size_t>(ElementType::Count);
    std::array<BitBoard, k_elements> byElement{};
    BitBoard specials = 0;
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) {
            const OrbControllerNoView& orb = m_board[x][y];
            const BitBoard bit = BitBoard{1} << Bit(x, y);
            const auto element = static_cast<std::size_t>(orb.ElementType());
            if (element < k_elements) byElement[element] |= bit;
            if (orb.HasSpecial()) specials |= bit;
        }
    }
    std::array<BitBoard, k_elements> lineUp{};
    BitBoard any = specials;
    for (std::size_t e = 0; e < k_elements; ++e) {
        lineUp[e] = LineUpCells(byElement[e]);
        any |= lineUp[e];
    }

    // In scan order (x outer, y inner, which is bit order): a lone special first, then one
    // candidate per element in the element list's order.
    std::size_t count = 0;
    constexpr int k_steps[] = {1, -1, -8, 8}; // up, down, left, right
    while (any != 0) {
        const int bit = std::countr_zero(any);
        any &= any - 1;
        const BitBoard mask = BitBoard{1} << bit;
        const Vector2Integer cell{bit / 8, bit % 8};
        if ((specials & mask) != 0) {
            Candidate& lone = storage[count++];
            lone = Candidate{};
            lone.cell = cell;
            lone.lone = true;
            if (firstOnly) return count;
        }
        for (const ElementType candidateElement : orbElements) {
            const auto e = static_cast<std::size_t>(candidateElement);
            if (e >= k_elements || (lineUp[e] & mask) == 0) continue;
            Candidate& candidate = storage[count++];
            candidate = Candidate{};
            candidate.cell = cell;
            candidate.element = candidateElement;
            for (std::size_t d = 0; d < 4; ++d) {
                candidate.runs[d] = static_cast<std::int8_t>(RunOf(byElement[e], bit, k_steps[d]));
            }
            if (firstOnly) return count;
        }
    }
    return count;
}

template <class List>
void BoardResolver::AppendCandidateCells(const Candidate& candidate, List& cells) const {
    if (candidate.lone) {
        cells.push_back(candidate.cell);
        return;
    }
    const Vector2Integer directions[] = {Vector2Integer::up(), Vector2Integer::down(), Vector2Integer::left(),
                                         Vector2Integer::right()};
    for (std::size_t d = 0; d < 4; ++d) {
        for (int k = 1; k <= candidate.runs[d]; ++k) cells.push_back(candidate.cell + directions[d] * k);
    }
}

bool BoardResolver::CandidateContainsASpecial(const Candidate& candidate) const {
    MatchCells cells;
    AppendCandidateCells(candidate, cells);
    return AnySpecial(cells.Span());
}

bool BoardResolver::AnySpecial(std::span<const Vector2Integer> cells) const {
    return std::any_of(cells.begin(), cells.end(), [&](Vector2Integer c) { return m_board[c.x][c.y].HasSpecial(); });
}

std::optional<std::size_t> BoardResolver::ChooseCandidate(std::span<const Candidate> candidates,
                                                          RandomSource& random) const {
    // Every unfired special is a lone candidate too: without one, no candidate holds one.
    const bool anySpecial =
        std::any_of(candidates.begin(), candidates.end(), [](const Candidate& candidate) { return candidate.lone; });
    return ChooseIndex(
        candidates.size(), [&](std::size_t i) { return static_cast<std::size_t>(candidates[i].Size()); },
        [&](std::size_t i) { return anySpecial && CandidateContainsASpecial(candidates[i]); }, random);
}

std::vector<BoardResolver::Match> BoardResolver::GetPossibleMatches() const {
    std::array<Candidate, k_maxCandidates> found;
    const std::size_t count = FindCandidates(found, false);
    std::vector<Match> candidates;
    candidates.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Match cells;
        cells.reserve(static_cast<std::size_t>(found[i].Size()));
        AppendCandidateCells(found[i], cells);
        candidates.push_back(std::move(cells));
    }
    return candidates;
}

bool BoardResolver::MatchContainsASpecial(const Match& candidate) const { return AnySpecial(candidate); }

std::optional<BoardResolver::Match> BoardResolver::GetSuggestedMatch() const {
    std::array<Candidate, k_maxCandidates> found;
    const std::span<const Candidate> candidates(found.data(), FindCandidates(found, false));
    const std::optional<std::size_t> chosen = ChooseCandidate(candidates, Random());
    if (!chosen) return std::nullopt;
    Match cells;
    AppendCandidateCells(candidates[*chosen], cells);
    return cells;
}

std::optional<BoardResolver::Match> BoardResolver::ChooseSuggestedMatch(
    const std::vector<Match>& candidates, const std::function<bool(const Match&)>& containsSpecial,
    RandomSource& random) {
    const std::optional<std::size_t> chosen = ChooseIndex(
        candidates.size(), [&](std::size_t i) { return candidates[i].size(); },
        [&](std::size_t i) { return containsSpecial(candidates[i]); }, random);
    if (!chosen) return std::nullopt;
    return candidates[*chosen];
}

std::optional<SuggestedMatch> BoardResolver::GetSwappablePosition(const Match& candidate) {
    return SwappablePosition(candidate);
}

std::optional<SuggestedMatch> BoardResolver::SwappablePosition(std::span<const Vector2Integer> candidate) {
    if (candidate.size() < 3) return std::nullopt;
    const Vector2Integer directions[] = {Vector2Integer::up(), Vector2Integer::down(), Vector2Integer::left(),
                                         Vector2Integer::right()};
    for (const Vector2Integer cell : candidate) {
        for (const Vector2Integer direction : directions) {
            const Vector2Integer neighbour = cell + direction;
            if (!BoardModel::Contains(neighbour)) continue;
            std::swap(m_board[cell.x][cell.y], m_board[neighbour.x][neighbour.y]);
            const bool matches = RunsAt(neighbour).Size() != 0;
            std::swap(m_board[cell.x][cell.y], m_board[neighbour.x][neighbour.y]);
            if (matches) return SuggestedMatch{cell, neighbour};
        }
    }
    return std::nullopt;
}

BoardResult BoardResolver::CheckIfThereAreMatches() {
    const std::span<const Candidate> candidates(m_candidates.data(), FindCandidates(m_candidates, false));
    const std::optional<std::size_t> chosen = ChooseCandidate(candidates, Random());
    if (!chosen) return ReshuffleBoard();
    BoardSnapshot& step = CurrentStep();
    StoreBoard(step);
    BoardCells cells;
    AppendCandidateCells(candidates[*chosen], cells);
    step.suggestedMatch = SwappablePosition(cells.Span());
    return {};
}

BoardResult BoardResolver::ReshuffleBoard() {
    // Every attempt starts from the same layout of elements (a failed one restores it), so
    // its outcome depends only on the sequence position it starts at. Once a position
    // comes round again no layout will ever be found: the server would loop for good.
    std::array<bool, battle::Tavin::k_length> triedPositions{};
    while (true) {
        const std::int32_t start = tavin ? tavin->Cnt() : -1;
        if (!battle::Tavin::IsValidPosition(start)) {
            return Error(BoardStatus::ReshuffleFailed,
                         "reshuffle impossible: sequence position " + std::to_string(start) + " is outside it");
        }
        if (triedPositions[static_cast<std::size_t>(start)]) {
            return Error(BoardStatus::ReshuffleFailed,
                         "reshuffle found no layout without a line and with a possible move (sequence position " +
                             std::to_string(start) + " tried before)");
        }
        triedPositions[static_cast<std::size_t>(start)] = true;
        if (ShuffleBoard()) break;
    }
    BoardSnapshot snapshot;
    snapshot.reshuffleBoard = true;
    StoreBoard(snapshot);
    snapshot.fellOrbsInfo.emplace_back(Match{}, std::vector<ElementType>{}, m_reshuffleMovements);
    m_snapshotManager->AddBoardSnapshot(std::move(snapshot));
    return {};
}

bool BoardResolver::ShuffleBoard() {
    m_reshuffleMovements = CellMovements{};
    json::OrderedMap<ElementType, Match> cellsByElement;
    BoardGrid<OrbControllerNoView> backup;
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) {
            const ElementType element = m_board[x][y].ElementType();
            cellsByElement[element].emplace_back(x, y);
            backup[x][y] = OrbControllerNoView(element, OrbType::BoardOrb);
        }
    }
    // Cells not yet filled are never read: the line test only looks left and down.
    m_board = {};

    std::vector<ElementType> choices;
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) {
            choices.clear();
            for (const auto& [element, cells] : cellsByElement) {
                if (!cells.empty()) choices.push_back(element);
            }
            while (true) {
                std::int32_t k = 0;
                try {
                    k = tavin->Next(0, static_cast<std::int32_t>(choices.size()));
                } catch (const std::out_of_range&) {
                    m_board = backup;
                    return false;
                }
                const ElementType element = choices[static_cast<std::size_t>(k)];
                if (WillCreateMatch(element, x, y)) {
                    choices.erase(choices.begin() + k);
                    if (choices.empty()) {
                        m_board = backup;
                        return false;
                    }
                    continue;
                }
                Match& sources = cellsByElement.find(element)->second;
                m_reshuffleMovements.insert(sources.front(), {x, y});
                m_board[x][y] = OrbControllerNoView(element, OrbType::BoardOrb);
                sources.erase(sources.begin());
                break;
            }
        }
    }
    std::array<Candidate, 1> first;
    if (FindCandidates(first, true) == 0) {
        m_board = backup;
        return false;
    }
    return true;
}

} // namespace board
