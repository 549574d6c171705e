#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/LifetimeToken.h"
#include "platform/Store.h"

namespace engine {
class Engine;
}

namespace platform {

// Scriptable store for tests. Every callback is posted to the engine, so it arrives on
// the main loop at the next frame, never inside the call. The store's own side (which
// transactions are still unfinished) lives in a Ledger that outlives one FakeStore, so a
// test "restarts the app" by making a new FakeStore over the same ledger.
class FakeStore final : public Store {
public:
    struct Ledger {
        // Paid and never answered Complete: delivered again after the next initialisation.
        std::vector<StorePurchase> unfinished;
        // Deferred purchases waiting for approval.
        std::vector<StorePurchase> deferred;
        std::vector<std::string> finishedTransactionIds;
        int nextTransaction = 1;
    };

    struct PurchaseScript {
        enum class Kind { Success, SuccessWithoutReceipt, Cancel, Failure, Deferral };
        Kind kind = Kind::Success;
        PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
        // Success: delivered twice (the second delivery after the first was answered).
        bool deliverTwice = false;
    };

    FakeStore(engine::Engine& engine, std::shared_ptr<Ledger> ledger);
    ~FakeStore() override;

    // Script ----------------------------------------------------------------------------
    void AddProduct(StoreProduct product) { m_products.push_back(std::move(product)); }
    // none: initialisation succeeds.
    void SetInitializationFailure(std::optional<InitializationFailureReason> reason) { m_initFailure = reason; }
    // The outcome of every following InitiatePurchase (Success by default).
    void SetPurchaseScript(PurchaseScript script) { m_script = script; }
    // The next ProcessPurchase answer is lost, as when the app dies before answering:
    // the transaction stays unfinished.
    void LoseNextAnswer() { m_loseNextAnswer = true; }
    // Approves every deferred purchase: each is delivered as paid.
    void ApproveDeferred();

    // Inspection ------------------------------------------------------------------------
    const std::vector<std::string>& RegisteredProducts() const { return m_registered; }
    const std::vector<std::string>& Initiated() const { return m_initiated; }
    int Deliveries() const { return m_deliveries; }
    const Ledger& GetLedger() const { return *m_ledger; }

    // Store -----------------------------------------------------------------------------
    void Initialize(const std::vector<std::string>& productIds, StoreListener& listener) override;
    std::optional<StoreProduct> FindProduct(const std::string& productId) const override;
    void InitiatePurchase(const std::string& productId) override;

    static std::string ReceiptFor(const std::string& transactionId);

private:
    void Later(std::function<void()> work);
    void Deliver(StorePurchase purchase, int times);

    engine::Engine& m_engine;
    std::shared_ptr<Ledger> m_ledger;
    engine::LifetimeToken m_lifetime;
    StoreListener* m_listener = nullptr;
    bool m_initialized = false;
    std::optional<InitializationFailureReason> m_initFailure;
    PurchaseScript m_script;
    bool m_loseNextAnswer = false;
    std::vector<StoreProduct> m_products;
    std::vector<std::string> m_registered;
    std::vector<std::string> m_initiated;
    int m_deliveries = 0;
};

}  // namespace platform
