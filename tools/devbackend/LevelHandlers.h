#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "data/ProfileResolver.h"
#include "devbackend/CommandEndpoint.h"

namespace data {
class RandomSource;
}

namespace devbackend {

// The backend's side of a world-map level, as handlers of the command route:
//   "StartLevel"  {"LevelType": "worldmap", "World": "1", "Node": "1"}: a node of the
//                 tables that the profile's NodesStatus holds becomes the profile's
//                 CurrentLevel (the node's table level: enemies in order, the colour bag
//                 of each colour repeated by its count, its loot by star count resolved
//                 now, continues 0) and StartMatch the backend's clock; any other node
//                 answers KO and changes nothing.
//   "AddLoots"    a match result (the client's MatchResult) of the level started last: a
//                 win grants the loot of the stars won, the node keeps its best stars and
//                 the next node opens (node 1 of the next world after a world's last); a
//                 loss grants nothing. The meta is that Loot with StarsUnlocked (stars
//                 held before) and NewStarsUnlocked (indices 0 to 2 won for the first
//                 time). The answer is LEVELUP when the player level rose. KO, nothing
//                 granted: no level started, a second report for one start, or a result
//                 of another level than the one started.
// The started level lives in this object's memory, like the payment grants: a backend
// restarted between start and report answers the report KO. A start counts once its
// batch is stored, and a report uses it up only then, so a refused batch can be sent
// again. Malformed arguments refuse the batch (400). Safe from any thread; calls are
// serialised.
class LevelHandlers {
public:
    // The backend's clock, Unix seconds.
    using Clock = std::function<std::int64_t()>;

    // Without a clock: the system's UTC time.
    explicit LevelHandlers(data::ProfileResolver::TablesSource tables, Clock clock = {});
    ~LevelHandlers();
    LevelHandlers(const LevelHandlers&) = delete;
    LevelHandlers& operator=(const LevelHandlers&) = delete;

    // Adds both handlers to the command route; this object must outlive it.
    void Register(CommandEndpoint& commands);
    // Every loot draw; a fixed-seed generator until replaced.
    void SetRandom(std::unique_ptr<data::RandomSource> random);

    CommandEndpoint::Outcome StartLevel(CommandEndpoint::Context& context);
    CommandEndpoint::Outcome AddLoots(CommandEndpoint::Context& context);

    // Whether the account has a started level that no report has used up yet.
    bool HasStartedLevel(const std::string& userId) const;

private:
    struct StartedLevel {
        std::string world;
        std::string node;
        std::string number;
        // The batch whose report is using the start up; it is forgotten once that batch
        // is stored. A claim by an earlier batch means that batch was refused.
        std::uint64_t claimedBy = 0;
    };

    data::ProfileResolver::TablesSource m_tables;
    Clock m_clock;
    mutable std::mutex m_mutex;
    std::unique_ptr<data::RandomSource> m_random;
    std::map<std::string, StartedLevel> m_started; // by user id
};

}  // namespace devbackend
