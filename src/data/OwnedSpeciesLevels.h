#pragma once

#include <optional>
#include <string_view>

namespace data {

// The owned species of the current profile, as the catalogue needs them for
// evolution phases. The profile holder registers one with
// SpeciesManager::SetOwnedSpeciesLevels.
class OwnedSpeciesLevels {
public:
    virtual ~OwnedSpeciesLevels() = default;
    // The 0-based level of an owned species; nothing when the species is not owned
    // (or there is no profile yet).
    virtual std::optional<int> GetOwnedLevel(std::string_view specieName) const = 0;
};

} // namespace data
