#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "data/ProfileResolver.h"
#include "devbackend/CommandEndpoint.h"

namespace data {
class RandomSource;
}

namespace devbackend {

// The backend's side of the PvP lobby's league chests: the server-decided
// "OpenPvpChest" with the argument {"Key": league name, "Value": milestone trophies}.
//
// The milestone must stand unclaimed in the profile's ClaimedRewards under that league
// and be reached (at most the profile's Trophies). Its chest is the league's reward text
// at that milestone, "kind/tier", naming a box of the tables' Chests; the box's
// currencies and named essences are resolved with their amount rules, its "Random"
// essences all go to one element drawn by the box's weights, and its eggs are not
// granted. The loot is added with the backend's loot grant, the milestone is marked
// claimed and the reply is OK with the loot as meta. Anything else is answered KO with
// the profile unchanged; a milestone is so opened once. Safe from any thread.
class PvpLobbyHandlers {
public:
    static constexpr std::string_view k_openChest = "OpenPvpChest";

    explicit PvpLobbyHandlers(data::ProfileResolver::TablesSource tables);
    ~PvpLobbyHandlers();
    PvpLobbyHandlers(const PvpLobbyHandlers&) = delete;
    PvpLobbyHandlers& operator=(const PvpLobbyHandlers&) = delete;

    void Register(CommandEndpoint& commands);
    // The draws of the chests' amounts (tests); by default a fixed-seed generator.
    void SetRandom(std::unique_ptr<data::RandomSource> random);

    CommandEndpoint::Outcome OpenPvpChest(CommandEndpoint::Context& context);

private:
    data::ProfileResolver::TablesSource m_tables;
    std::mutex m_mutex;
    std::unique_ptr<data::RandomSource> m_random;
};

}  // namespace devbackend
