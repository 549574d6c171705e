#pragma once

#include <stdexcept>
#include <string>

namespace battle {

// Data that a battle cannot start from: an unknown species, a level without stats, a
// missing table row or tuning value. Raised while a match is built, never during a move.
class BattleError : public std::runtime_error {
public:
    explicit BattleError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace battle
