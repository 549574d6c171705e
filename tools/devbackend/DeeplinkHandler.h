#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/LootRecords.h"
#include "devbackend/CommandEndpoint.h"

namespace devbackend {

// The backend's side of the server-decided "ClaimDeeplink": the argument is
// {"deeplink": prize id, "meta": text}. A prize a test registered with its loot is
// granted once per account: its currencies and essences are added to the profile and
// the reply is OK with the loot as meta. A repeat, an id nobody registered, or an
// argument without a readable id is answered KO with the profile unchanged.
//
// As with the payment handler, a prize counts as claimed only once the batch that
// claimed it went through: the route's record of applied commands is that truth, so a
// batch refused after the grant leaves the prize to claim. Prizes and claims live in
// memory. Safe to call from any thread; calls are serialised.
class DeeplinkHandler {
public:
    static constexpr std::string_view k_command = "ClaimDeeplink";

    // One grant, in the order made.
    struct Claim {
        std::string userId;
        std::string prizeId;
        data::Loot loot;
    };

    // Makes `prizeId` claimable with `loot`, replacing an earlier registration; claims
    // applied before this call do not count against it.
    void RegisterPrize(std::string prizeId, data::Loot loot);
    // Adds the handler to the command route; this object and the route must outlive
    // each other's use.
    void Register(CommandEndpoint& commands);

    CommandEndpoint::Outcome ClaimDeeplink(CommandEndpoint::Context& context);

    // The grants of batches that went through, oldest first.
    std::vector<Claim> Claims() const;

private:
    struct Prize {
        data::Loot loot;
        // Applied commands recorded when the prize was registered: only later ones claim it.
        std::size_t appliedBefore = 0;
    };

    static std::optional<std::string> PrizeIdOf(const std::string& arguments);
    // Locked by the caller.
    std::vector<Claim> CommittedClaims() const;

    mutable std::mutex m_mutex;
    std::map<std::string, Prize> m_prizes;
    CommandEndpoint* m_commands = nullptr;
};

}  // namespace devbackend
