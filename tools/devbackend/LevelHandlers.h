#pragma once

#include <memory>
#include <mutex>

#include "data/ProfileResolver.h"
#include "devbackend/CommandEndpoint.h"

namespace data {
class RandomSource;
}

namespace devbackend {

// The backend's side of a world-map level, as handlers of the command route:
//   "StartLevel"  {"LevelType": "worldmap", "World": "1", "Node": "1"}: a node the
//                 player has reached becomes the profile's CurrentLevel, its loot by
//                 star count resolved now; a node not reached yet answers KO.
//   "AddLoots"    a match result (the client's MatchResult) of the current level: the
//                 node keeps its best stars, a win opens the next node (node 1 of the
//                 next world after a world's last), and the loot of the stars won is
//                 granted; the meta is that Loot with StarsUnlocked (stars held before)
//                 and NewStarsUnlocked (indices 0 to 2 won for the first time). The
//                 answer is LEVELUP when the player level rose, KO for a result of
//                 another level than the current one (nothing changes).
// Malformed arguments refuse the batch (400). Safe from any thread; calls are serialised.
class LevelHandlers {
public:
    explicit LevelHandlers(data::ProfileResolver::TablesSource tables);
    ~LevelHandlers();
    LevelHandlers(const LevelHandlers&) = delete;
    LevelHandlers& operator=(const LevelHandlers&) = delete;

    // Adds both handlers to the command route; this object must outlive it.
    void Register(CommandEndpoint& commands);
    // Every loot draw; a fixed-seed generator until replaced.
    void SetRandom(std::unique_ptr<data::RandomSource> random);

    CommandEndpoint::Outcome StartLevel(CommandEndpoint::Context& context);
    CommandEndpoint::Outcome AddLoots(CommandEndpoint::Context& context);

private:
    data::ProfileResolver::TablesSource m_tables;
    std::mutex m_mutex;
    std::unique_ptr<data::RandomSource> m_random;
};

}  // namespace devbackend
