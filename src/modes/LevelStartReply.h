#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace modes {

// The reply of "StartLevel", as the world map and the result screen read it.
class LevelStartReply {
public:
    struct Level {
        int lives = 0;
        int world = 0;
        int node = 0;
    };

    // Makes the reply's profile the current one (the server's word stands), then
    // answers the level it describes; none, with a log line naming `who`, for a reply
    // that is no profile reply, a KO, or a level whose `lifes`, `number`, `world` or
    // `node` is no whole number.
    static std::optional<Level> Apply(const std::string& reply, std::string_view who);
    // MatchSetupData describes the current profile's level at `world` and `node`, a
    // normal PvE match costing `lives`; false (logged, MatchSetupData as it was) when
    // the level cannot be read.
    static bool PrepareMatch(int world, int node, int lives, std::string_view who);
};

}  // namespace modes
