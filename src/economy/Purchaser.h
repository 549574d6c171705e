#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "economy/PurchaseData.h"
#include "engine/LifetimeToken.h"
#include "engine/Routine.h"
#include "platform/Store.h"

namespace platform {
class Preferences;
}

namespace economy {

class PurchaseCommandSender;
struct PurchaseEvents;

// The one bridge between the game and the store. A paid purchase becomes a PurchaseData
// record that is stored durably under "pendingPurchases" before the store is told the
// purchase is complete, and is reported to the backend ("notify-payment") until a reply
// with status 200 confirms it; the backend alone grants. Main thread only.
class Purchaser final : public platform::StoreListener {
public:
    // (action, trigger, type) of a tracked action.
    using ActionSink = std::function<void(const std::string&, const std::string&, const std::string&)>;

    static constexpr std::string_view k_pendingPurchasesKey = "pendingPurchases";
    static constexpr std::string_view k_notifyPaymentCommand = "notify-payment";

    // Every reference must outlive the purchaser. The first purchaser alive is Instance().
    Purchaser(platform::Store& store, platform::Preferences& preferences, PurchaseCommandSender& sender,
              PurchaseEvents& events, ActionSink trackAction = {});
    ~Purchaser() override;
    Purchaser(const Purchaser&) = delete;
    Purchaser& operator=(const Purchaser&) = delete;

    // Null when no purchaser lives.
    static Purchaser* Instance();

    // The start-up's store step: registers the price points of the game tables (or the
    // ones given) and starts the store; once it has answered, either way, every pending
    // record is reported. Does nothing when initialised or already started.
    void InitializePurchasing();
    void InitializePurchasing(std::vector<std::string> pricePoints);
    bool IsInitialized() const { return m_initialized; }

    // The store's price text, or `productId` itself when there is none.
    std::string GetLocalizedPrice(const std::string& productId) const;
    void BuyProductID(const std::string& productId);
    // Restoring earlier transactions is an Apple store's service; no store of this
    // platform offers it, so this only logs why nothing is restored.
    void RestorePurchases();

#if KARVO_DEVTOOLS
    // A paid purchase of `productName` without the store, for developers: raises
    // OnPurchaseStarted, stores a record with transaction id "FakeID" and the fake
    // receipt, and 3 s (game time) later reports it like a store purchase. Works on
    // the live purchaser (Instance()); when none lives by then the record stays
    // pending for the next start. Start it on any component.
    static engine::Routine FakeProcessPurchase(std::string productName);
    static constexpr std::string_view k_fakeTransactionID = "FakeID";
#endif

    // The stored list (oldest first); empty when absent or unreadable.
    std::vector<PurchaseData> CheckPendingPurchases() const;
    // Appends and saves; false (and nothing kept) when the list could not be stored.
    bool AddPendingPurchase(PurchaseData data);
    // Writes the list, or deletes the key when it is empty. False when not stored.
    bool SavePendingPurchases();
    void RemovePendingPurchase(const std::string& transactionID);
    // Reports every pending record not already awaiting a reply, oldest first, each as
    // its own command, so that a record the backend keeps refusing blocks no other.
    void RetryPendingPurchase();
    void NotifyPayment(const PurchaseData& data);

    const std::vector<PurchaseData>& PendingPurchases() const { return m_pendingPurchases; }
    const std::vector<std::string>& PricePoints() const { return m_pricePointsList; }

    // StoreListener.
    void OnInitialized() override;
    void OnInitializeFailed(platform::InitializationFailureReason reason) override;
    platform::PurchaseProcessingResult ProcessPurchase(const platform::StorePurchase& purchase) override;
    void OnPurchaseFailed(const platform::StoreProduct& product, platform::PurchaseFailureReason reason) override;
    void OnPurchaseDeferred(const platform::StoreProduct& product) override;

    // Builds the record of a paid purchase: the receipt text moves into receiptJson.
    static PurchaseData MakePurchaseData(const platform::StorePurchase& purchase);

private:
    void Track(const std::string& action) const;
    bool IsPending(const std::string& transactionID) const;
    void OnPaymentReply(const std::string& transactionID, bool error, const std::string& text, int status);

    platform::Store& m_store;
    platform::Preferences& m_preferences;
    PurchaseCommandSender& m_sender;
    PurchaseEvents& m_events;
    ActionSink m_trackAction;
    engine::LifetimeToken m_lifetime;

    bool m_initializing = false;
    bool m_initialized = false;
    std::vector<PurchaseData> m_pendingPurchases;
    std::vector<std::string> m_pricePointsList;
    // Transactions whose report waits for its reply in this run.
    std::set<std::string> m_reporting;
    // Transactions the backend confirmed in this run: their record is gone, so a late
    // repeat delivery from the store is recognised here instead of reported again.
    std::set<std::string> m_confirmed;
};

}  // namespace economy
