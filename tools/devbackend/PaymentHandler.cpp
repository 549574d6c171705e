/*
 * Grants the shop pack behind a reported purchase and recognises repeats without keeping a ledger
 * of its own. For each report it rebuilds the list of earlier grants from the route's applied
 * commands, reading their arguments again and looking up their packs. A new transaction then adds
 * its pack's loot to the profile in the command context. Shop items must be set and Register
 * called before reports arrive, since without the route no earlier grant can be found. The mutex
 * covers the shop items, the route pointer and the counter, and the private helpers that read
 * these expect it to be held.
 */
#include "devbackend/PaymentHandler.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "data/GameTables.h"
#include "json/Json.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

// The members of the client's pending-purchase record that the backend reads.
struct NotifiedDefinition {
    std::string id;
    static constexpr auto JsonMembers() { return std::tuple{json::Member("id", &NotifiedDefinition::id)}; }
};
// The member names are the record's JSON keys, so these types fix the paths read:
// purchasedProduct.definition.id and purchasedProduct.transactionID.
struct NotifiedProduct {
    NotifiedDefinition definition;
    std::string transactionID;
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("definition", &NotifiedProduct::definition),
            json::Member("transactionID", &NotifiedProduct::transactionID),
        };
    }
};
struct NotifiedPurchase {
    NotifiedProduct purchasedProduct;
    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("purchasedProduct", &NotifiedPurchase::purchasedProduct)};
    }
};

// A table amount ("80", "12.5" is taken as 12); 0 for anything unreadable or negative.
int Amount(const data::LootNumber& number) {
    if (!number.Number) return 0;
    const std::string& text = *number.Number;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number, so "12 gems" gives 0. Writing the test as !(value > 0.0)
    // also turns NaN away, which value <= 0.0 would let through.
    if (error != std::errc() || end != text.data() + text.size() || !(value > 0.0)) return 0;
    // The limit is tested before the cast because converting a double outside the range of int is
    // undefined. "1e12" becomes 2147483647, and "0.5" becomes 0, which PackFor drops.
    return value >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : static_cast<int>(value);
}

// Adds in 64 bits so that the sum cannot overflow before it is cut: 2147483600 + 100 gives
// 2147483647. There is no lower limit, as the amounts passed in are positive.
int AddClamped(int balance, int amount) {
    const std::int64_t sum = static_cast<std::int64_t>(balance) + amount;
    return static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<int>::max()));
}

// The profile members that the shop tables' currencies fill.
constexpr std::pair<std::string_view, int data::ProfileData::*> k_profileCurrencies[] = {
    {"Gems", &data::ProfileData::Gems},           {"Food", &data::ProfileData::Food},
    {"MetalKeys", &data::ProfileData::MetalKeys}, {"DiamondKeys", &data::ProfileData::DiamondKeys},
    {"XP", &data::ProfileData::XP},               {"Coins", &data::ProfileData::Coins},
    {"Keys", &data::ProfileData::Keys},
};

// Null for a currency the profile has no member for.
int data::ProfileData::*CurrencyMember(std::string_view name) {
    for (const auto& [currency, member] : k_profileCurrencies) {
        if (currency == name) return member;
    }
    return nullptr;
}

// Logs the reason and returns a KO outcome; callers must not have touched the profile yet.
CommandEndpoint::Outcome Rejected(const std::string& why) {
    logging::Logger::Instance().Warning("devbackend: notify-payment rejected: " + why);
    CommandEndpoint::Outcome outcome;
    outcome.result = data::ProfileResolverResult::KO;
    return outcome;
}

}  // namespace

// On an error the shop items set earlier stay in place.
std::string PaymentHandler::Load(const data::GameTables& tables) {
    if (!tables.ShopItems.Has()) return "the game tables have no ShopItems table";
    SetShopItems(*tables.ShopItems);
    return {};
}

void PaymentHandler::SetShopItems(json::OrderedMap<std::string, data::ShopItem> items) {
    std::lock_guard lock(m_mutex);
    m_shopItems = std::move(items);
}

void PaymentHandler::Register(CommandEndpoint& commands) {
    {
        // The lock ends before RegisterHandler is called, so registering does not hold m_mutex
        // while it is inside the route.
        std::lock_guard lock(m_mutex);
        m_commands = &commands;
    }
    commands.RegisterHandler(std::string(k_command),
                             [this](CommandEndpoint::Context& context) { return NotifyPayment(context); });
}

// Success means the JSON could be read, not that the ids are filled: NotifyPayment tests for an
// empty transaction id and PackFor for an empty product id.
std::optional<PaymentHandler::Notified> PaymentHandler::ReadRecord(const std::string& arguments) {
    NotifiedPurchase purchase;
    if (!json::Read(arguments, purchase)) return std::nullopt;
    return Notified{std::move(purchase.purchasedProduct.transactionID),
                    std::move(purchase.purchasedProduct.definition.id)};
}

