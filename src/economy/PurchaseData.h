/*
 * Holds one purchase as nested plain records and tells the JSON reader and writer which members
 * they have. PurchaseData wraps a Product, which wraps a ProductDefinition with its payouts and
 * the optional ProductMetadata. Each JsonMembers pairs a text key with a member pointer, and both
 * the stored pending list and the backend report depend on those keys, so renaming one breaks the
 * match with records already stored. Equality of products narrows down to the product id and
 * cannot tell two purchases apart.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/Json.h"

namespace economy {

// The purchase records mirror the store's own records member by member: the backend
// reads them from the "notify-payment" arguments, and the pending list stores them.

enum class ProductType : std::int32_t { Consumable = 0, NonConsumable = 1, Subscription = 2 };
enum class PayoutType : std::int32_t { Other = 0, Currency = 1, Item = 2, Resource = 3 };

struct PayoutDefinition {
    PayoutType m_Type = PayoutType::Other;
    std::string m_Subtype;
    double m_Quantity = 0.0;
    std::string m_Data;

    // A member added to the struct but not listed here is neither written nor restored.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("m_Type", &PayoutDefinition::m_Type),
            json::Member("m_Subtype", &PayoutDefinition::m_Subtype),
            json::Member("m_Quantity", &PayoutDefinition::m_Quantity),
            json::Member("m_Data", &PayoutDefinition::m_Data),
        };
    }
    bool operator==(const PayoutDefinition&) const = default;
};

// Equal (and hashed) by `id` alone.
struct ProductDefinition {
    // Optional, so that absent payouts stay distinct from an empty list; Purchaser leaves it unset
    // in the records it builds.
    std::optional<std::vector<PayoutDefinition>> m_Payouts;
    std::string id;
    std::string storeSpecificId;
    ProductType type = ProductType::Consumable;
    bool enabled = true;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("m_Payouts", &ProductDefinition::m_Payouts),
            json::Member("id", &ProductDefinition::id),
            json::Member("storeSpecificId", &ProductDefinition::storeSpecificId),
            json::Member("type", &ProductDefinition::type),
            json::Member("enabled", &ProductDefinition::enabled),
        };
    }
    bool operator==(const ProductDefinition& other) const { return id == other.id; }
};

// Only the store fills these; they are written but never read back.
struct ProductMetadata {
    std::optional<std::string> localizedPriceString;
    std::optional<std::string> localizedTitle;
    std::optional<std::string> localizedDescription;
    std::optional<std::string> isoCurrencyCode;
    double localizedPrice = 0.0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("localizedPriceString", &ProductMetadata::localizedPriceString, json::Lenient),
            json::Member("localizedTitle", &ProductMetadata::localizedTitle, json::Lenient),
            json::Member("localizedDescription", &ProductMetadata::localizedDescription, json::Lenient),
            json::Member("isoCurrencyCode", &ProductMetadata::isoCurrencyCode, json::Lenient),
            json::Member("localizedPrice", &ProductMetadata::localizedPrice, json::Lenient),
        };
    }
    bool operator==(const ProductMetadata&) const = default;
};

// Equal by definition alone.
struct Product {
    ProductDefinition definition;
    std::optional<ProductMetadata> metadata;
    bool availableToPurchase = false;
    // The key of the pending list.
    std::string transactionID;
    // The raw receipt text. Purchaser sets it only when the text cannot be read as an object of
    // texts; otherwise the entries go to receiptJson and this stays absent.
    std::optional<std::string> receipt;
    json::OrderedMap<std::string, std::string> receiptJson;

    // Tests the raw text alone, so a record whose receipt was parsed into receiptJson yields
    // false.
    bool hasReceipt() const { return receipt && !receipt->empty(); }

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("definition", &Product::definition),
            json::Member("metadata", &Product::metadata),
            json::Member("availableToPurchase", &Product::availableToPurchase),
            json::Member("transactionID", &Product::transactionID),
            json::Member("receipt", &Product::receipt),
            json::Member("receiptJson", &Product::receiptJson),
            json::Derived("hasReceipt", &Product::hasReceipt),
        };
    }
    // Purchases T1 and T2 of the same product compare equal here, which is why Purchaser searches
    // its pending list by transactionID.
    bool operator==(const Product& other) const { return definition == other.definition; }
};

// The unit that the pending list stores and that one payment report carries.
// purchasedProduct.transactionID identifies it.
struct PurchaseData {
    std::optional<std::string> InAppPurchaseData;
    std::optional<std::string> InAppDataSignature;
    Product purchasedProduct;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("InAppPurchaseData", &PurchaseData::InAppPurchaseData),
            json::Member("InAppDataSignature", &PurchaseData::InAppDataSignature),
            json::Member("purchasedProduct", &PurchaseData::purchasedProduct),
        };
    }
};

}  // namespace economy

// Both lists repeat the enumerators declared above, so a new enumerator has to be added here too.
KARVO_JSON_ENUM(economy::ProductType, Consumable, NonConsumable, Subscription);
KARVO_JSON_ENUM(economy::PayoutType, Other, Currency, Item, Resource);
