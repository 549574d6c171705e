#include "battle/rules/Bot.h"

#include "battle/rules/BattleRandom.h"
#include "battle/rules/GameAlienGroupResolver.h"
#include "battle/rules/GameResolver.h"
#include "board/rules/BoardResolver.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace battle {

namespace {

using board::ElementType;
using board::Vector2Integer;

constexpr int k_cells = 35;

// up, right, down, left, up-left, down-left, down-right, up-right
constexpr std::array<Vector2Integer, 8> Directions = {
    Vector2Integer{0, 1},  Vector2Integer{1, 0},   Vector2Integer{0, -1}, Vector2Integer{-1, 0},
    Vector2Integer{-1, 1}, Vector2Integer{-1, -1}, Vector2Integer{1, -1}, Vector2Integer{1, 1},
};
// The first four are the straight ones.
constexpr std::size_t k_straightDirections = 4;

// Squared distances between two cells linked to the same cell; at 0 and 8 no pattern.
constexpr int CURVATURE_FOUR = 4;
constexpr int CURVATURE_FIVE = 5;
constexpr int DISTANCE_ONE = 1;
constexpr int DISTANCE_DIAGONAL = 2;

// Cells are walked by number (x * 5 + y); each cell's neighbour in each direction, or
// k_offBoard, whose colour matches no orb.
constexpr int k_offBoard = k_cells;
constexpr auto k_neighbours = [] {
    std::array<std::array<std::uint8_t, Directions.size()>, k_cells> table{};
    for (int s = 0; s < k_cells; ++s) {
        for (std::size_t d = 0; d < Directions.size(); ++d) {
            const Vector2Integer next = Bot::VectorRepresentation(s) + Directions[d];
            table[static_cast<std::size_t>(s)][d] = static_cast<std::uint8_t>(
                board::BoardModel::Contains(next) ? Bot::ScalarRepresentation(next) : k_offBoard);
        }
    }
    return table;
}();
constexpr auto k_cellsByNumber = [] {
    std::array<Vector2Integer, k_cells> cells{};
    for (int s = 0; s < k_cells; ++s) cells[static_cast<std::size_t>(s)] = Bot::VectorRepresentation(s);
    return cells;
}();
constexpr Vector2Integer CellOf(int s) { return k_cellsByNumber[static_cast<std::size_t>(s)]; }
constexpr std::uint64_t k_allCells = (std::uint64_t{1} << k_cells) - 1;

// A short list of distinct cell numbers held inline. A cell links only to the cells
// around it (8 at most), and a hole's pivots stand next to the hole (4 at most).
template <std::size_t Capacity>
class CellNumbers {
public:
    std::size_t size() const { return m_size; }
    int operator[](std::size_t i) const { return m_cells[i]; }
    void Reset(int first) {
        m_cells[0] = static_cast<std::int8_t>(first);
        m_size = 1;
    }
    void push_back(int cell) {
        assert(m_size < Capacity && "a cell links to its neighbours only");
        m_cells[m_size++] = static_cast<std::int8_t>(cell);
    }
    bool Contains(int cell) const {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_cells[i] == cell) return true;
        }
        return false;
    }

private:
    std::array<std::int8_t, Capacity> m_cells;
    std::uint8_t m_size = 0;
};

// A separated match next to the pair (a, b): the hole and the pivot to swap into it, or
// two equal cells for none. Any direction but up, down and right is read as left, the
// diagonal ones included.
template <class Colours>
std::pair<int, int> CheckSeparatedMatch(const Colours& colours, int a, int b, ElementType colour) {
    const Vector2Integer av = CellOf(a);
    const Vector2Integer bv = CellOf(b);
    const Vector2Integer direction = bv - av;
    const auto at = [&](int cell) { return colours[static_cast<std::size_t>(cell)]; };
    constexpr int k_row = 5; // one column further, in cell numbers
    std::pair<int, int> result{0, 0};
    if (direction == Vector2Integer::up()) {
        if (av.y >= 2 && at(a - 2) == colour) result = {a - 1, a - 2};
        if (bv.y <= 2 && at(b + 2) == colour) result = {b + 1, b + 2};
    } else if (direction == Vector2Integer::down()) {
        if (bv.y >= 2 && at(b - 2) == colour) result = {b - 1, b - 2};
        if (av.y <= 2 && at(a + 2) == colour) result = {a + 1, a + 2};
    } else if (direction == Vector2Integer::right()) {
        if (av.x >= 2 && at(a - 2 * k_row) == colour) result = {a - k_row, a - 2 * k_row};
        if (bv.x <= 4 && at(b + 2 * k_row) == colour) result = {b + k_row, b + 2 * k_row};
    } else {
        if (bv.x >= 2 && at(b - 2 * k_row) == colour) result = {b - k_row, b - 2 * k_row};
        if (av.x <= 4 && at(a + 2 * k_row) == colour) result = {a + k_row, a + 2 * k_row};
    }
    return result;
}

} // namespace

