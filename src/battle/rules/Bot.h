#pragma once

#include "battle/rules/BotConfig.h"
#include "board/rules/ElementType.h"
#include "board/rules/SubtractiveRandom.h"
#include "board/rules/Vector2Integer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace board {
class BoardResolver;
}

namespace battle {

class GameAlienGroupResolver;
class GameResolver;

// Chooses a player's next action from the rules side's state, changing nothing there:
// a ready ultimate, else a special to set off, else a swap among candidates found by
// scanning the board for same-coloured groups, scored by how many orbs of the squad's
// elements it would line up.
class Bot {
public:
    // (action, cells): for an ultimate the creature's position as (position, 0); for a
    // special its cell; for a swap the pivot and the hole, then the focus target as
    // (position, 0) when there is one.
    using Action = std::pair<BotAction, std::vector<board::Vector2Integer>>;
    // A candidate swap as two cell numbers (x * 5 + y): [pivot, hole].
    using Candidate = std::array<int, 2>;

    // The bot of the resolver's Ally squad against its Enemy squad.
    Bot(GameResolver& gameResolver, BotBehaviour behaviour);
    // A bot of any squad against another (a tool's bot for the Enemy side).
    Bot(const board::BoardResolver& boardResolver, const GameAlienGroupResolver& aliens,
        const GameAlienGroupResolver& enemyAliens, BotBehaviour behaviour, BotConfig config = {});
    // From a configuration alone: no board and no squads, so it has no action.
    explicit Bot(std::optional<BotConfig> config);

    // The next action, or none when the bot finds nothing to do (no board, or no
    // ultimate, special or candidate swap).
    std::optional<Action> getAction();

    // The random behaviour's own generator, seeded from the tick count read when the bot
    // is built; a tool reseeds it to repeat a run.
    void Reseed(std::int32_t seed);
    // Tests: a scripted generator instead.
    void SetRandomForTests(std::unique_ptr<board::RandomSource> random) { m_random = std::move(random); }

    // Read-only pieces of the choice, in the order getAction uses them.
    std::optional<board::Vector2Integer> FindSpecial() const;
    std::vector<Candidate> GetPossibleSwapPositions();
    int GetPotentialDamage(const Candidate& candidate) const;
    std::optional<std::int32_t> FocusTarget() const;

    const GameAlienGroupResolver* MAliens() const { return m_aliens; }
    const BotConfig& Config() const { return m_config; }

    static constexpr int ScalarRepresentation(board::Vector2Integer cell) { return cell.x * 5 + cell.y; }
    static constexpr board::Vector2Integer VectorRepresentation(int s) { return {s / 5, s % 5}; }

    // Statistics of the choices; nobody reads them.
    int orbsPerSwap = 0;
    int swaps = 0;
    int bombs = 0;
    int turns = 0;
    int ultimates = 0;

private:
    struct Walk;
    // The board's elements by cell number, read once per decision, and Count after them
    // for the cells off the board.
    using Colours = std::array<board::ElementType, 36>;
    // Whether an element is one of the squad's, by element value (Count included).
    using OwnElements = std::array<bool, static_cast<std::size_t>(board::ElementType::Count) + 1>;

    Colours ReadColours() const;
    OwnElements ReadOwnElements() const;
    void FindCandidates(std::vector<Candidate>& candidates);
    void GroupWalk(Walk& walk, int current);
    void CheckAtDirection(Walk& walk, int p, std::size_t direction, int q);
    static int Score(const Candidate& candidate, const Colours& colours, const OwnElements& own);
    board::RandomSource& Random();

    const board::BoardResolver* m_boardResolver = nullptr;
    const GameAlienGroupResolver* m_aliens = nullptr;
    const GameAlienGroupResolver* m_enemyAliens = nullptr;
    BotBehaviour m_botBehaviour = BotBehaviour::Behaviour2;
    BotConfig m_config;
    // The cells walked, one bit per cell number.
    std::uint64_t coordinatesAvailability = 0;
    // Made on first use from the tick count read at construction, unless reseeded first.
    std::unique_ptr<board::RandomSource> m_random;
    std::int32_t m_tickSeed = 0;
    // Kept from decision to decision, so that a decision allocates nothing.
    std::vector<Candidate> m_candidates;
};

} // namespace battle
