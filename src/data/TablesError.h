#pragma once

#include <stdexcept>
#include <string>

namespace data {

// A read of the game tables that cannot be answered: a table or tuning value the
// loaded document lacks, an unknown species, a malformed amount text. Raised to the
// caller, which decides whether the screen or rule can go on.
class TablesError : public std::runtime_error {
public:
    explicit TablesError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace data
