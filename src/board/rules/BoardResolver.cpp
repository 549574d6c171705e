#include "board/rules/BoardResolver.h"

#include "board/rules/BoardRandom.h"
#include "board/rules/IntrospectiveSort.h"
#include "logging/Logger.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cassert>
#include <stdexcept>
#include <string>
#include <utility>

namespace board {

namespace {

constexpr int k_columns = BoardModel::k_columnCount;
constexpr int k_rows = BoardModel::k_rowCount;
constexpr int k_generatedBagSize = 100;

bool Contains(const BoardResolver::Match& cells, Vector2Integer cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

// Membership of board cells in one bit each, instead of scanning a list of cells.
class CellMask {
public:
    bool Has(Vector2Integer cell) const { return m_bits.test(Index(cell)); }
    // Answers whether the cell was new.
    bool Add(Vector2Integer cell) {
        const std::size_t index = Index(cell);
        if (m_bits.test(index)) return false;
        m_bits.set(index);
        return true;
    }

private:
    static std::size_t Index(Vector2Integer cell) { return static_cast<std::size_t>(cell.x * k_rows + cell.y); }
    std::bitset<static_cast<std::size_t>(k_columns * k_rows)> m_bits;
};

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
// doubling distances (Brent's cycle finding): memory stays that of one board and bag
// however long the cascade, and a cycle is found within a few times its length and lead-in.
class RepeatWatch {
public:
    // Answers the earlier pass whose starting state this pass repeats, or nothing.
    // The bag is read from `head` round to its end and on from its front.
    std::optional<int> Seen(int pass, const BoardGrid<OrbControllerNoView>& board, const std::vector<ElementType>& bag,
                            std::size_t head, const BoardResolver::Match& toCheck) {
        if (m_savedPass != 0 && m_board == board && m_toCheck == toCheck && SameBag(bag, head)) return m_savedPass;
        if (++m_sinceSaved >= m_distance) {
            m_savedPass = pass;
            m_board = board;
            m_bag.assign(bag.begin() + static_cast<std::ptrdiff_t>(head), bag.end());
            m_bag.insert(m_bag.end(), bag.begin(), bag.begin() + static_cast<std::ptrdiff_t>(head));
            m_toCheck = toCheck;
            m_distance *= 2;
            m_sinceSaved = 0;
        }
        return std::nullopt;
    }

private:
    bool SameBag(const std::vector<ElementType>& bag, std::size_t head) const {
        if (m_bag.size() != bag.size()) return false;
        for (std::size_t i = 0; i < m_bag.size(); ++i) {
            if (m_bag[i] != bag[(head + i) % bag.size()]) return false;
        }
        return true;
    }

    int m_savedPass = 0;
    int m_distance = 1;
    int m_sinceSaved = 0;
    BoardGrid<OrbControllerNoView> m_board{};
    std::vector<ElementType> m_bag;
    BoardResolver::Match m_toCheck;
};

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
    if (seed != -1) BoardRandom::Reseed(seed);

    m_boardModel = board::BoardModel{};
    boardToLoad = std::move(board);
    m_board = {};

    if (bagGiven) {
        m_newOrbsBag = std::move(colourBag);
    } else {
        m_newOrbsBag = std::make_shared<std::vector<ElementType>>();
        m_newOrbsBag->reserve(k_generatedBagSize);
        RandomSource& random = BoardRandom::Instance();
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
    RandomSource& random = BoardRandom::Instance();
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

ElementType BoardResolver::GetOrbTypeAt(Vector2Integer cell) const {
    if (!BoardModel::Contains(cell)) return ElementType::Count;
    return m_board[cell.x][cell.y].ElementType();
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
    if (CheckMatch(orb1.x, orb1.y).empty() && CheckMatch(orb2.x, orb2.y).empty()) {
        if (OnInvalidSwap.HasSubscribers()) OnInvalidSwap.Raise();
        std::swap(m_board[orb1.x][orb1.y], m_board[orb2.x][orb2.y]);
        return {BoardStatus::InvalidSwap, {}};
    }
    MoveStart start = StartMove(counters);
    // Taken after the exchange: undoing the move puts the two orbs back as well.
    std::swap(start.board[orb1.x][orb1.y], start.board[orb2.x][orb2.y]);
    m_snapshotManager->AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
    if (OnValidSwap.HasSubscribers()) OnValidSwap.Raise();
    return EndMove(CheckMatchesAfterMatch(CheckMatches({orb1, orb2}, true, counters)), start, counters);
}

BoardResult BoardResolver::CheckSpecialDoubleClick(Vector2Integer cell, int focusedEnemyPosition) {
    if (RefuseHalted("double tap")) return {BoardStatus::Refused, "the match is aborted"};
    if (RefuseOffBoard("double tap", cell)) return {BoardStatus::Refused, "double tap cell off the board"};
    m_focusedEnemyAlienPosition = focusedEnemyPosition;
    if (!m_board[cell.x][cell.y].HasSpecial()) return {BoardStatus::NoSpecial, {}};

    const MoveStart start = StartMove(nullptr);
    m_snapshotManager->AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
    m_snapshotManager->AddBoardSnapshot(BoardSnapshot{});
    std::vector<Match> waves = ManageSpecialIterations({cell});
    if (OnValidDoubleClick.HasSubscribers()) OnValidDoubleClick.Raise();
    Match removed;
    for (const Match& wave : waves) removed.insert(removed.end(), wave.begin(), wave.end());
    CurrentStep().disabledOrbsIterations = std::move(waves);
    DeactivateMatchOrbs(removed);
    return EndMove(CheckMatchesAfterMatch(std::move(removed)), start, nullptr);
}

BoardResolver::MoveStart BoardResolver::StartMove(const OrbesDestroyed* counters) const {
    MoveStart start;
    start.history = m_snapshotManager->GetMark();
    start.board = m_board;
    if (m_newOrbsBag) start.bag = *m_newOrbsBag;
    start.counted = orbesDestroyed;
    if (counters != nullptr) start.given = *counters;
    start.tavinCnt = tavin != nullptr ? tavin->Cnt() : 0;
    return start;
}

BoardResult BoardResolver::EndMove(BoardResult result, const MoveStart& start, OrbesDestroyed* counters) {
    if (!result.Failed()) {
        SettleBag();
        return result;
    }
    // The events of the steps already raised cannot be taken back; whoever listens to
    // them ends the match on OnBoardFailed. Everything the board recorded goes back.
    m_snapshotManager->RollBackTo(start.history);
    m_board = start.board;
    if (m_newOrbsBag) *m_newOrbsBag = start.bag;
    m_bagHead = 0;
    orbesDestroyed = start.counted;
    if (counters != nullptr && start.given) *counters = *start.given;
    if (tavin != nullptr) tavin->SetCnt(start.tavinCnt);
    m_disabledOrbsQueue.clear();
    m_disabledOrbsHead = 0;
    m_specialInActualTurn = false;
    if (OnBoardFailed.HasSubscribers()) OnBoardFailed.Raise(result);
    return result;
}

// ---- Matching ----------------------------------------------------------------------------

void BoardResolver::CheckMatchAtDirection(Vector2Integer cell, Vector2Integer direction, Match& run,
                                          ElementType element) const {
    for (Vector2Integer next = cell + direction; BoardModel::Contains(next); next = next + direction) {
        if (m_board[next.x][next.y].ElementType() != element) return;
        run.push_back(next);
    }
}

int BoardResolver::RunLength(Vector2Integer cell, Vector2Integer direction, ElementType element) const {
    int length = 0;
    for (Vector2Integer next = cell + direction; BoardModel::Contains(next); next = next + direction) {
        if (m_board[next.x][next.y].ElementType() != element) break;
        ++length;
    }
    return length;
}

// Runs are measured before anything is built: most probes (hints, hint swaps, cascade
// checks) find no match and then allocate nothing.
BoardResolver::Match BoardResolver::CheckMatch(int x, int y) const {
    if (!BoardModel::Contains({x, y})) return {};
    const Vector2Integer pivot{x, y};
    const ElementType element = m_board[x][y].ElementType();
    const int vertical = RunLength(pivot, Vector2Integer::up(), element) + RunLength(pivot, Vector2Integer::down(), element);
    const int horizontal =
        RunLength(pivot, Vector2Integer::right(), element) + RunLength(pivot, Vector2Integer::left(), element);
    const int size = 1 + (vertical >= 2 ? vertical : 0) + (horizontal >= 2 ? horizontal : 0);
    if (size < 3) return {};
    Match result;
    result.reserve(static_cast<std::size_t>(size));
    result.push_back(pivot);
    if (vertical >= 2) {
        CheckMatchAtDirection(pivot, Vector2Integer::up(), result, element);
        CheckMatchAtDirection(pivot, Vector2Integer::down(), result, element);
    }
    if (horizontal >= 2) {
        CheckMatchAtDirection(pivot, Vector2Integer::right(), result, element);
        CheckMatchAtDirection(pivot, Vector2Integer::left(), result, element);
    }
    return result;
}

bool BoardResolver::WillCreateMatch(ElementType element, int x, int y) const {
    return RunLength({x, y}, Vector2Integer::left(), element) >= 2 ||
           RunLength({x, y}, Vector2Integer::down(), element) >= 2;
}

BoardResolver::Match BoardResolver::GetBestMatch(const Match& match) const {
    Match best;
    for (const Vector2Integer cell : match) {
        Match candidate = CheckMatch(cell.x, cell.y);
        if (candidate.size() > best.size()) best = std::move(candidate);
    }
    return best;
}

bool BoardResolver::IsHorizontalMatch(const Match& cells) {
    return !cells.empty() &&
           std::all_of(cells.begin(), cells.end(), [&](Vector2Integer cell) { return cell.y == cells.front().y; });
}

bool BoardResolver::IsVerticalMatch(const Match& cells) {
    return !cells.empty() &&
           std::all_of(cells.begin(), cells.end(), [&](Vector2Integer cell) { return cell.x == cells.front().x; });
}

BoardResolver::Match BoardResolver::CheckMatches(const Match& positions, bool bFirstMatch, OrbesDestroyed* counters) {
    m_snapshotManager->AddBoardSnapshot(BoardSnapshot{});

    std::vector<Match> kept;
    CellMask covered;
    for (const Vector2Integer cell : positions) {
        if (covered.Has(cell)) continue;
        Match match = CheckMatch(cell.x, cell.y);
        if (match.empty()) continue;
        Match best = GetBestMatch(match);
        // Only the first kept match that overlaps is looked at; the loser of the two is
        // dropped for good, even when its cells stay covered, so a shorter line can be left
        // standing on the board. The server does the same.
        std::optional<std::size_t> intersected;
        for (std::size_t i = 0; i < kept.size() && !intersected; ++i) {
            for (const Vector2Integer c : best) {
                if (Contains(kept[i], c)) {
                    intersected = i;
                    break;
                }
            }
        }
        kept.push_back(best);
        if (intersected) {
            if (best.size() > kept[*intersected].size()) {
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(*intersected));
            } else {
                kept.pop_back();
            }
        }
        for (const Vector2Integer c : best) covered.Add(c);
    }

    Match startingCells;
    CellMask starting;
    for (const Match& match : kept) {
        for (const Vector2Integer c : match) {
            if (starting.Add(c)) startingCells.push_back(c);
        }
    }
    std::vector<Match> waves = ManageSpecialIterations(startingCells);
    Match toRemove;
    for (const Match& wave : waves) toRemove.insert(toRemove.end(), wave.begin(), wave.end());
    CurrentStep().disabledOrbsIterations = std::move(waves);
    if (toRemove.empty()) {
        m_snapshotManager->GetAllBoardSnapshots().pop_back();
        return {};
    }

    OrbesDestroyed& counted = counters ? *counters : orbesDestroyed;
    for (const Vector2Integer c : toRemove) counted.totalOrbesDestroyed[m_board[c.x][c.y].ElementType()] += 1;

    for (const Match& match : kept) {
        const Vector2Integer first = match.front();
        const ElementType element = m_board[first.x][first.y].ElementType();
        if (match.size() >= 5) {
            counted.totalMatchesFive[element] += 1;
            SetSpecial(first, element, OrbType::SpecialColorBomb, bFirstMatch);
        } else if (match.size() == 4) {
            counted.totalMatchesFour[element] += 1;
            SetSpecial(first, element, OrbType::SpecialCross, bFirstMatch);
        }
    }

    const std::vector<SpecialInfo>& specials = CurrentStep().specials;
    std::erase_if(toRemove, [&](Vector2Integer c) {
        return std::any_of(specials.begin(), specials.end(), [&](const SpecialInfo& s) { return s.position == c; });
    });
    DeactivateMatchOrbs(toRemove);
    return toRemove;
}

void BoardResolver::SetSpecial(Vector2Integer cell, ElementType element, OrbType orbType, bool bFirstMatch) {
    CurrentStep().specials.emplace_back(orbType, element, cell);
    m_board[cell.x][cell.y].Set(element, orbType);
    if (bFirstMatch) m_specialInActualTurn = true;
}

// ---- Explosion waves, falls, refills, cascades ---------------------------------------------

std::vector<BoardResolver::Match> BoardResolver::ManageSpecialIterations(const Match& startingCells) {
    std::vector<Match> waves{startingCells};
    CellMask seen; // every cell of every wave so far, and of the wave being built
    for (const Vector2Integer c : startingCells) seen.Add(c);
    while (true) {
        const Match hit = CheckSpecialOrbs(waves.back());
        Match next;
        for (const Vector2Integer c : hit) {
            if (seen.Add(c)) next.push_back(c);
        }
        if (next.empty()) break;
        waves.push_back(std::move(next));
    }
    return waves;
}

BoardResolver::Match BoardResolver::CheckSpecialOrbs(const Match& wave) {
    Match hit;
    for (const Vector2Integer cell : wave) {
        OrbControllerNoView& orb = m_board[cell.x][cell.y];
        Match reach;
        if (orb.IsColorBomb()) {
            reach = CalculateBombPositions(orb.ElementType());
            orb.ThrowSpecial(cell, k_rows, k_columns, 0); // a bomb answers nothing itself; this drops it
        } else {
            reach = orb.ThrowSpecial(cell, k_rows, k_columns, CrossReach());
        }
        Match fresh;
        for (const Vector2Integer c : reach) {
            if (!Contains(hit, c)) fresh.push_back(c);
        }
        if (orb.OrbType() != OrbType::BoardOrb) CurrentStep().specialExplosionInfo.insert(cell, fresh);
        hit.insert(hit.end(), fresh.begin(), fresh.end());
    }
    return hit;
}

BoardResolver::Match BoardResolver::CalculateBombPositions(ElementType element) const {
    Match cells;
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) {
            if (m_board[x][y].ElementType() == element) cells.emplace_back(x, y);
        }
    }
    return cells;
}

void BoardResolver::SortByColumn(Match& cells) {
    IntrospectiveSort(std::span<Vector2Integer>(cells),
                      [](Vector2Integer a, Vector2Integer b) { return a.x < b.x ? -1 : (a.x > b.x ? 1 : 0); });
}

BoardResolver::Match BoardResolver::CellsToCheckAfter(const Match& removed) {
    Match toCheck;
    CellMask listed;
    for (const Vector2Integer cell : removed) {
        for (int y = cell.y; y < k_rows; ++y) {
            if (listed.Add({cell.x, y})) toCheck.emplace_back(cell.x, y);
        }
    }
    return toCheck;
}

void BoardResolver::DeactivateMatchOrbs(Match& cells) {
    if (cells.empty()) return;
    SortByColumn(cells);

    ElementCounts counts;
    Match column;
    for (std::size_t start = 0; start < cells.size();) {
        const int x = cells[start].x;
        std::size_t end = start;
        while (end < cells.size() && cells[end].x == x) ++end;
        column.assign(cells.begin() + static_cast<std::ptrdiff_t>(start), cells.begin() + static_cast<std::ptrdiff_t>(end));
        std::stable_sort(column.begin(), column.end(), [](Vector2Integer a, Vector2Integer b) { return a.y < b.y; });
        for (const Vector2Integer c : column) {
            m_disabledOrbsQueue.push_back(m_board[c.x][c.y]);
            counts[m_board[c.x][c.y].ElementType()] += 1;
        }
        FellOrbs(column);
        start = end;
    }
    OnDeactivateOrbs.Raise(counts);
    StoreBoard(CurrentStep());
}

void BoardResolver::FellOrbs(const Match& removed) {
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
    CurrentStep().fellOrbsInfo.emplace_back(removed, std::move(drawn), std::move(movements));
}

CellMovements BoardResolver::CalculateOrbMovements(int x, int lowestRow, const Match& removed) const {
    CellMovements movements;
    const int count = static_cast<int>(removed.size());
    int n = 0;
    for (int y = lowestRow; y < k_rows; ++y) {
        if (Contains(removed, {x, y})) {
            movements.insert({x, k_rows - count + n}, {x, k_rows + n});
            ++n;
        } else {
            movements.insert({x, y - n}, {x, y});
        }
    }
    return movements;
}

BoardResult BoardResolver::CheckMatchesAfterMatch(Match removed) {
    // Each step's cascade check is a new matching pass over the removed cells' columns from
    // the removed row up, in the step's removal order, until a pass finds nothing. A bag
    // whose refills keep lining up again would make that never happen, each pass adding a
    // step to the history: a repeated state or the pass bound stops it.
    RepeatWatch watch;
    for (int pass = 1; !removed.empty(); ++pass) {
        if (pass > k_maxCascadePasses) {
            return Error(BoardStatus::CascadeFailed,
                         "the cascade did not come to rest within " + std::to_string(k_maxCascadePasses) + " passes");
        }
        Match toCheck = CellsToCheckAfter(removed);
        if (const std::optional<int> earlier = watch.Seen(pass, m_board, *m_newOrbsBag, m_bagHead, toCheck)) {
            return Error(BoardStatus::CascadeFailed,
                         "the cascade never comes to rest: cascade pass " + std::to_string(pass) +
                             " starts from the board, bag and cells of pass " + std::to_string(*earlier));
        }
        removed = CheckMatches(toCheck, false, nullptr);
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

std::vector<BoardResolver::Match> BoardResolver::GetPossibleMatches() const {
    std::vector<Match> candidates;
    const Vector2Integer directions[] = {Vector2Integer::up(), Vector2Integer::down(), Vector2Integer::left(),
                                         Vector2Integer::right()};
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) {
            const OrbControllerNoView& orb = m_board[x][y];
            if (orb.HasSpecial()) candidates.push_back({{x, y}});
            for (const ElementType element : orbElements) {
                if (element == orb.ElementType()) continue;
                int total = 0;
                for (const Vector2Integer direction : directions) total += RunLength({x, y}, direction, element);
                if (total < 3) continue;
                Match cells;
                cells.reserve(static_cast<std::size_t>(total));
                for (const Vector2Integer direction : directions) CheckMatchAtDirection({x, y}, direction, cells, element);
                candidates.push_back(std::move(cells));
            }
        }
    }
    return candidates;
}

bool BoardResolver::MatchContainsASpecial(const Match& candidate) const {
    return std::any_of(candidate.begin(), candidate.end(),
                       [&](Vector2Integer c) { return m_board[c.x][c.y].HasSpecial(); });
}

std::optional<BoardResolver::Match> BoardResolver::GetSuggestedMatch() const {
    return ChooseSuggestedMatch(
        GetPossibleMatches(), [this](const Match& candidate) { return MatchContainsASpecial(candidate); },
        BoardRandom::Instance());
}

std::optional<BoardResolver::Match> BoardResolver::ChooseSuggestedMatch(
    const std::vector<Match>& candidates, const std::function<bool(const Match&)>& containsSpecial,
    RandomSource& random) {
    if (candidates.empty()) return std::nullopt;
    const Match* best = nullptr;
    const Match* fallback = nullptr;
    for (const Match& candidate : candidates) {
        if (candidate.size() == 1) {
            fallback = &candidate;
            continue;
        }
        if (best != nullptr && candidate.size() > best->size()) continue;
        if (best != nullptr && candidate.size() < best->size()) {
            best = &candidate;
        } else if (best != nullptr && !containsSpecial(candidate) && containsSpecial(*best)) {
            best = &candidate;
        } else if (random.Next(2) == 1 || best == nullptr) {
            best = &candidate;
        }
    }
    if (best == nullptr && fallback != nullptr) return *fallback;
    return best != nullptr ? *best : Match{};
}

std::optional<SuggestedMatch> BoardResolver::GetSwappablePosition(const Match& candidate) {
    if (candidate.size() < 3) return std::nullopt;
    const Vector2Integer directions[] = {Vector2Integer::up(), Vector2Integer::down(), Vector2Integer::left(),
                                         Vector2Integer::right()};
    for (const Vector2Integer cell : candidate) {
        for (const Vector2Integer direction : directions) {
            const Vector2Integer neighbour = cell + direction;
            if (!BoardModel::Contains(neighbour)) continue;
            std::swap(m_board[cell.x][cell.y], m_board[neighbour.x][neighbour.y]);
            const bool matches = !CheckMatch(neighbour.x, neighbour.y).empty();
            std::swap(m_board[cell.x][cell.y], m_board[neighbour.x][neighbour.y]);
            if (matches) return SuggestedMatch{cell, neighbour};
        }
    }
    return std::nullopt;
}

BoardResult BoardResolver::CheckIfThereAreMatches() {
    const std::optional<Match> chosen = GetSuggestedMatch();
    if (!chosen) return ReshuffleBoard();
    BoardSnapshot& step = CurrentStep();
    StoreBoard(step);
    step.suggestedMatch = GetSwappablePosition(*chosen);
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
    if (GetPossibleMatches().empty()) {
        m_board = backup;
        return false;
    }
    return true;
}

} // namespace board
