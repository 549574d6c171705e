/*
 * Records for a payment taken and a payment refunded, each with the type name and field table that
 * ToJson needs. The received event carries all the data, and the refund is an empty message told
 * apart by its type name alone. Member order and table order agree, and the table is what decides
 * the JSON order.
 */
#pragma once

#include "analytics/schema/CoreEvents.h"
#include "analytics/schema/SchemaMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Payment events; neither has a producer in the game.
namespace analytics::events::payment {

// Field numbers 10, 20, 3, 30, 35, 36, 40, 45, 70, 80, 90, 100, 200, 110: the JSON follows
// this declaration order, so PromotionId comes before Resources.
struct PaymentReceivedEvent {
    std::uint64_t UserId = 0;
    float Price = 0.0f;
    // Absent is written as null, while the newer Resources list has no absent state and is simply
    // empty.
    std::optional<core::Resource> Resource; // deprecated
    std::string CurrencyCode;
    // The schema name has no underscore inside, so the key is Pricepoint with a small second p,
    // not PricePoint.
    float Pricepoint = 0.0f;
    std::string PricepointCurrencyCode;
    std::string TransactionId;
    std::string ProductId;
    std::string ProviderId;
    std::string ProviderMethod;
    std::string ProviderTransactionId; // deprecated
    std::string Country;
    std::string PromotionId;
    std::vector<core::Resource> Resources;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Payment.PaymentReceivedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"user_id">(&PaymentReceivedEvent::UserId),
            Field<"price">(&PaymentReceivedEvent::Price),
            Field<"resource">(&PaymentReceivedEvent::Resource),
            Field<"currency_code">(&PaymentReceivedEvent::CurrencyCode),
            Field<"pricepoint">(&PaymentReceivedEvent::Pricepoint),
            Field<"pricepoint_currency_code">(&PaymentReceivedEvent::PricepointCurrencyCode),
            Field<"transaction_id">(&PaymentReceivedEvent::TransactionId),
            Field<"product_id">(&PaymentReceivedEvent::ProductId),
            Field<"provider_id">(&PaymentReceivedEvent::ProviderId),
            Field<"provider_method">(&PaymentReceivedEvent::ProviderMethod),
            Field<"provider_transaction_id">(&PaymentReceivedEvent::ProviderTransactionId),
            Field<"country">(&PaymentReceivedEvent::Country),
            Field<"promotion_id">(&PaymentReceivedEvent::PromotionId),
            Field<"resources">(&PaymentReceivedEvent::Resources),
        };
    }
    // Price and Pricepoint are floats, so they compare by bit pattern; the texts, the optional
    // resource and the list use their own equality.
    bool operator==(const PaymentReceivedEvent& other) const { return FieldsEqual(*this, other); }
};

struct PaymentRefundedEvent {
    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Payment.PaymentRefundedEvent";
    // An empty table still makes the type a message: ToJson finds no fields to write.
    static constexpr auto JsonMembers() { return std::tuple{}; }
    // With no members to compare, two refund events are equal in every case.
    bool operator==(const PaymentRefundedEvent&) const = default;
};

}  // namespace analytics::events::payment
