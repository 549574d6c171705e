#pragma once

#include <string>

namespace data {
struct ProfileData;
}

namespace analytics {

// Tracked actions composed from game state that several screens send alike.
class ClientEventsSingleton {
public:
    // "section.match.starts.world." + world + ".node." + node of the profile's current
    // level. A profile without a current level sends nothing (logged).
    static void MatchStarted(const data::ProfileData& profile, const std::string& trigger, const std::string& type);
};

}  // namespace analytics
