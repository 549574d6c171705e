/*
 * Account event records, each tied to the schema by its type name and field table. Three of them
 * have no fields, so only the type name tells them apart once they are turned into text. The login
 * event stores its method as an enumeration, which reaches the JSON as a bare number; the values
 * below are therefore part of the format and cannot be renumbered freely.
 */
#pragma once

#include "analytics/schema/SchemaMessage.h"

#include <cstdint>
#include <string>
#include <string_view>

// Events of a player's account: login, logout, heartbeat, profile edit, level reached.
// Declared for the backend; the game builds none of them.
namespace analytics::events::user {

// Numbered differently from registration::RegistrationMethod: a guest is 5 here.
enum class LoginMethod : std::int32_t {
    // Zero is the default of a new LoginEvent, so a method nobody set reads as Invalid.
    Invalid = 0,
    Facebook = 1,
    Google = 2,
    Quirvel = 3, // the maker's own account
    // Casting between the two enumerations would go wrong: 4 is Apple here but Gmail in
    // RegistrationMethod, where Apple is 5.
    Apple = 4,
    Guest = 5,
    Huawei = 6,
};

struct LoginEvent {
    // The type is qualified because the member has the same name and hides it inside the struct.
    user::LoginMethod LoginMethod = user::LoginMethod::Invalid;
    std::string Source;
    std::string SourceUrl;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.User.LoginEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"login_method">(&LoginEvent::LoginMethod),
            Field<"source">(&LoginEvent::Source),
            Field<"source_url">(&LoginEvent::SourceUrl),
        };
    }
    bool operator==(const LoginEvent&) const = default;
};

struct LogoutEvent {
    static constexpr std::string_view k_typeName = "Quirvelgames.Events.User.LogoutEvent";
    // Deduces std::tuple<>, an empty field table, which the SchemaMessage concept still accepts.
    static constexpr auto JsonMembers() { return std::tuple{}; }
    bool operator==(const LogoutEvent&) const = default;
};

struct HeartbeatEvent {
    static constexpr std::string_view k_typeName = "Quirvelgames.Events.User.HeartbeatEvent";
    static constexpr auto JsonMembers() { return std::tuple{}; }
    bool operator==(const HeartbeatEvent&) const = default;
};

struct ProfileEditedEvent {
    static constexpr std::string_view k_typeName = "Quirvelgames.Events.User.ProfileEditedEvent";
    static constexpr auto JsonMembers() { return std::tuple{}; }
    bool operator==(const ProfileEditedEvent&) const = default;
};

struct LevelUpEvent {
    std::string LevelName;
    // Being a string, a level 7 is written in quotes as "7", unlike the numeric levels of the
    // game's own events.
    std::string LevelValue; // a text, like the name

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.User.LevelUpEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"level_name">(&LevelUpEvent::LevelName),
            Field<"level_value">(&LevelUpEvent::LevelValue),
        };
    }
    bool operator==(const LevelUpEvent&) const = default;
};

}  // namespace analytics::events::user
