#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "board/rules/ElementType.h"
#include "board/rules/Vector2Integer.h"

namespace board {
class BoardController;
}

namespace battle {

class GameAlienController;
class GameAlienGroup;

// A move picker on the presentation side: it fires every ultimate of a squad, picks one
// of the board view's possible matches and swaps the two cells that make it. A PvP battle
// builds one; nothing asks it to move (the computer answers inside the PvE rules, the
// rival's moves come from the server, auto-play has its bot).
class EnemyAI {
public:
    // What the picker asks of the combat presentation.
    class Combat {
    public:
        virtual ~Combat() = default;
        // pFocused: the rival row's index of the target, -1 for its focused creature.
        virtual void MakeUltimateAttack(GameAlienController& attacker, std::int32_t pFocused) = 0;
    };

    using Match = std::vector<board::Vector2Integer>;
    using Swap = std::pair<board::Vector2Integer, board::Vector2Integer>;
    // The element of the orb at a cell; Count off the board or without an orb.
    using ElementAt = std::function<board::ElementType(board::Vector2Integer)>;

    // Both must outlive the picker.
    EnemyAI(board::BoardController& board, Combat& combat) : m_boardController(board), m_combatManager(combat) {}

    // Every listed (living) creature of the squad tries its ultimate; then the chosen
    // match's swap goes to the board view with no focused enemy. Nothing is swapped when
    // the board offers no match.
    void Move(const GameAlienGroup& alienSquad);

    // The choice among candidates in order: a longer one replaces the choice, one of equal
    // length only when its first orb has the element of a squad creature.
    static std::optional<Match> ChooseMatch(const std::vector<Match>& matches,
                                            const std::vector<board::ElementType>& squadElements,
                                            const ElementAt& elementAt);
    // A swap of two neighbouring cells after which the moved orb stands in a line of three
    // or more of the match's element holding at least two of the match's cells; the first
    // in scan order (x outer, y inner; the right, then the upper neighbour). None when no
    // swap makes it.
    static std::optional<Swap> SwapFor(const Match& match, const ElementAt& elementAt);

private:
    board::BoardController& m_boardController;
    Combat& m_combatManager;
};

} // namespace battle
