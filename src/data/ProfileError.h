#pragma once

#include <stdexcept>
#include <string>

namespace data {

// A query on the profile that cannot be answered: no current profile, or a key the
// profile lacks (an element without essences, a species not owned, a world without
// nodes). Raised to the caller, like a missing table row.
class ProfileError : public std::runtime_error {
public:
    explicit ProfileError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace data
