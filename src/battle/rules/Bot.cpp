#include "battle/rules/Bot.h"

#include "battle/rules/BattleRandom.h"
#include "battle/rules/GameAlienGroupResolver.h"
#include "battle/rules/GameResolver.h"
#include "board/rules/BoardResolver.h"

#include <algorithm>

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

// Squared distances between two cells linked to the same cell; at 0 and 8 no pattern.
constexpr int CURVATURE_FOUR = 4;
constexpr int CURVATURE_FIVE = 5;
constexpr int DISTANCE_ONE = 1;
constexpr int DISTANCE_DIAGONAL = 2;

constexpr bool IsStraight(Vector2Integer step) { return step.x == 0 || step.y == 0; }

} // namespace

// A short list of cell numbers held inline: a cell links only to cells around it, and a
// hole's pivots stand around the hole, so a list rarely outgrows the inline part; one
// that does goes on in a heap list, in the same order.
class CellNumbers {
public:
    CellNumbers() = default;
    explicit CellNumbers(int first) { push_back(first); }

    std::size_t size() const { return m_size; }
    int operator[](std::size_t i) const { return i < k_inline ? m_inline[i] : m_more[i - k_inline]; }
    void push_back(int cell) {
        if (m_size < k_inline) {
            m_inline[m_size] = cell;
        } else {
            m_more.push_back(cell);
        }
        ++m_size;
    }
    bool Contains(int cell) const {
        for (std::size_t i = 0; i < m_size; ++i) {
            if ((*this)[i] == cell) return true;
        }
        return false;
    }

private:
    static constexpr std::size_t k_inline = 8;
    std::array<int, k_inline> m_inline{};
    std::vector<int> m_more;
    std::size_t m_size = 0;
};

// The tables of one group walk: links between same-coloured cells and holes with their
// pivots, both keyed by cell number and walked in insertion order. Each cell is linked
// and is a hole at most once per walk.
struct Bot::Walk {
    ElementType colour = ElementType::Fire;
    std::array<int, k_cells> linkIndex;
    std::array<std::pair<int, CellNumbers>, k_cells> links;
    std::size_t linkCount = 0;
    std::array<int, k_cells> holeIndex;
    std::array<std::pair<int, CellNumbers>, k_cells> holes;
    std::size_t holeCount = 0;

    Walk() {
        linkIndex.fill(-1);
        holeIndex.fill(-1);
    }

    // Ready for the next group; only the entries used are undone.
    void Reset(ElementType groupColour) {
        for (std::size_t i = 0; i < linkCount; ++i) linkIndex[static_cast<std::size_t>(links[i].first)] = -1;
        for (std::size_t i = 0; i < holeCount; ++i) holeIndex[static_cast<std::size_t>(holes[i].first)] = -1;
        linkCount = 0;
        holeCount = 0;
        colour = groupColour;
    }

    CellNumbers& Links(int cell) { return links[static_cast<std::size_t>(linkIndex[static_cast<std::size_t>(cell)])].second; }

    void AddLinks(int cell, CellNumbers list) {
        linkIndex[static_cast<std::size_t>(cell)] = static_cast<int>(linkCount);
        links[linkCount++] = {cell, std::move(list)};
    }

    // A hole found by a separated match counts only the first time.
    void AddNewHole(Vector2Integer hole, Vector2Integer pivot) {
        if (hole == pivot) return;
        const int h = ScalarRepresentation(hole);
        if (holeIndex[static_cast<std::size_t>(h)] >= 0) return;
        holeIndex[static_cast<std::size_t>(h)] = static_cast<int>(holeCount);
        holes[holeCount++] = {h, CellNumbers(ScalarRepresentation(pivot))};
    }

    // A hole of a pattern collects every distinct pivot.
    void AddHole(Vector2Integer hole, Vector2Integer pivot) {
        if (hole == pivot) return;
        const int h = ScalarRepresentation(hole);
        const int p = ScalarRepresentation(pivot);
        const int index = holeIndex[static_cast<std::size_t>(h)];
        if (index < 0) {
            AddNewHole(hole, pivot);
            return;
        }
        CellNumbers& pivots = holes[static_cast<std::size_t>(index)].second;
        if (!pivots.Contains(p)) pivots.push_back(p);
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
      m_random(std::make_unique<board::SubtractiveRandom>(BattleRandom::TickCount())) {}

Bot::Bot(std::optional<BotConfig> config)
    : m_botBehaviour(static_cast<BotBehaviour>(config.value_or(BotConfig{}).Behaviour)),
      m_config(config.value_or(BotConfig{})),
      m_random(std::make_unique<board::SubtractiveRandom>(BattleRandom::TickCount())) {}

void Bot::Reseed(std::int32_t seed) { m_random = std::make_unique<board::SubtractiveRandom>(seed); }

ElementType Bot::ColorAt(Vector2Integer cell) const { return m_boardResolver->GetOrbTypeAt(cell); }

bool Bot::IsOwnElement(ElementType element) const {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_aliens->Size()); ++i) {
        if (m_aliens->FocusedAlien(i)->AlienType() == element) return true;
    }
    return false;
}

