/*
 * Compares a local match step with the server's and logs the first difference found. Compare
 * checks the last boards, then the Ally squad, the Enemy squad, the turn and the sequence
 * position, and stops at the first part that differs. The helpers return true for agreement and
 * write their own log line before returning false. Nothing in either snapshot is changed.
 */
#include "battle/rules/GameSnapshot.h"

#include "logging/Logger.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace battle {

namespace {

// Enumerations by their element names, as the server's log prints them.
template <class E>
std::string Name(E value) {
    // A value without an enumerator has an empty name and is printed as its number, so an
    // unexpected value still shows in the log.
    const std::string_view name = json::EnumToName(value);
    return name.empty() ? std::to_string(static_cast<int>(value)) : std::string(name);
}

std::string Text(bool value) { return value ? "True" : "False"; }

std::string Text(float value) {
    char buffer[32];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // float: 12.5 gives "12.5" and 3 gives "3". Two different values therefore never print alike.
    // It adds no terminator, so the string ends at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void Log(std::string text) { logging::Logger::Instance().Info(std::move(text)); }

// The bounds come from the local board and also index the server's, so both need the same
// dimensions. Only the element and orb types of a cell count; other differences in a cell go
// unreported.
bool CompareBoards(const board::BoardSnapshot& local, const board::BoardSnapshot& server) {
    for (std::size_t x = 0; x < local.board.size(); ++x) {
        for (std::size_t y = 0; y < local.board[x].size(); ++y) {
            const board::BoardInfo& a = local.board[x][y];
            const board::BoardInfo& b = server.board[x][y];
            if (a.ElementType != b.ElementType || a.OrbType != b.OrbType) {
                Log("CompareGameSnapshots Board Missmatch: " + Name(a.ElementType) + "!=" + Name(b.ElementType) +
                    " || " + Name(a.OrbType) + "!=" + Name(b.OrbType));
                return false;
            }
        }
    }
    return true;
}

// A missing squad reads as an empty one, so the two compare as equal. The empty list is static
// because the function returns a reference, which has to outlive the call.
const std::vector<AlienSnapshot>& Aliens(const std::optional<AlienGroupSnapshot>& group) {
    static const std::vector<AlienSnapshot> k_none;
    return group ? group->gameAliens : k_none;
}

bool CompareSquads(const std::optional<AlienGroupSnapshot>& localGroup,
                   const std::optional<AlienGroupSnapshot>& serverGroup) {
    const std::vector<AlienSnapshot>& local = Aliens(localGroup);
    const std::vector<AlienSnapshot>& server = Aliens(serverGroup);
    // Creatures that both sides have are compared first, so a difference among them is
    // reported as it always was; only then does a missing creature count.
    const std::size_t common = std::min(local.size(), server.size());
    // Creatures are paired by their place in the list, not by squadPosition. With 5 local and 4
    // server creatures, four pairs are compared, and only if they agree is the size difference
    // 5!=4 logged.
    for (std::size_t i = 0; i < common; ++i) {
        const GameAlienModel& a = local[i].alienModel;
        const GameAlienModel& b = server[i].alienModel;
        // Magic is a float compared exactly, with no tolerance: both sides are expected to round
        // alike, so even the smallest drift counts as a mismatch.
        if (a.CurrentEnergy != b.CurrentEnergy || a.CurrentMagic != b.CurrentMagic ||
            a.UltimateAvailable != b.UltimateAvailable) {
            Log("CompareCombatSnapshots Combat Missmatch:  Name: " + a.Name + "!=" + b.Name +
                " || CurrentEnergy: " + std::to_string(a.CurrentEnergy) + "!=" + std::to_string(b.CurrentEnergy) +
                " || CurrentMagic: " + Text(a.CurrentMagic) + "!=" + Text(b.CurrentMagic) +
                " || UltimateAvailable: " + Text(a.UltimateAvailable) + "!=" + Text(b.UltimateAvailable));
            return false;
        }
    }
    if (local.size() != server.size()) {
        Log("CompareCombatSnapshots Combat Missmatch:  Squad size: " + std::to_string(local.size()) +
            "!=" + std::to_string(server.size()));
        return false;
    }
    return true;
}

bool CompareTurns(const TurnSnapshot& a, const TurnSnapshot& b) {
    // The whole snapshot decides; the fields listed below only make up the log text.
    if (a == b) return true;
    Log("CompareTurnSnapshots Turn Missmatch:  turn: " + std::to_string(a.turn) + "!=" + std::to_string(b.turn) +
        " || remainingSwaps: " + std::to_string(a.remainingSwaps) + "!=" + std::to_string(b.remainingSwaps) +
        " || currentPlayer: " + Name(a.currentPlayer) + "!=" + Name(b.currentPlayer) +
        " || turnChanged: " + Text(a.turnChanged) + "!=" + Text(b.turnChanged));
    return false;
}

} // namespace

bool GameSnapshot::Compare(const GameSnapshot& pCurrentSnapshot) const {
    const GameSnapshot& local = pCurrentSnapshot;
    const GameSnapshot& server = *this;
    // Boards are compared only when both steps have one, and then only the final one of each. A
    // step without board steps, such as an ultimate, goes straight on to the squads.
    if (!local.boardSnapshots.empty() && !server.boardSnapshots.empty() &&
        !CompareBoards(local.boardSnapshots.back(), server.boardSnapshots.back())) {
        return false;
    }
    if (!CompareSquads(local.combatSnapshot.player1Aliens, server.combatSnapshot.player1Aliens)) return false;
    if (!CompareSquads(local.combatSnapshot.player2Aliens, server.combatSnapshot.player2Aliens)) return false;
    if (!CompareTurns(local.turnSnapshot, server.turnSnapshot)) return false;
    // Checked last, so this message means that boards, squads and turn raised no difference and
    // only the number of draws from the sequence has diverged.
    if (local.tavinCnt != server.tavinCnt) {
        Log("Tavin doesn't match! " + std::to_string(local.tavinCnt) + " <> " + std::to_string(server.tavinCnt));
        return false;
    }
    return true;
}

} // namespace battle
