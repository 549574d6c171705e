#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "engine/Vector.h"

namespace engine {
class Engine;
}

namespace pvpdriver {

// Plays the battle on screen as a player would, until its result screen shows:
// whenever the player is on turn and the board takes input, it asks the shared bot
// (its best-scoring behaviour, which draws nothing) for an action on the battle's
// rules and carries it out by touches, one touch event per frame: a swipe from cell
// to cell, a tap on a special, or a tap on the creature whose ultimate is ready. A
// move the rules have not taken within k_takeSeconds is asked for again.
class MatchPlayer {
public:
    static constexpr double k_takeSeconds = 2.0;

    explicit MatchPlayer(engine::Engine& engine) : m_engine(engine) {}

    // After each frame; true once the result screen shows.
    bool Update(std::chrono::steady_clock::time_point now);

    int Moves() const { return m_moves; }
    // Moves the board did not take and that were asked for again.
    int Retries() const { return m_retries; }
    // What the last frame waited for.
    const std::string& WaitingFor() const { return m_waitingFor; }
    // The state of the battle on screen, for a match that stopped moving: the board
    // view's flags and held moves, how far it played the rules' last move, the input,
    // the turn and its clock.
    std::string DescribeBattle() const;

private:
    struct TouchEvent {
        enum class Kind { Down, Move, Up } kind;
        engine::Vector2 at;
    };

    bool ResultShown() const;
    // Notes (and logs, when it changes) what the player waits for; false.
    bool Waiting(std::string what);
    // Queues the touches of the bot's next action; false when it has none to give.
    bool QueueNextAction();

    engine::Engine& m_engine;
    std::deque<TouchEvent> m_touches;
    // A move under way: when it was asked for, and the rules' snapshots then.
    struct Issued {
        std::chrono::steady_clock::time_point at;
        std::size_t snapshots = 0;
    };
    std::optional<Issued> m_issued;
    std::string m_waitingFor;
    bool m_started = false;
    int m_moves = 0;
    int m_retries = 0;
};

}  // namespace pvpdriver