// The tables of one group walk: the links between same-coloured cells, by cell number
// (each cell is linked once per search, so a later group never reads an earlier group's
// lists), and the holes with their pivots, in the order the holes were found.
struct Bot::Walk {
    const Colours* colours = nullptr;
    ElementType colour = ElementType::Fire;
    std::array<CellNumbers<8>, k_cells> links;
    int lastLinked = 0;
    std::array<std::int8_t, k_cells> holes;
    std::size_t holeCount = 0;
    std::array<CellNumbers<4>, k_cells> pivots;
    std::array<bool, k_cells> isHole{};

    // Ready for the next group; only the holes used are undone.
    void Reset(ElementType groupColour) {
        for (std::size_t i = 0; i < holeCount; ++i) isHole[static_cast<std::size_t>(holes[i])] = false;
        holeCount = 0;
        colour = groupColour;
    }

    CellNumbers<8>& Links(int cell) { return links[static_cast<std::size_t>(cell)]; }

    void Link(int cell, int first) {
        links[static_cast<std::size_t>(cell)].Reset(first);
        lastLinked = cell;
    }

    // A hole found by a separated match counts only the first time.
    void AddNewHole(int hole, int pivot) {
        if (hole == pivot) return;
        assert(hole >= 0 && hole < k_cells && "a hole lies on the board");
        const auto h = static_cast<std::size_t>(hole);
        if (isHole[h]) return;
        isHole[h] = true;
        holes[holeCount++] = static_cast<std::int8_t>(hole);
        pivots[h].Reset(pivot);
    }

    // A hole of a pattern collects every distinct pivot.
    void AddHole(Vector2Integer hole, Vector2Integer pivot) {
        const int h = ScalarRepresentation(hole);
        const int p = ScalarRepresentation(pivot);
        if (h == p) return;
        if (!isHole[static_cast<std::size_t>(h)]) {
            AddNewHole(h, p);
            return;
        }
        CellNumbers<4>& holePivots = pivots[static_cast<std::size_t>(h)];
        if (!holePivots.Contains(p)) holePivots.push_back(p);
    }
};

Bot::Bot(GameResolver& gameResolver, BotBehaviour behaviour)
    : Bot(gameResolver.GetBoardResolver(), gameResolver.GetCombatResolver().AllyAliens(),
          gameResolver.GetCombatResolver().EnemyAliens(), behaviour) {}

Bot::Bot(const board::BoardResolver& boardResolver, const GameAlienGroupResolver& aliens,
         const GameAlienGroupResolver& enemyAliens, BotBehaviour behaviour, BotConfig config)
    : m_boardResolver(&boardResolver),
      m_aliens(&aliens),
      m_enemyAliens(&enemyAliens),
      m_botBehaviour(behaviour),
      m_config(config),
      m_tickSeed(BattleRandom::TickCount()) {}

Bot::Bot(std::optional<BotConfig> config)
    : m_botBehaviour(static_cast<BotBehaviour>(config.value_or(BotConfig{}).Behaviour)),
      m_config(config.value_or(BotConfig{})),
      m_tickSeed(BattleRandom::TickCount()) {}

void Bot::Reseed(std::int32_t seed) { m_random = std::make_unique<board::SubtractiveRandom>(seed); }

board::RandomSource& Bot::Random() {
    if (!m_random) m_random = std::make_unique<board::SubtractiveRandom>(m_tickSeed);
    return *m_random;
}