std::optional<PaymentHandler::Grant> PaymentHandler::PackFor(const std::string& productId) const {
    const auto pack = std::find_if(m_shopItems.begin(), m_shopItems.end(),
                                   [&](const auto& entry) { return entry.second.CostStore == productId; });
    // An empty product id is refused even if a pack was found, as it would match a pack with an
    // empty store price. When several packs share a price, the first in map order is taken.
    if (productId.empty() || pack == m_shopItems.end()) return std::nullopt;
    Grant grant;
    grant.productId = productId;
    grant.pack = pack->first;
    for (const auto& [name, number] : pack->second.Currencies) {
        // Names without a profile member are left out here, which is why NotifyPayment may use
        // CurrencyMember without a null test. A pack of Gems "80" and an unlisted currency "5"
        // yields just 80 Gems.
        if (const int amount = Amount(number); amount > 0 && CurrencyMember(name) != nullptr) {
            grant.loot.Currencies[name] = amount;
        }
    }
    for (const auto& [element, number] : pack->second.Essences) {
        if (const int amount = Amount(number); amount > 0) grant.loot.Essences[element] = amount;
    }
    return grant;
}

std::vector<PaymentHandler::Grant> PaymentHandler::CommittedGrants() const {
    std::vector<Grant> grants;
    if (m_commands == nullptr) return grants;
    // Applied() takes the route's own lock; the route never holds it while a handler runs.
    for (const CommandEndpoint::AppliedCommand& applied : m_commands->Applied()) {
        if (applied.command != k_command) continue;
        const std::optional<Notified> record = ReadRecord(applied.arguments);
        if (!record) continue;
        // The first applied command of a transaction wins, whichever account sent it: ids t1, t2,
        // t1 give two grants, and the second t1 is skipped.
        const bool seen = std::any_of(grants.begin(), grants.end(),
                                      [&](const Grant& grant) { return grant.transactionId == record->transactionId; });
        if (seen) continue;
        // PackFor leaves the user and transaction ids empty, so they are filled in here. The loot
        // listed follows the shop items held now.
        if (std::optional<Grant> grant = PackFor(record->productId)) {
            grant->userId = applied.userId;
            grant->transactionId = record->transactionId;
            grants.push_back(std::move(*grant));
        }
    }
    return grants;
}

CommandEndpoint::Outcome PaymentHandler::NotifyPayment(CommandEndpoint::Context& context) {
    std::lock_guard lock(m_mutex);
    // Counted before any check, so rejected and repeated reports are included.
    ++m_notifications;
    const std::optional<Notified> record = ReadRecord(context.arguments);
    if (!record || record->transactionId.empty()) {
        return Rejected("a purchase record without a readable transaction id");
    }
    const std::vector<Grant> committed = CommittedGrants();
    if (std::any_of(committed.begin(), committed.end(),
                    [&](const Grant& grant) { return grant.transactionId == record->transactionId; })) {
        // Already granted: confirmed again, so the client can drop its record.
        return {};
    }
    std::optional<Grant> grant = PackFor(record->productId);
    if (!grant) {
        return Rejected("no pack is sold for product '" + record->productId + "' (" + record->transactionId + ")");
    }
    for (const auto& [name, amount] : grant->loot.Currencies) {
        int& balance = context.profile.*CurrencyMember(name);
        balance = AddClamped(balance, amount);
    }
    for (const auto& [element, amount] : grant->loot.Essences) {
        // The essence map is optional in the profile and is created with the first essence
        // granted; a pack without essences leaves it absent.
        if (!context.profile.EssenceCollected) context.profile.EssenceCollected.emplace();
        int& essence = (*context.profile.EssenceCollected)[element];
        essence = AddClamped(essence, amount);
    }
    CommandEndpoint::Outcome outcome;
    // The reply states the pack's full loot, even where AddClamped cut the balance at its limit.
    outcome.meta = json::Write(grant->loot);
    return outcome;
}

// Takes the lock that CommittedGrants expects, since that helper does not lock for itself.
std::vector<PaymentHandler::Grant> PaymentHandler::Grants() const {
    std::lock_guard lock(m_mutex);
    return CommittedGrants();
}

std::size_t PaymentHandler::GrantsFor(const std::string& transactionId) const {
    // Grants does the locking; holding m_mutex here as well would deadlock.
    const std::vector<Grant> grants = Grants();
    return static_cast<std::size_t>(std::count_if(
        grants.begin(), grants.end(), [&](const Grant& grant) { return grant.transactionId == transactionId; }));
}

std::size_t PaymentHandler::Notifications() const {
    std::lock_guard lock(m_mutex);
    return m_notifications;
}

}  // namespace devbackend
