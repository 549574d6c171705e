#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class InitializationFailureReason {
    PurchasingUnavailable = 0,
    NoProductsAvailable = 1,
    AppNotKnown = 2,
};

enum class PurchaseFailureReason {
    PurchasingUnavailable = 0,
    ExistingPurchasePending = 1,
    ProductUnavailable = 2,
    SignatureInvalid = 3,
    UserCancelled = 4,
    PaymentDeclined = 5,
    DuplicateTransaction = 6,
    Unknown = 7,
};

// What the game answers for a delivered purchase: Complete lets the store finish the
// transaction (it is never delivered again); Pending keeps it open, so the store
// delivers it again at a later start.
enum class PurchaseProcessingResult {
    Complete,
    Pending,
};

const char* InitializationFailureReasonName(InitializationFailureReason reason);
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);

// One product as the store knows it. Every product here is a consumable.
struct StoreProduct {
    std::string id;
    std::string storeSpecificId;
    bool enabled = true;
    bool availableToPurchase = true;
    std::string localizedPriceString;
};

// One paid purchase. `receipt` is the store's receipt text (a JSON object of texts with
// "Store", "TransactionID" and "Payload"); absent when the store gave none.
struct StorePurchase {
    StoreProduct product;
    std::string transactionId;
    std::optional<std::string> receipt;
};

// The store's callbacks. They arrive on the main loop, never inside the call that
// started the work.
class StoreListener {
public:
    virtual ~StoreListener() = default;

    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    // A paid purchase, new or delivered again because it was never answered Complete.
    virtual PurchaseProcessingResult ProcessPurchase(const StorePurchase& purchase) = 0;
    virtual void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) = 0;
    // The purchase waits for an outside approval; if it is paid later it arrives
    // through ProcessPurchase, possibly in a later run.
    virtual void OnPurchaseDeferred(const StoreProduct& product) = 0;
};

// The phone's store purchasing service.
class Store {
public:
    virtual ~Store() = default;

    // Registers the products (all consumables) and starts the store. Exactly one of
    // OnInitialized / OnInitializeFailed follows; after OnInitialized, purchases left
    // unfinished by an earlier run are delivered again. `listener` must outlive the store.
    virtual void Initialize(const std::vector<std::string>& productIds, StoreListener& listener) = 0;
    // The product, once initialised; none when the store does not know the id.
    virtual std::optional<StoreProduct> FindProduct(const std::string& productId) const = 0;
    // Starts the store's own purchase dialog for an initialised, known product.
    virtual void InitiatePurchase(const std::string& productId) = 0;
};

}  // namespace platform
