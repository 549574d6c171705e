#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/OrderedMap.h"

namespace backend {

enum class LoggedType : std::int32_t {
    AsGuest = 0,
    WithPIN = 1,
    // Also what an account taken over from a linked identity becomes, whatever the provider.
    WithFB = 2,
    Unlogged = 3,
};

// A local notification scheduled on the device.
struct LocalNotificationInfo {
    // The id under which the notification layer scheduled it.
    std::int32_t uid = 0;
    std::string name;
    // Unix seconds of the device's UTC clock.
    std::int64_t deliveryTime = 0;

    bool operator==(const LocalNotificationInfo&) const = default;
};

// Notification id to notification, in the order they were scheduled.
using ScheduledNotificationMap = json::OrderedMap<std::int32_t, LocalNotificationInfo>;

// The record that survives between runs. `GuestPassword`, `RefreshToken` and
// `Token` are secrets: they live in the credential store, never in the file.
struct LoginData {
    // How the next start logs in: `Unlogged` creates a guest account, any other
    // value logs in with the refresh token.
    ::backend::LoggedType LoggedType = ::backend::LoggedType::Unlogged;
    std::optional<std::string> GuestPassword;
    std::optional<std::string> GuestEmail;
    std::optional<std::string> RefreshToken;
    // The access token, sent as "X-Access-Token".
    std::optional<std::string> Token;
    // The account in use (the guest e-mail for a guest).
    std::optional<std::string> Email;
    // "admin" opens the developer tools.
    std::optional<std::string> Role;
    bool MusicEnabled = true;
    bool SoundFxEnabled = true;
    std::optional<std::string> SelectedLanguage;
    std::optional<ScheduledNotificationMap> ScheduledNotifications;

    bool operator==(const LoginData&) const = default;
};

}  // namespace backend
