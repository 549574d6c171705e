#pragma once

#include "analytics/schema/SchemaMessage.h"

#include <cstdint>
#include <string>
#include <string_view>

// Events of account registration: started, completed, failed, and a guest account converted
// to another kind. Declared for the backend; the game builds none of them.
namespace analytics::events::registration {

// No field refers to it.
enum class ScreenName : std::int32_t {
    Invalid = 0,
    LogoScreen = 1,
    LoadingScreen = 2,
    ConnectionErrorScreen = 3,
    RegisterScreen = 4,
    RegisterPelorinAccountScreen = 5,
    RegisterGuestScreen = 6,
    RegisterFacebookLinkedScreen = 7,
};

// Numbered differently from user::LoginMethod: a guest is 3 here, Google is Gmail (4).
enum class RegistrationMethod : std::int32_t {
    Invalid = 0,
    Facebook = 1,
    PelorinAccount = 2, // the maker's own account
    Guest = 3,
    Gmail = 4,
    Apple = 5,
    Huawei = 6,
};

struct RegistrationStartEvent {
    std::string Url;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Registration.RegistrationStartEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"url">(&RegistrationStartEvent::Url),
        };
    }
    bool operator==(const RegistrationStartEvent&) const = default;
};

// Field numbers 1, 10, 20, 30.
struct RegistrationCompletedEvent {
    registration::RegistrationMethod RegistrationMethod = registration::RegistrationMethod::Invalid;
    std::string UserId;
    std::string Country;
    std::int64_t RegistrationDate = 0;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Registration.RegistrationCompletedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"registration_method">(&RegistrationCompletedEvent::RegistrationMethod),
            Field<"user_id">(&RegistrationCompletedEvent::UserId),
            Field<"country">(&RegistrationCompletedEvent::Country),
            Field<"registration_date">(&RegistrationCompletedEvent::RegistrationDate),
        };
    }
    bool operator==(const RegistrationCompletedEvent&) const = default;
};

// Its one field carries the number 2; there is no field 1.
struct ConversionGuestUserCompletedEvent {
    RegistrationMethod To = RegistrationMethod::Invalid;

    static constexpr std::string_view k_typeName =
        "Quirvelgames.Events.Registration.ConversionGuestUserCompletedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"to">(&ConversionGuestUserCompletedEvent::To),
        };
    }
    bool operator==(const ConversionGuestUserCompletedEvent&) const = default;
};

struct RegistrationErrorEvent {
    std::string ErrorCode;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Registration.RegistrationErrorEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"error_code">(&RegistrationErrorEvent::ErrorCode),
        };
    }
    bool operator==(const RegistrationErrorEvent&) const = default;
};

}  // namespace analytics::events::registration