Bot::Colours Bot::ReadColours() const {
    Colours colours;
    const auto& board = m_boardResolver->Board();
    std::size_t s = 0;
    for (const auto& column : board) {
        for (const auto& orb : column) colours[s++] = orb.ElementType();
    }
    colours[static_cast<std::size_t>(k_offBoard)] = ElementType::Count;
    return colours;
}

Bot::OwnElements Bot::ReadOwnElements() const {
    OwnElements own{};
    for (const GameAlienResolver* alien : m_aliens->Squad()) {
        const auto element = static_cast<std::size_t>(alien->AlienType());
        if (element < own.size()) own[element] = true;
    }
    return own;
}

// ---- The action --------------------------------------------------------------------------------

std::optional<Bot::Action> Bot::getAction() {
    if (m_boardResolver == nullptr || m_aliens == nullptr || m_enemyAliens == nullptr) return std::nullopt;
    for (const GameAlienResolver* alien : m_aliens->Squad()) {
        if (alien->UltimateAvailable() && alien->IsAlive()) {
            ++ultimates;
            return Action{BotAction::UltimateAttack, {Vector2Integer{alien->squadPosition, 0}}};
        }
    }
    if (const std::optional<Vector2Integer> special = FindSpecial()) {
        ++bombs;
        ++turns;
        return Action{BotAction::SpecialBomb, {*special}};
    }
    FindCandidates(m_candidates);
    const std::vector<Candidate>& candidates = m_candidates;
    if (candidates.empty()) return std::nullopt;

    // Scores only read the board, so the random behaviour scores just its choice.
    const Colours colours = ReadColours();
    const OwnElements own = ReadOwnElements();
    std::size_t chosen = 0;
    int chosenScore = 0;
    if (m_botBehaviour == BotBehaviour::Behaviour2 || m_botBehaviour == BotBehaviour::Behaviour3) {
        const bool best = m_botBehaviour == BotBehaviour::Behaviour2;
        chosenScore = Score(candidates[0], colours, own);
        for (std::size_t i = 1; i < candidates.size(); ++i) {
            const int score = Score(candidates[i], colours, own);
            // The first of the highest, or the last of the lowest.
            if (best ? score > chosenScore : score <= chosenScore) {
                chosen = i;
                chosenScore = score;
            }
        }
    } else {
        chosen = static_cast<std::size_t>(Random().Next(static_cast<int>(candidates.size())));
        chosenScore = Score(candidates[chosen], colours, own);
    }

    Action action{BotAction::Movement, {}};
    action.second.reserve(3); // pivot, hole and a focus
    action.second.push_back(VectorRepresentation(candidates[chosen][0]));
    action.second.push_back(VectorRepresentation(candidates[chosen][1]));
    if (const std::optional<std::int32_t> target = FocusTarget()) action.second.push_back({*target, 0});
    orbsPerSwap += chosenScore;
    ++swaps;
    ++turns;
    return action;
}

std::optional<std::int32_t> Bot::FocusTarget() const {
    const GameAlienResolver* focus = nullptr;
    if (m_config.FocusOnWeakest) {
        for (const GameAlienResolver* enemy : m_enemyAliens->Squad()) {
            if (!enemy->IsAlive()) continue;
            if (focus == nullptr || enemy->GetGameAlienModel().CurrentEnergy < focus->GetGameAlienModel().CurrentEnergy) {
                focus = enemy;
            }
        }
    } else if (m_config.FocusThreshold > 0.0f) {
        const float threshold = m_config.FocusThreshold / 100.0f;
        for (const GameAlienResolver* enemy : m_enemyAliens->Squad()) {
            const GameAlienModel& model = enemy->GetGameAlienModel();
            if (enemy->IsAlive() &&
                static_cast<float>(model.CurrentEnergy) / static_cast<float>(model.TotalEnergy) < threshold) {
                focus = enemy;
                break;
            }
        }
    }
    if (focus == nullptr) return std::nullopt;
    return focus->squadPosition;
}

// ---- Specials -------------------------------------------------------------------------------------

