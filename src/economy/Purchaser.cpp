/*
 * Takes a purchase from the store to the backend and keeps it on disk until the backend confirms
 * it. ProcessPurchase stores the record, NotifyPayment reports it, and OnPaymentReply drops it on
 * status 200 and applies the returned profile. Three members track a transaction ID on the way:
 * m_pendingPurchases mirrors the stored list, m_reporting holds the reports under way and
 * m_confirmed the ones answered with 200. InitializePurchasing has to run first, because it loads
 * the stored list; prices and buying also wait for OnInitialized, while pending reports are
 * retried even when the store fails to start.
 */
#include "economy/Purchaser.h"

#include <algorithm>
#include <optional>

#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "economy/PurchaseCommandSender.h"
#include "economy/PurchaseEvents.h"
#include "logging/Logger.h"
#include "platform/Preferences.h"

namespace economy {

namespace {

// The purchaser that Instance returns: the first one constructed while the slot is empty, and null
// again once that one is destroyed.
Purchaser* s_instance = nullptr;

constexpr const char* k_tag = "[Purchaser] ";

// The platform this build runs on, as the store messages name it.
constexpr const char* k_platformName =
#if defined(__ANDROID__)
    "Android";
#elif defined(__APPLE__)
    "Apple";
#elif defined(__linux__)
    "Linux";
#elif defined(_WIN32)
    "Windows";
#else
    "Unknown";
#endif

logging::Logger& Log() { return logging::Logger::Instance(); }

// The parts of a backend reply that a purchase uses.
struct PurchaseReply {
    // A reply without a profile leaves the player's current one in place.
    std::optional<data::ProfileData> profile;
    // Kept as a generic value because it may arrive as a text or as nested JSON; OnPaymentReply
    // turns both into text.
    json::Value meta;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("profile", &PurchaseReply::profile),
            json::Member("meta", &PurchaseReply::meta),
        };
    }
};

}  // namespace

Purchaser::Purchaser(platform::Store& store, platform::Preferences& preferences, PurchaseCommandSender& sender,
                     PurchaseEvents& events, ActionSink trackAction)
    : m_store(store),
      m_preferences(preferences),
      m_sender(sender),
      m_events(events),
      m_trackAction(std::move(trackAction)) {
    if (s_instance == nullptr) {
        s_instance = this;
    }
}