// ---- The action --------------------------------------------------------------------------------

std::optional<Bot::Action> Bot::getAction() {
    if (m_boardResolver == nullptr || m_aliens == nullptr || m_enemyAliens == nullptr) return std::nullopt;
    for (const GameAlienResolver* alien : m_aliens->AllAliens()) {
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
    const std::vector<Candidate> candidates = GetPossibleSwapPositions();
    if (candidates.empty()) return std::nullopt;

    std::vector<int> scores;
    scores.reserve(candidates.size());
    for (const Candidate& candidate : candidates) scores.push_back(GetPotentialDamage(candidate));
    std::size_t chosen = 0;
    if (m_botBehaviour == BotBehaviour::Behaviour2) {
        for (std::size_t i = 1; i < scores.size(); ++i) {
            if (scores[i] > scores[chosen]) chosen = i; // the first of the highest
        }
    } else if (m_botBehaviour == BotBehaviour::Behaviour3) {
        for (std::size_t i = 1; i < scores.size(); ++i) {
            if (scores[i] <= scores[chosen]) chosen = i; // the last of the lowest
        }
    } else {
        chosen = static_cast<std::size_t>(m_random->Next(static_cast<int>(candidates.size())));
    }

    Action action{BotAction::Movement,
                  {VectorRepresentation(candidates[chosen][0]), VectorRepresentation(candidates[chosen][1])}};
    if (const std::optional<std::int32_t> target = FocusTarget()) action.second.push_back({*target, 0});
    orbsPerSwap += scores[chosen];
    ++swaps;
    ++turns;
    return action;
}

std::optional<std::int32_t> Bot::FocusTarget() const {
    const GameAlienResolver* focus = nullptr;
    if (m_config.FocusOnWeakest) {
        for (const GameAlienResolver* enemy : m_enemyAliens->Aliens()) {
            if (focus == nullptr || enemy->GetGameAlienModel().CurrentEnergy < focus->GetGameAlienModel().CurrentEnergy) {
                focus = enemy;
            }
        }
    } else if (m_config.FocusThreshold > 0.0f) {
        const float threshold = m_config.FocusThreshold / 100.0f;
        for (const GameAlienResolver* enemy : m_enemyAliens->AllAliens()) {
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
    // The board's element list holds the five elements; the counts are kept inline.
    constexpr std::size_t k_elements = static_cast<std::size_t>(ElementType::Count);
    const std::size_t elementCount = std::min(elements.size(), k_elements);
    const auto elementsEnd = elements.begin() + static_cast<std::ptrdiff_t>(elementCount);
    std::array<int, k_elements> counts{};
    std::array<std::optional<Vector2Integer>, k_elements> bombs{};
    std::optional<Vector2Integer> cross;
    const auto& board = m_boardResolver->Board();
    for (int x = 0; x < board::BoardModel::k_columnCount; ++x) {
        for (int y = 0; y < board::BoardModel::k_rowCount; ++y) {
            const auto& orb = board[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            const auto slot = std::find(elements.begin(), elementsEnd, orb.ElementType());
            const std::size_t index = static_cast<std::size_t>(slot - elements.begin());
            if (orb.OrbType() == board::OrbType::SpecialColorBomb) {
                if (slot != elementsEnd && !bombs[index]) bombs[index] = Vector2Integer{x, y};
            } else if (orb.OrbType() == board::OrbType::SpecialCross) {
                if (!cross) cross = Vector2Integer{x, y};
            } else if (slot != elementsEnd) {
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
    if (m_boardResolver == nullptr) return candidates;
    candidates.reserve(2 * k_cells);
    coordinatesAvailability.fill(false);
    int start = 0;
    Walk walk;
    while (true) {
        coordinatesAvailability[static_cast<std::size_t>(start)] = true;
        walk.Reset(ColorAt(VectorRepresentation(start)));
        walk.AddLinks(start, CellNumbers{});
        GroupWalk(walk, VectorRepresentation(start));
        for (std::size_t h = 0; h < walk.holeCount; ++h) {
            const auto& [hole, pivots] = walk.holes[h];
            for (std::size_t i = 0; i < pivots.size(); ++i) candidates.push_back({pivots[i], hole});
        }
        const int last = walk.links[walk.linkCount - 1].first;
        int next = -1;
        for (int k = 1; k < k_cells; ++k) {
            const int cell = (last + k) % k_cells;
            if (!coordinatesAvailability[static_cast<std::size_t>(cell)]) {
                next = cell;
                break;
            }
        }
        if (next < 0) return candidates;
        start = next;
    }
}

void Bot::GroupWalk(Walk& walk, Vector2Integer current) {
    for (const Vector2Integer direction : Directions) {
        // Most neighbours are of another colour or walked already: those are told here,
        // without the call.
        const Vector2Integer next = current + direction;
        if (!board::BoardModel::Contains(next) || ColorAt(next) != walk.colour ||
            coordinatesAvailability[static_cast<std::size_t>(ScalarRepresentation(next))]) {
            continue;
        }
        if (CheckAtDirection(walk, current, direction)) GroupWalk(walk, next);
    }
}

bool Bot::CheckAtDirection(Walk& walk, Vector2Integer p, Vector2Integer d) {
    const Vector2Integer q = p + d;
    if (!board::BoardModel::Contains(q) || ColorAt(q) != walk.colour ||
        coordinatesAvailability[static_cast<std::size_t>(ScalarRepresentation(q))]) {
        return false;
    }
    const int pCell = ScalarRepresentation(p);
    const int qCell = ScalarRepresentation(q);
    walk.Links(pCell).push_back(qCell);
    walk.AddLinks(qCell, CellNumbers(pCell));

    if (IsStraight(d)) {
        const auto [hole, pivot] = CheckSeparatedMatch(p, q, walk.colour);
        walk.AddNewHole(hole, pivot);
    }

    // The entries of P's list; appends below only ever go to other cells' lists.
    for (std::size_t i = 0; i < walk.Links(pCell).size(); ++i) {
        const int mCell = walk.Links(pCell)[i];
        const Vector2Integer m = VectorRepresentation(mCell);
        const Vector2Integer span = q - m;
        const int distance = span.sqrMagnitude();
        if (distance == CURVATURE_FIVE) {
            if (IsStraight(d)) {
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
            if (!(IsStraight(d) && distance == DISTANCE_DIAGONAL)) {
                const auto [hole, pivot] = CheckSeparatedMatch(q, m, walk.colour);
                walk.AddNewHole(hole, pivot);
            }
            walk.Links(mCell).push_back(qCell);
            walk.Links(qCell).push_back(mCell);
        }
    }

    coordinatesAvailability[static_cast<std::size_t>(qCell)] = true;
    return true;
}

std::pair<Vector2Integer, Vector2Integer> Bot::CheckSeparatedMatch(Vector2Integer a, Vector2Integer b,
                                                                  ElementType colour) const {
    const Vector2Integer up = Vector2Integer::up();
    const Vector2Integer down = Vector2Integer::down();
    const Vector2Integer left = Vector2Integer::left();
    const Vector2Integer right = Vector2Integer::right();
    std::pair<Vector2Integer, Vector2Integer> result{{0, 0}, {0, 0}};
    const Vector2Integer direction = b - a;
    if (direction == up) {
        if (a.y >= 2 && ColorAt({a.x, a.y - 2}) == colour) result = {a + down, a + 2 * down};
        if (b.y <= 2 && ColorAt({b.x, b.y + 2}) == colour) result = {b + up, b + 2 * up};
    } else if (direction == down) {
        if (b.y >= 2 && ColorAt({b.x, b.y - 2}) == colour) result = {b + down, b + 2 * down};
        if (a.y <= 2 && ColorAt({a.x, a.y + 2}) == colour) result = {a + up, a + 2 * up};
    } else if (direction == right) {
        if (a.x >= 2 && ColorAt({a.x - 2, a.y}) == colour) result = {a + left, a + 2 * left};
        if (b.x <= 4 && ColorAt({b.x + 2, b.y}) == colour) result = {b + right, b + 2 * right};
    } else {
        if (b.x >= 2 && ColorAt({b.x - 2, b.y}) == colour) result = {b + left, b + 2 * left};
        if (a.x <= 4 && ColorAt({a.x + 2, a.y}) == colour) result = {a + right, a + 2 * right};
    }
    return result;
}

// ---- Scores -------------------------------------------------------------------------------------------

int Bot::Run(Vector2Integer cell, Vector2Integer step, ElementType colour) const {
    int count = 0;
    for (Vector2Integer next = cell + step; board::BoardModel::Contains(next) && ColorAt(next) == colour;
         next = next + step) {
        ++count;
    }
    return count;
}

int Bot::GetPotentialDamage(const Candidate& candidate) const {
    const Vector2Integer pivot = VectorRepresentation(candidate[0]);
    const Vector2Integer hole = VectorRepresentation(candidate[1]);
    const Vector2Integer e = hole - pivot;
    const Vector2Integer side1{-e.y, e.x};
    const Vector2Integer side2{e.y, -e.x};
    int score = 0;
    const ElementType pivotColour = ColorAt(pivot);
    if (IsOwnElement(pivotColour)) {
        const int c = Run(hole, e, pivotColour);
        const int h = Run(hole, side1, pivotColour);
        const int t = Run(hole, side2, pivotColour);
        score = c >= 2 ? c : 0;
        if (h + t > 1) score += h + t + 1;
        else if (c > 1) score += 1;
    }
    const ElementType holeColour = ColorAt(hole);
    if (IsOwnElement(holeColour)) {
        const int c = Run(pivot, Vector2Integer{0, 0} - e, holeColour);
        const int h = Run(pivot, side1, holeColour);
        const int t = Run(pivot, side2, holeColour);
        if (c >= 2) score += c;
        if (h + t > 1) score += h + t + 1;
        else if (c > 1) score += 1;
    }
    return score;
}

} // namespace battle
