/*
 * Plays a turn through the board view: ultimates first, then one swap. ChooseMatch picks a
 * candidate line from the board's possible matches, and SwapFor works backwards from its cells to
 * a pair of neighbours whose exchange completes it. Both read the board only through an element
 * lookup, so they need no board object and change nothing. Move supplies that lookup and is the
 * one that acts.
 */
#include "battle/view/EnemyAI.h"

#include <algorithm>

#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "board/view/BoardController.h"

namespace battle {
namespace {

using board::ElementType;
using board::Vector2Integer;

constexpr int k_columns = 7;
constexpr int k_rows = 5;

bool OnBoard(Vector2Integer cell) { return cell.x >= 0 && cell.x < k_columns && cell.y >= 0 && cell.y < k_rows; }

bool Contains(const EnemyAI::Match& match, Vector2Integer cell) {
    return std::any_of(match.begin(), match.end(), [cell](Vector2Integer c) { return c.x == cell.x && c.y == cell.y; });
}

// The run of `element` through `cell` along one axis, on the board as it would be after
// exchanging a and b: its length and how many of the match's cells it holds.
std::pair<int, int> Run(Vector2Integer cell, Vector2Integer axis, ElementType element, const EnemyAI::Match& match,
                        const std::function<ElementType(Vector2Integer)>& swapped) {
    // Starts at 1 because the cell itself counts unchecked; the caller must make sure it holds the
    // element after the swap.
    int length = 1;
    int ofMatch = Contains(match, cell) ? 1 : 0;
    for (const int sign : {1, -1}) {
        // Walks outward until the edge or another element, once each way, so a cell in the middle
        // of a line gets both halves.
        for (Vector2Integer at{cell.x + sign * axis.x, cell.y + sign * axis.y}; OnBoard(at) && swapped(at) == element;
             at = {at.x + sign * axis.x, at.y + sign * axis.y}) {
            ++length;
            ofMatch += Contains(match, at) ? 1 : 0;
        }
    }
    return {length, ofMatch};
}

} // namespace

void EnemyAI::Move(const GameAlienGroup& alienSquad) {
    const std::vector<GameAlienController*> aliens = alienSquad.Aliens();
    std::vector<ElementType> elements;
    for (GameAlienController* alien : aliens) {
        elements.push_back(alien->AlienType());
        m_combatManager.MakeUltimateAttack(*alien, -1);
    }
    // Read live from the board view at each call, so it reflects whatever the ultimates above have
    // already changed there.
    const ElementAt elementAt = [this](Vector2Integer cell) { return m_boardController.GetOrbTypeAt(cell); };
    const std::optional<Match> match = ChooseMatch(m_boardController.GetPossibleMatches(), elements, elementAt);
    if (!match) return;
    if (const std::optional<Swap> swap = SwapFor(*match, elementAt)) {
        m_boardController.SwapOrbs(swap->first, swap->second, -1);
    }
}

std::optional<EnemyAI::Match> EnemyAI::ChooseMatch(const std::vector<Match>& matches,
                                                   const std::vector<ElementType>& squadElements,
                                                   const ElementAt& elementAt) {
    const Match* chosen = nullptr;
    for (const Match& match : matches) {
        if (match.empty()) continue;
        // The first cell's element stands for the whole match.
        const bool squadElement = std::find(squadElements.begin(), squadElements.end(), elementAt(match.front())) !=
                                  squadElements.end();
        // For sizes 3, 3 (squad element), 4 and 3 (squad element), the choice moves from the first
        // to the second to the third and stays there, since length outranks element.
        if (chosen == nullptr || match.size() > chosen->size() || (match.size() == chosen->size() && squadElement)) {
            chosen = &match;
        }
    }
    if (chosen == nullptr) return std::nullopt;
    return *chosen;
}

std::optional<EnemyAI::Swap> EnemyAI::SwapFor(const Match& match, const ElementAt& elementAt) {
    if (match.empty()) return std::nullopt;
    const ElementType element = elementAt(match.front());
    // Count means no orb; without this stop, empty cells would pass as a line of equal elements.
    if (element == ElementType::Count) return std::nullopt;
    for (int x = 0; x < k_columns; ++x) {
        for (int y = 0; y < k_rows; ++y) {
            const Vector2Integer a{x, y};
            // Right and upper neighbours are enough: the left and lower pairs were met from the
            // other cell.
            for (const Vector2Integer step : {Vector2Integer{1, 0}, Vector2Integer{0, 1}}) {
                const Vector2Integer b{x + step.x, y + step.y};
                if (!OnBoard(b)) continue;
                // Pretends the swap was made by crossing the two lookups, leaving the board
                // untouched.
                const auto swapped = [&](Vector2Integer cell) {
                    if (cell.x == a.x && cell.y == a.y) return elementAt(b);
                    if (cell.x == b.x && cell.y == b.y) return elementAt(a);
                    return elementAt(cell);
                };
                for (const Vector2Integer moved : {a, b}) {
                    if (swapped(moved) != element) continue;
                    for (const Vector2Integer axis : {Vector2Integer{1, 0}, Vector2Integer{0, 1}}) {
                        const auto [length, ofMatch] = Run(moved, axis, element, match, swapped);
                        // Asking for two of the match's cells rejects an unrelated line of the
                        // same element elsewhere, yet allows the third orb to come from outside
                        // the match.
                        if (length >= 3 && ofMatch >= 2) return Swap{a, b};
                    }
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace battle
