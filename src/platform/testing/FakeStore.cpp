/*
 * Plays a store's side of purchases for tests: each request queues work on the engine, and that
 * work later reports to the listener given to Initialize. A successful purchase goes into the
 * ledger's unfinished list first and then through Deliver, which moves its id to the finished list
 * once the listener answers Complete. A second store over the same ledger therefore redelivers
 * whatever is still unfinished when it initialises. Initialize must come before purchases are
 * started, because the queued work uses the listener pointer unchecked.
 */
#include "platform/testing/FakeStore.h"

#include <algorithm>

#include "engine/Engine.h"

namespace platform {

// A null ledger is replaced by a fresh one, so m_ledger can be dereferenced everywhere else
// without a check.
FakeStore::FakeStore(engine::Engine& engine, std::shared_ptr<Ledger> ledger)
    : m_engine(engine), m_ledger(ledger ? std::move(ledger) : std::make_shared<Ledger>()) {}

FakeStore::~FakeStore() = default;

// Depends on the id alone, so a test can compute the receipt it expects: "T1" gives
// {"Store":"FakeStore","TransactionID":"T1","Payload":"payload-T1"}.
std::string FakeStore::ReceiptFor(const std::string& transactionId) {
    return R"({"Store":"FakeStore","TransactionID":")" + transactionId + R"(","Payload":"payload-)" + transactionId +
           R"("})";
}

// The watch is taken when the work is queued and tested when it runs, so work left over from a
// destroyed store is dropped instead of using a dangling this.
void FakeStore::Later(std::function<void()> work) {
    engine::LifetimeWatch alive = m_lifetime.Watch();
    m_engine.Post([alive, work = std::move(work)] {
        if (alive.Alive()) {
            work();
        }
    });
}

void FakeStore::Initialize(const std::vector<std::string>& productIds, StoreListener& listener) {
    m_listener = &listener;
    m_registered = productIds;
    Later([this] {
        if (m_initFailure) {
            m_listener->OnInitializeFailed(*m_initFailure);
            return;
        }
        m_initialized = true;
        m_listener->OnInitialized();
        // A real store hands back what an earlier run left unfinished once it is ready.
        const std::vector<StorePurchase> unfinished = m_ledger->unfinished;
        // Walks a copy, because Deliver erases completed purchases from the ledger's own list and
        // would invalidate the iteration.
        for (const StorePurchase& purchase : unfinished) {
            Deliver(purchase, 1);
        }
    });
}

std::optional<StoreProduct> FakeStore::FindProduct(const std::string& productId) const {
    if (!m_initialized) {
        return std::nullopt;
    }
    const auto found = std::find_if(m_products.begin(), m_products.end(),
                                    [&](const StoreProduct& product) { return product.id == productId; });
    if (found == m_products.end()) {
        return std::nullopt;
    }
    return *found;
}

void FakeStore::InitiatePurchase(const std::string& productId) {
    m_initiated.push_back(productId);
    // Product and script are both fixed at the call: a purchase started before initialisation has
    // run ends as ProductUnavailable, and a later SetPurchaseScript does not change this one.
    const std::optional<StoreProduct> product = FindProduct(productId);
    const PurchaseScript script = m_script;
    Later([this, product, productId, script] {
        const StoreProduct bought = product ? *product : StoreProduct{productId, productId, true, false, {}};
        if (!product) {
            m_listener->OnPurchaseFailed(bought, PurchaseFailureReason::ProductUnavailable);
            return;
        }
        switch (script.kind) {
            case PurchaseScript::Kind::Cancel:
                m_listener->OnPurchaseFailed(bought, PurchaseFailureReason::UserCancelled);
                return;
            case PurchaseScript::Kind::Failure:
                m_listener->OnPurchaseFailed(bought, script.reason);
                return;
            case PurchaseScript::Kind::Success:
            case PurchaseScript::Kind::SuccessWithoutReceipt:
            case PurchaseScript::Kind::Deferral:
                break;
        }
        StorePurchase purchase;
        purchase.product = bought;
        // Numbered from the shared ledger, so ids stay unique across stores over it. Failed and
        // cancelled purchases have returned by now and use up no number.
        purchase.transactionId = "T" + std::to_string(m_ledger->nextTransaction++);
        if (script.kind != PurchaseScript::Kind::SuccessWithoutReceipt) {
            purchase.receipt = ReceiptFor(purchase.transactionId);
        }
        if (script.kind == PurchaseScript::Kind::Deferral) {
            m_ledger->deferred.push_back(purchase);
            m_listener->OnPurchaseDeferred(bought);
            return;
        }
        // Recorded before delivery, so a lost or incomplete answer leaves the purchase for the
        // next initialisation.
        m_ledger->unfinished.push_back(purchase);
        Deliver(purchase, script.deliverTwice ? 2 : 1);
    });
}

void FakeStore::ApproveDeferred() {
    Later([this] {
        std::vector<StorePurchase> approved;
        approved.swap(m_ledger->deferred);
        for (StorePurchase& purchase : approved) {
            m_ledger->unfinished.push_back(purchase);
            Deliver(std::move(purchase), 1);
        }
    });
}

void FakeStore::Deliver(StorePurchase purchase, int times) {
    ++m_deliveries;
    const PurchaseProcessingResult answer = m_listener->ProcessPurchase(purchase);
    if (m_loseNextAnswer) {
        m_loseNextAnswer = false;
    } else if (answer == PurchaseProcessingResult::Complete) {
        auto& unfinished = m_ledger->unfinished;
        // On a double delivery answered Complete both times, the second pass erases nothing here
        // but still appends the id, so finishedTransactionIds holds it twice.
        unfinished.erase(std::remove_if(unfinished.begin(), unfinished.end(),
                                        [&](const StorePurchase& open) {
                                            return open.transactionId == purchase.transactionId;
                                        }),
                         unfinished.end());
        m_ledger->finishedTransactionIds.push_back(purchase.transactionId);
    }
    if (times > 1) {
        Later([this, purchase = std::move(purchase), times] { Deliver(purchase, times - 1); });
    }
}

}  // namespace platform