std::optional<Vector2Integer> Bot::FindSpecial() const {
    const std::vector<ElementType>& elements = m_boardResolver->OrbElements();
    // The board's element list holds the five elements; the counts are kept inline, and
    // each element's place in the list (its first one) is looked up once.
    constexpr std::size_t k_elements = static_cast<std::size_t>(ElementType::Count);
    const std::size_t elementCount = std::min(elements.size(), k_elements);
    constexpr std::size_t k_absent = k_elements;
    std::array<std::size_t, k_elements + 1> place;
    place.fill(k_absent);
    for (std::size_t i = elementCount; i-- > 0;) {
        const auto element = static_cast<std::size_t>(elements[i]);
        if (element < place.size()) place[element] = i;
    }
    std::array<int, k_elements> counts{};
    std::array<std::optional<Vector2Integer>, k_elements> bombs{};
    std::optional<Vector2Integer> cross;
    const auto& board = m_boardResolver->Board();
    for (int x = 0; x < board::BoardModel::k_columnCount; ++x) {
        for (int y = 0; y < board::BoardModel::k_rowCount; ++y) {
            const auto& orb = board[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            const auto element = static_cast<std::size_t>(orb.ElementType());
            const std::size_t index = element < place.size() ? place[element] : k_absent;
            if (orb.OrbType() == board::OrbType::SpecialColorBomb) {
                if (index != k_absent && !bombs[index]) bombs[index] = Vector2Integer{x, y};
            } else if (orb.OrbType() == board::OrbType::SpecialCross) {
                if (!cross) cross = Vector2Integer{x, y};
            } else if (index != k_absent) {
                ++counts[index];
            }
        }
    }
    // The elements by count, most first, equal counts in list order.
    std::array<std::size_t, k_elements> order{};
    for (std::size_t i = 0; i < elementCount; ++i) {
        std::size_t j = i;
        for (; j > 0 && counts[order[j - 1]] < counts[i]; --j) order[j] = order[j - 1];
        order[j] = i;
    }
    for (std::size_t i = 0; i < elementCount; ++i) {
        if (bombs[order[i]]) return bombs[order[i]];
    }
    return cross;
}

// ---- Candidate swaps ------------------------------------------------------------------------------

std::vector<Bot::Candidate> Bot::GetPossibleSwapPositions() {
    std::vector<Candidate> candidates;
    FindCandidates(candidates);
    return candidates;
}

void Bot::FindCandidates(std::vector<Candidate>& candidates) {
    candidates.clear();
    if (m_boardResolver == nullptr) return;
    candidates.reserve(2 * k_cells);
    coordinatesAvailability = 0;
    const Colours colours = ReadColours();
    Walk walk;
    walk.colours = &colours;
    int start = 0;
    while (true) {
        coordinatesAvailability |= std::uint64_t{1} << start;
        walk.Reset(colours[static_cast<std::size_t>(start)]);
        walk.links[static_cast<std::size_t>(start)] = {};
        walk.lastLinked = start;
        GroupWalk(walk, start);
        for (std::size_t h = 0; h < walk.holeCount; ++h) {
            const int hole = walk.holes[h];
            const CellNumbers<4>& pivots = walk.pivots[static_cast<std::size_t>(hole)];
            for (std::size_t i = 0; i < pivots.size(); ++i) candidates.push_back({pivots[i], hole});
        }
        // The next group starts at the first cell not walked yet after the last one
        // linked, going round past the last cell.
        const std::uint64_t open = ~coordinatesAvailability & k_allCells;
        if (open == 0) return;
        const std::uint64_t after = open & ~((std::uint64_t{2} << walk.lastLinked) - 1);
        start = std::countr_zero(after != 0 ? after : open);
    }
}

void Bot::GroupWalk(Walk& walk, int current) {
    const auto& neighbours = k_neighbours[static_cast<std::size_t>(current)];
    // The directions to a neighbour of the group's colour, in direction order; whether
    // one has been walked is asked when its turn comes, as the walk goes on in between.
    unsigned same = 0;
    for (std::size_t d = 0; d < neighbours.size(); ++d) {
        same |= static_cast<unsigned>((*walk.colours)[neighbours[d]] == walk.colour) << d;
    }
    while (same != 0) {
        const auto d = static_cast<std::size_t>(std::countr_zero(same));
        same &= same - 1;
        const int next = neighbours[d];
        if ((coordinatesAvailability >> next & 1) != 0) continue;
        CheckAtDirection(walk, current, d, next);
        GroupWalk(walk, next);
    }
}

// Links q, reached from p in the given direction, and records the holes the new link
// opens with the cells already linked to p.
void Bot::CheckAtDirection(Walk& walk, int pCell, std::size_t direction, int qCell) {
    const bool straight = direction < k_straightDirections;
    const Vector2Integer d = Directions[direction];
    const Vector2Integer p = CellOf(pCell);
    const Vector2Integer q = CellOf(qCell);
    walk.Links(pCell).push_back(qCell);
    walk.Link(qCell, pCell);

    if (straight) {
        const auto [hole, pivot] = CheckSeparatedMatch(*walk.colours, pCell, qCell, walk.colour);
        walk.AddNewHole(hole, pivot);
    }

    // The entries of P's list; appends below only ever go to other cells' lists.
    const CellNumbers<8>& pLinks = walk.Links(pCell);
    for (std::size_t i = 0; i < pLinks.size(); ++i) {
        const int mCell = pLinks[i];
        const Vector2Integer m = CellOf(mCell);
        const Vector2Integer span = q - m;
        const int distance = span.sqrMagnitude();
        if (distance == CURVATURE_FIVE) {
            if (straight) {
                if (d.y == 0) walk.AddHole({m.x, p.y}, m);
                else walk.AddHole({p.x, m.y}, m);
            } else if (p.x != m.x) {
                walk.AddHole({q.x, p.y}, q);
            } else {
                walk.AddHole({p.x, q.y}, q);
            }
        } else if (distance == CURVATURE_FOUR) {
            if (span.y == 0) walk.AddHole({p.x, q.y}, p);
            else walk.AddHole({q.x, p.y}, p);
        } else if (distance == DISTANCE_ONE || distance == DISTANCE_DIAGONAL) {
            if (!(straight && distance == DISTANCE_DIAGONAL)) {
                const auto [hole, pivot] = CheckSeparatedMatch(*walk.colours, qCell, mCell, walk.colour);
                walk.AddNewHole(hole, pivot);
            }
            walk.Links(mCell).push_back(qCell);
            walk.Links(qCell).push_back(mCell);
        }
    }

    coordinatesAvailability |= std::uint64_t{1} << qCell;
}

// ---- Scores -------------------------------------------------------------------------------------------

int Bot::GetPotentialDamage(const Candidate& candidate) const {
    return Score(candidate, ReadColours(), ReadOwnElements());
}

int Bot::Score(const Candidate& candidate, const Colours& colours, const OwnElements& own) {
    const auto colourAt = [&](Vector2Integer cell) {
        return board::BoardModel::Contains(cell) ? colours[static_cast<std::size_t>(ScalarRepresentation(cell))]
                                                 : ElementType::Count;
    };
    const auto isOwn = [&](ElementType element) {
        const auto index = static_cast<std::size_t>(element);
        return index < own.size() && own[index];
    };
    const auto run = [&](Vector2Integer cell, Vector2Integer step, ElementType colour) {
        int count = 0;
        for (Vector2Integer next = cell + step; board::BoardModel::Contains(next) && colourAt(next) == colour;
             next = next + step) {
            ++count;
        }
        return count;
    };
    const Vector2Integer pivot = VectorRepresentation(candidate[0]);
    const Vector2Integer hole = VectorRepresentation(candidate[1]);
    const Vector2Integer e = hole - pivot;
    const Vector2Integer side1{-e.y, e.x};
    const Vector2Integer side2{e.y, -e.x};
    int score = 0;
    const ElementType pivotColour = colourAt(pivot);
    if (isOwn(pivotColour)) {
        const int c = run(hole, e, pivotColour);
        const int h = run(hole, side1, pivotColour);
        const int t = run(hole, side2, pivotColour);
        score = c >= 2 ? c : 0;
        if (h + t > 1) score += h + t + 1;
        else if (c > 1) score += 1;
    }
    const ElementType holeColour = colourAt(hole);
    if (isOwn(holeColour)) {
        const int c = run(pivot, Vector2Integer{0, 0} - e, holeColour);
        const int h = run(pivot, side1, holeColour);
        const int t = run(pivot, side2, holeColour);
        if (c >= 2) score += c;
        if (h + t > 1) score += h + t + 1;
        else if (c > 1) score += 1;
    }
    return score;
}

} // namespace battle
