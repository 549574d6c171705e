#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameTableRecords.h"
#include "data/GameTables.h"
#include "data/LootRecords.h"
#include "devbackend/CommandEndpoint.h"
#include "json/OrderedMap.h"

namespace devbackend {

// The backend's side of the purchase command "notify-payment": the argument is the
// client's pending-purchase record (its product's definition id and transaction id
// are read; the rest, receipt included, is not checked by this stand-in). The pack
// of the shop whose store price is that product is granted once per transaction id:
// its currencies and essences are added to the profile and answered as the reply's
// loot. A repeat of a transaction id, from any account and in any later batch, is
// answered OK with no loot and grants nothing, so a client that reports a purchase
// again after a lost reply is confirmed without a second grant. A record that cannot
// be read, has no transaction id, or is for a product no pack is sold for is
// rejected for good: answered KO (status 200), so the client drops it instead of
// reporting it at every start, and nothing is granted. Eggs of a pack are not
// granted here.
//
// A transaction counts as granted only once the batch that granted it went through:
// a batch refused after the grant stores no profile, so the grant did not happen and
// the next report grants it. The route's record of applied commands is that truth.
//
// Safe to call from any thread; calls are serialised.
class PaymentHandler {
public:
    static constexpr std::string_view k_command = "notify-payment";
    // One grant, in the order made.
    struct Grant {
        std::string userId;
        std::string transactionId;
        std::string productId;
        // The shop pack's key.
        std::string pack;
        data::Loot loot;
    };

    // Takes the shop packs of a loaded set of game tables. Answers an error text; empty on
    // success.
    std::string Load(const data::GameTables& tables);
    // Pack key to pack (the tables' ShopItems).
    void SetShopItems(json::OrderedMap<std::string, data::ShopItem> items);
    // Adds the handler to the command route, whose applied commands tell which
    // transactions were granted; this object and the route must outlive each other's use.
    void Register(CommandEndpoint& commands);

    CommandEndpoint::Outcome NotifyPayment(CommandEndpoint::Context& context);

    // The grants of batches that went through, oldest first.
    std::vector<Grant> Grants() const;
    // Grants made for one transaction id (0 or 1).
    std::size_t GrantsFor(const std::string& transactionId) const;
    // Every notify-payment that reached the handler, repeats and refusals included.
    std::size_t Notifications() const;

private:
    struct Notified {
        std::string transactionId;
        std::string productId;
    };

    static std::optional<Notified> ReadRecord(const std::string& arguments);
    // The pack and its loot for a product; none when no pack is sold for it. Locked.
    std::optional<Grant> PackFor(const std::string& productId) const;
    // Transaction ids granted by applied commands, each with its first applied command.
    std::vector<Grant> CommittedGrants() const;

    mutable std::mutex m_mutex;
    json::OrderedMap<std::string, data::ShopItem> m_shopItems;
    CommandEndpoint* m_commands = nullptr;
    std::size_t m_notifications = 0;
};

}  // namespace devbackend