Purchaser::~Purchaser() {
    // A purchaser that never took the slot must not clear it for the one that did.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

Purchaser* Purchaser::Instance() { return s_instance; }

void Purchaser::Track(const std::string& action) const {
    if (m_trackAction) {
        m_trackAction(action, "purchaser", "auto");
    }
}

void Purchaser::InitializePurchasing() {
    std::vector<std::string> pricePoints;
    const auto tables = data::PropsData::Instance().Tables();
    // Without the price point table the store is still initialized, with an empty list, so pending
    // purchases get their retry.
    if (tables->ShopPricePoints.Has()) {
        pricePoints = tables->ShopPricePoints.Get();
    }
    InitializePurchasing(std::move(pricePoints));
}

void Purchaser::InitializePurchasing(std::vector<std::string> pricePoints) {
    // A repeated call stops here, so it cannot reload the pending list over records added since
    // the first one.
    if (m_initialized || m_initializing) {
        return;
    }
    m_initializing = true;
    Track("purchaser.initialize");
    m_pricePointsList = std::move(pricePoints);
    // Loaded before the store can call back: a redelivered purchase is checked against it.
    m_pendingPurchases = CheckPendingPurchases();
    m_store.Initialize(m_pricePointsList, *this);
}

void Purchaser::OnInitialized() {
    Track("purchaser.initialize.success");
    Log().Info("OnInitialized: PASS");
    m_initialized = true;
    RetryPendingPurchase();
}

// m_initialized stays false, so BuyProductID and GetLocalizedPrice keep refusing, but the reports
// to the backend go ahead.
void Purchaser::OnInitializeFailed(platform::InitializationFailureReason reason) {
    const std::string name = platform::InitializationFailureReasonName(reason);
    Track("purchaser.initialize.error." + name);
    Log().Warning("OnInitializeFailed InitializationFailureReason:" + name);
    // The store is needed to buy, not to confirm what was already paid.
    RetryPendingPurchase();
}

// Falls back to productId when the store is not ready or does not know the product, so the caller
// gets the ID as text instead of a price.
std::string Purchaser::GetLocalizedPrice(const std::string& productId) const {
    if (!m_initialized) {
        Log().Warning(std::string(k_tag) + "Not initialized...");
        return productId;
    }
    const std::optional<platform::StoreProduct> product = m_store.FindProduct(productId);
    if (!product) {
        Log().Warning(std::string(k_tag) + "Product with ID " + productId + " doesn't exist!");
        return productId;
    }
    return product->localizedPriceString;
}

void Purchaser::BuyProductID(const std::string& productId) {
    if (!m_initialized) {
        Log().Info("BuyProductID FAIL. Not initialized.");
        return;
    }
    const std::optional<platform::StoreProduct> product = m_store.FindProduct(productId);
    if (!product) {
        Log().Info("BuyProductID: FAIL. Not purchasing product, is NULL");
        return;
    }
    if (!product->availableToPurchase) {
        Log().Info("BuyProductID: FAIL. Not purchasing product, is not available for purchase");
        return;
    }
    // Raised only after all the checks, so a refused request raises neither a start nor a failure
    // event. It comes before the store call so that listeners see the start first even if the
    // store answers at once.
    m_events.OnPurchaseStarted.Invoke();
    Log().Info("Purchasing product asychronously: '" + product->id + "'");
    m_store.InitiatePurchase(product->id);
}

void Purchaser::RestorePurchases() {
    if (!m_initialized) {
        Log().Info("RestorePurchases FAIL. Not initialized.");
        return;
    }
    Log().Info(std::string("RestorePurchases FAIL. Not supported on this platform. Current = ") + k_platformName);
}

#if KARVO_DEVTOOLS
// Takes the name by value, because a reference could dangle once the routine is suspended. It
// skips ProcessPurchase and its duplicate check, so two overlapping runs store two records with
// the same fake transaction ID, and one 200 reply removes both.
engine::Routine Purchaser::FakeProcessPurchase(std::string productName) {
    // No `this`: the routine's frame can outlive the purchaser it was made for.
    Purchaser* purchaser = Instance();
    if (purchaser == nullptr) {
        Log().Warning(std::string(k_tag) + "FakeProcessPurchase: no purchaser");
        co_return;
    }
    purchaser->m_events.OnPurchaseStarted.Invoke();
    PurchaseData data;
    Product& product = data.purchasedProduct;
    product.definition.id = productName;
    product.transactionID = std::string(k_fakeTransactionID);
    product.receiptJson = json::OrderedMap<std::string, std::string>{
        {"Store", "FakeStore"}, {"TransactionID", std::string(k_fakeTransactionID)}, {"Payload", "FakePayload"}};
    if (!purchaser->AddPendingPurchase(data)) {
        Log().Error(std::string(k_tag) + "could not store the fake purchase of " + productName);
        purchaser->m_events.OnPurchaseFailed.Invoke();
        co_return;
    }
    co_await engine::WaitForSeconds{3.f};
    // Looked up again because the purchaser may have been destroyed or replaced during the wait;
    // the old pointer must not be used past this point.
    purchaser = Instance();
    if (purchaser == nullptr) {
        Log().Warning(std::string(k_tag) + "FakeProcessPurchase: the purchaser is gone; the record stays pending");
        co_return;
    }
    purchaser->NotifyPayment(data);
}
#endif

std::vector<PurchaseData> Purchaser::CheckPendingPurchases() const {
    std::vector<PurchaseData> list;
    if (!m_preferences.HasKey(k_pendingPurchasesKey)) {
        return list;
    }
    // The result is checked before the list is used, and a failed read returns a fresh empty list,
    // so records read before the error are not passed on.
    const json::Result read = json::Read(m_preferences.GetString(k_pendingPurchasesKey), list);
    if (!read) {
        // Kept on disk untouched: the next save would replace it, so nothing is saved
        // until a purchase changes the list.
        Log().Error(std::string(k_tag) + "pending purchases are unreadable: " + read.Message());
        return {};
    }
    return list;
}

// Writes the whole list, not a change to it. An empty list deletes the key, which
// CheckPendingPurchases reads back as an empty list.
bool Purchaser::SavePendingPurchases() {
    if (m_pendingPurchases.empty()) {
        return m_preferences.DeleteKey(k_pendingPurchasesKey);
    }
    return m_preferences.SetString(k_pendingPurchasesKey, json::Write(m_pendingPurchases));
}

bool Purchaser::AddPendingPurchase(PurchaseData data) {
    Log().Info(std::string(k_tag) + "Adding Pending Purchase: " + data.purchasedProduct.transactionID);
    m_pendingPurchases.push_back(std::move(data));
    if (SavePendingPurchases()) {
        return true;
    }
    // Takes back the record just added, so that memory does not claim a purchase the disk lacks.
    // Otherwise IsPending would answer true on redelivery and ProcessPurchase would let the store
    // finish a purchase that was never stored.
    m_pendingPurchases.pop_back();
    return false;
}

void Purchaser::RemovePendingPurchase(const std::string& transactionID) {
    Log().Info(std::string(k_tag) + "Removing Pending Purchase: " + transactionID);
    // Removes every record with this ID, duplicates included. An unknown ID removes nothing, but
    // the list is still saved.
    std::erase_if(m_pendingPurchases,
                  [&](const PurchaseData& data) { return data.purchasedProduct.transactionID == transactionID; });
    if (!SavePendingPurchases()) {
        // The record stays on disk and is reported again next start; the backend
        // applies a transaction once, so that is harmless.
        Log().Error(std::string(k_tag) + "could not store the pending purchases after removing " + transactionID);
    }
}

bool Purchaser::IsPending(const std::string& transactionID) const {
    return std::any_of(m_pendingPurchases.begin(), m_pendingPurchases.end(), [&](const PurchaseData& data) {
        return data.purchasedProduct.transactionID == transactionID;
    });
}

// Reports each pending transaction once, leaving out those already under way. With A, B and A
// pending and B being reported, toReport ends up holding a single A. It holds copies, so a
// listener that changes m_pendingPurchases during the start event cannot disturb the loop below.
void Purchaser::RetryPendingPurchase() {
    std::vector<PurchaseData> toReport;
    for (const PurchaseData& data : m_pendingPurchases) {
        const std::string& id = data.purchasedProduct.transactionID;
        const bool alreadyListed = std::any_of(toReport.begin(), toReport.end(), [&](const PurchaseData& other) {
            return other.purchasedProduct.transactionID == id;
        });
        if (!alreadyListed && !m_reporting.contains(id)) {
            toReport.push_back(data);
        }
    }
    // Also reached when records are pending but all of them are already being reported.
    if (toReport.empty()) {
        Log().Info(std::string(k_tag) + "All good! No Pending Purchases :)");
        return;
    }
    Log().Info(std::string(k_tag) + "Retrying Notify Pending Purchase");
    // One start event covers the whole batch, while each reply raises its own success or failure:
    // two records give one start and two ends.
    m_events.OnPurchaseStarted.Invoke();
    for (const PurchaseData& data : toReport) {
        NotifyPayment(data);
    }
}

void Purchaser::NotifyPayment(const PurchaseData& data) {
    // Copied because the completion runs after this call has returned, when the caller's record
    // may be gone.
    const std::string transactionID = data.purchasedProduct.transactionID;
    // Marked before sending, so that a retry in the meantime does not report the same transaction
    // again.
    m_reporting.insert(transactionID);
    engine::LifetimeWatch alive = m_lifetime.Watch();
    m_sender.PurchaseCommand(std::string(k_notifyPaymentCommand), json::Write(data), "",
                             [this, alive, transactionID](bool error, const std::string& text, int status) {
                                 // A reply that arrives after the purchaser is destroyed must not
                                 // touch its members. The record then stays on disk and is
                                 // reported at a later start.
                                 if (alive.Alive()) {
                                     OnPaymentReply(transactionID, error, text, status);
                                 }
                             });
}

void Purchaser::OnPaymentReply(const std::string& transactionID, bool error, const std::string& text, int status) {
    // Cleared whatever the outcome, so that a record left pending can be picked up by the next
    // RetryPendingPurchase.
    m_reporting.erase(transactionID);
    // The status decides whether the record is dropped, and the error flag decides which event
    // follows. Status 200 with the error flag set removes the record and still raises a failure;
    // status 500 with the flag set raises a failure and keeps the record pending.
    if (status == 200) {
        m_confirmed.insert(transactionID);
        RemovePendingPurchase(transactionID);
    }
    if (error) {
        m_events.OnPurchaseFailed.Invoke();
        return;
    }
    Log().Info(std::string(k_tag) + "Updating profile...");
    PurchaseReply reply;
    const json::Result read = json::Read(text, reply);
    if (!read) {
        Log().Error(std::string(k_tag) + "unreadable purchase reply: " + read.Message());
        m_events.OnPurchaseFailed.Invoke();
        return;
    }
    if (reply.profile) {
        // Set before the success event, so its listeners already find the new profile.
        data::PlayerProgressController::Instance().SetProfileData(
            std::make_shared<data::ProfileData>(std::move(*reply.profile)));
    }
    // A text is passed on as it is, since writing it as JSON would add quotes and escapes; other
    // values are serialized.
    const std::string meta = reply.meta.IsString() ? reply.meta.Text() : json::Write(reply.meta);
    m_events.OnPurchaseSuccess.Invoke(meta);
}

PurchaseData Purchaser::MakePurchaseData(const platform::StorePurchase& purchase) {
    PurchaseData data;
    Product& product = data.purchasedProduct;
    product.definition.id = purchase.product.id;
    product.definition.storeSpecificId = purchase.product.storeSpecificId;
    product.definition.type = ProductType::Consumable;
    product.definition.enabled = purchase.product.enabled;
    // Present but without texts or price: the store's localized values are not copied into the
    // record.
    product.metadata = ProductMetadata{};
    product.availableToPurchase = purchase.product.availableToPurchase;
    product.transactionID = purchase.transactionId;
    if (purchase.receipt && !purchase.receipt->empty()) {
        json::OrderedMap<std::string, std::string> receipt;
        // Read into a local first, so a failed read leaves no partial entries in the record.
        // Either receiptJson or receipt gets filled, not both.
        if (json::Read(*purchase.receipt, receipt)) {
            product.receiptJson = std::move(receipt);
        } else {
            // Not the expected object: kept as it came, so the backend still gets
            // everything the store gave.
            Log().Warning(std::string(k_tag) + "receipt of " + purchase.transactionId + " is not a JSON object of texts");
            product.receipt = purchase.receipt;
        }
    }
    return data;
}

// The result tells the store whether it may finish the transaction. Complete is returned before
// the backend has answered, which is only sound because the record is already on disk; storing
// must therefore stay ahead of both the report and the return.
platform::PurchaseProcessingResult Purchaser::ProcessPurchase(const platform::StorePurchase& purchase) {
    const std::string& productId = purchase.product.id;
    // The pending list covers a purchase still waiting for its confirmation; m_confirmed covers
    // one whose record has since been removed.
    if (IsPending(purchase.transactionId) || m_confirmed.contains(purchase.transactionId)) {
        // Already stored or already confirmed: a second delivery adds nothing, and the
        // store may finish it.
        Log().Info(std::string(k_tag) + "Purchase " + purchase.transactionId + " is already pending or confirmed");
        return platform::PurchaseProcessingResult::Complete;
    }
    PurchaseData data = MakePurchaseData(purchase);
    if (!AddPendingPurchase(data)) {
        // Not durable, so the store must keep it: it is delivered again at a later start.
        Log().Error(std::string(k_tag) + "could not store purchase " + purchase.transactionId +
                    "; the store keeps it open");
        m_events.OnPurchaseFailed.Invoke();
        return platform::PurchaseProcessingResult::Pending;
    }
    NotifyPayment(data);
    // Affects only the log line. A product outside the price point list has been paid for as well,
    // so it is stored and reported like the others.
    const bool known =
        std::find(m_pricePointsList.begin(), m_pricePointsList.end(), productId) != m_pricePointsList.end();
    Log().Info(known ? "ProcessPurchase: PASS. Product: '" + productId + "'"
                     : "ProcessPurchase: FAIL. Unrecognized product: '" + productId + "'");
    return platform::PurchaseProcessingResult::Complete;
}

// Nothing was stored for a failed purchase, so ending the started one with the event is enough.
void Purchaser::OnPurchaseFailed(const platform::StoreProduct& product, platform::PurchaseFailureReason reason) {
    m_events.OnPurchaseFailed.Invoke();
    Log().Info("OnPurchaseFailed: FAIL. Product: '" + product.storeSpecificId +
               "', PurchaseFailureReason: " + platform::PurchaseFailureReasonName(reason));
}

// If the store delivers the purchase after approval, ProcessPurchase handles it like any other
// delivery.
void Purchaser::OnPurchaseDeferred(const platform::StoreProduct& product) {
    // Nothing is paid yet; the overlay must not wait for an approval that may come in
    // another run.
    Log().Info(std::string(k_tag) + "Purchase of '" + product.id + "' deferred");
    m_events.OnPurchaseFailed.Invoke();
}

}  // namespace economy
