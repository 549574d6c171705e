/*
 * Describes messages as plain structs that list their own JSON layout, so that generic code can
 * walk one without code written for it. JsonMembers pairs JSON names with pointers to members, and
 * k_typeName gives the message's full schema name. A Context gathers the smaller records and
 * itself sits in a ClientEnvelope or a Raw, next to the event held as an Any. Nested messages and
 * times are optional, which keeps an absent one distinct from one full of defaults. A new field
 * needs both the member and its entry in JsonMembers, since nothing here ties the two together.
 */
#pragma once

#include "analytics/schema/SchemaMessage.h"
#include "analytics/schema/WellKnownTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The core schema: the envelope around every analytics report, the records of its context,
// a raw event, and the currency amount that the economy, mission, live-op and payment
// events share. Messages are defined before the messages that hold them; the schema file
// declares them in the order ClientEnvelope, Raw, Context, Application, User, Economy,
// Device, Location, Network, Resource.
namespace analytics::events::core {

// The numbers are written out, so adding or moving a name leaves the other values as they are.
// Invalid is 0, which makes a zero-initialised value read as not set.
enum class ClientEngine : std::int32_t {
    Invalid = 0,
    GameEngine = 1,    // the engine this client runs on; the value the game sends
    BrowserPlugin = 2, // a browser plug-in runtime
};

// The fixed underlying type lets a cast hold a number that has no name here, so a switch over a
// converted value needs a default branch.
enum class Platform : std::int32_t {
    Invalid = 0,
    Web = 1,
    Facebook = 2,
    Android = 3,
    Ios = 4,
    Amazon = 5,
    Huawei = 6,
};

// Zero is Invalid rather than Regular, so a user whose type was never filled in does not pass for
// a regular one.
enum class UserType : std::int32_t {
    Invalid = 0,
    Regular = 1,
    Test = 2,
    Bot = 3,
};

// Held by Device::Type, which starts at Invalid until the form of the device is filled in.
enum class DeviceType : std::int32_t {
    Invalid = 0,
    Desktop = 1,
    Mobile = 2,
    Tablet = 3,
};

// Identifies other games of the maker; no field uses it and only Invalid belongs here.
enum class Game : std::int32_t {
    Invalid = 0,
};

// The application's part of a report, held by Context::App and by the envelope's own App.
struct Application {
    std::string Id;
    // The core:: is needed: inside the struct the member Platform hides the enumeration of the
    // same name, so the unqualified name would no longer mean the type. The same holds for the
    // other members named like their type.
    core::Platform Platform = core::Platform::Invalid;
    std::string Version;
    // Starts at Invalid, not at GameEngine, so the code that builds the record has to set the
    // engine itself.
    core::ClientEngine ClientEngine = core::ClientEngine::Invalid;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.Application";
    // A tuple, because the member pointers differ in type and could not share an array. The names
    // here are what the JSON carries, so renaming a C++ member leaves the output alone while
    // editing a string changes it.
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"id">(&Application::Id),
            Field<"platform">(&Application::Platform),
            Field<"version">(&Application::Version),
            Field<"client_engine">(&Application::ClientEngine),
        };
    }
    // Compares member by member in declaration order; a new member takes part without a change
    // here.
    bool operator==(const Application&) const = default;
};

// Field numbers 1, 20, 30, 50, 10, 11, 12, 13, 60: the JSON follows this declaration order.
struct User {
    std::string Id;
    std::string ExternalId;
    // Without a value the registration time is unknown, which a plain timestamp of zero could not
    // express.
    std::optional<analytics::Timestamp> RegisterTime;
    // A plain bool: "not allowed" and "never filled in" are both false and cannot be told apart
    // afterwards.
    bool AllowNotifications = false;
    std::uint64_t XpPoints = 0;
    std::uint64_t XpLevel = 0;
    core::UserType UserType = core::UserType::Invalid;
    std::string Tier;
    std::uint64_t SessionNumber = 0;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.User";
    // Lists the members in the order they are declared above; keep both orders in step when adding
    // one.
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"id">(&User::Id),
            Field<"external_id">(&User::ExternalId),
            Field<"register_time">(&User::RegisterTime),
            Field<"allow_notifications">(&User::AllowNotifications),
            Field<"xp_points">(&User::XpPoints),
            Field<"xp_level">(&User::XpLevel),
            Field<"user_type">(&User::UserType),
            Field<"tier">(&User::Tier),
            Field<"session_number">(&User::SessionNumber),
        };
    }
    bool operator==(const User&) const = default;
};

// An amount of one currency.
struct Resource {
    // Amount stays ahead of Type because the currency events build this struct by position, as
    // Resource{amount, key}. Signed, so the type itself does not rule out a negative amount.
    std::int64_t Amount = 0;
    std::string Type; // the currency's key, such as "Gems"

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.Resource";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"amount">(&Resource::Amount),
            Field<"type">(&Resource::Type),
        };
    }
    bool operator==(const Resource&) const = default;
};

// The payment state of a user with the currencies held, carried by Context::Economy.
struct Economy {
    std::string PaymentSegment;
    // Both payment times are optional, so a user without a payment can leave them without a value
    // instead of giving a false date.
    std::optional<analytics::Timestamp> FtdDatetime;
    std::optional<analytics::Timestamp> LastPaymentDatetime;
    // One entry per currency is a matter for the code that fills it: the vector neither merges nor
    // rejects two entries with the same Type. Equality also depends on order, so Gems then Food
    // differs from Food then Gems.
    std::vector<core::Resource> Balance;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.Economy";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"payment_segment">(&Economy::PaymentSegment),
            Field<"ftd_datetime">(&Economy::FtdDatetime),
            Field<"last_payment_datetime">(&Economy::LastPaymentDatetime),
            Field<"balance">(&Economy::Balance),
        };
    }
    bool operator==(const Economy&) const = default;
};

struct Device {
    std::string Id;
    // Needs no core::, since the member's name differs from that of its enumeration.
    DeviceType Type = DeviceType::Invalid;
    std::string Brand;
    std::string Model;
    std::string OsName;
    std::string OsVersion;
    std::string Language;
    std::string IsLimitedAdTracking; // "True" or "False": a text in the schema
    std::string BrowserName;
    std::string BrowserVersion;
    std::optional<analytics::Timestamp> InstallTime;
    // Zero is the starting value of both sizes, so it stands for a size that was not filled in.
    std::int32_t ScreenWidth = 0;  // pixels
    std::int32_t ScreenHeight = 0; // pixels
    std::string AdId;
    std::string UaId;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.Device";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"id">(&Device::Id),
            Field<"type">(&Device::Type),
            Field<"brand">(&Device::Brand),
            Field<"model">(&Device::Model),
            Field<"os_name">(&Device::OsName),
            Field<"os_version">(&Device::OsVersion),
            Field<"language">(&Device::Language),
            Field<"is_limited_ad_tracking">(&Device::IsLimitedAdTracking),
            Field<"browser_name">(&Device::BrowserName),
            Field<"browser_version">(&Device::BrowserVersion),
            Field<"install_time">(&Device::InstallTime),
            Field<"screen_width">(&Device::ScreenWidth),
            Field<"screen_height">(&Device::ScreenHeight),
            Field<"ad_id">(&Device::AdId),
            Field<"ua_id">(&Device::UaId),
        };
    }
    bool operator==(const Device&) const = default;
};

// Texts throughout, the coordinates included. Equality therefore compares spelling, not position:
// a latitude of "1.5" differs from one of "1.50".
struct Location {
    std::string Country;
    std::string Region;
    std::string City;
    std::string Zipcode;
    std::string Latitude;
    std::string Longitude;
    std::string RegionName;
    std::string Timezone;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.Location";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"country">(&Location::Country),
            Field<"region">(&Location::Region),
            Field<"city">(&Location::City),
            Field<"zipcode">(&Location::Zipcode),
            Field<"latitude">(&Location::Latitude),
            Field<"longitude">(&Location::Longitude),
            Field<"region_name">(&Location::RegionName),
            Field<"timezone">(&Location::Timezone),
        };
    }
    bool operator==(const Location&) const = default;
};

// Connection details, held by Context::Network and by the envelope's own Network.
struct Network {
    std::string Provider;
    std::string Speed; // the reachability's name
    std::string Ip;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.Network";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"provider">(&Network::Provider),
            Field<"speed">(&Network::Speed),
            Field<"ip">(&Network::Ip),
        };
    }
    bool operator==(const Network&) const = default;
};

// Each part is optional and independent, so a report can carry the records it has and leave out
// the rest.
struct Context {
    std::optional<core::Application> App;
    std::optional<core::Device> Device;
    std::optional<core::User> User;
    std::optional<core::Location> Location;
    std::optional<core::Network> Network;
    std::optional<core::Economy> Economy;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.Context";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"app">(&Context::App),
            Field<"device">(&Context::Device),
            Field<"user">(&Context::User),
            Field<"location">(&Context::Location),
            Field<"network">(&Context::Network),
            Field<"economy">(&Context::Economy),
        };
    }
    // Descends into the nested records. Two absent parts are equal, but an absent part differs
    // from a present one whose fields are all defaults.
    bool operator==(const Context&) const = default;
};

// Shares the session, account, context and event fields with ClientEnvelope but has a server time
// beside the client time, and none of the envelope's deprecated records.
struct Raw {
    std::string Eid;
    std::string Uow;
    std::optional<analytics::Timestamp> ServerTime;
    std::optional<analytics::Timestamp> ClientTime;
    std::string Sid;
    std::string Account;
    std::optional<core::Context> Context;
    // An Any, so one field can carry any of the event messages without this header knowing their
    // types.
    std::optional<analytics::Any> Event;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.Raw";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"eid">(&Raw::Eid),
            Field<"uow">(&Raw::Uow),
            Field<"server_time">(&Raw::ServerTime),
            Field<"client_time">(&Raw::ClientTime),
            Field<"sid">(&Raw::Sid),
            Field<"account">(&Raw::Account),
            Field<"context">(&Raw::Context),
            Field<"event">(&Raw::Event),
        };
    }
    bool operator==(const Raw&) const = default;
};

// Wraps every analytics report. Uid, App, Device and Network are deprecated: the context
// carries the application, device, user and network records.
struct ClientEnvelope {
    // Optional, so an envelope without a time differs from one stamped with zero.
    std::optional<analytics::Timestamp> ClientTimestamp;
    std::string Sid; // the access token
    std::string Uid;
    std::string Account;
    std::optional<core::Application> App;
    std::optional<core::Device> Device;
    std::optional<core::Network> Network;
    // The place to put the application, device and network records; the members of those names
    // above are separate copies that nothing here keeps in step with it.
    std::optional<core::Context> Context;
    std::string Uow;
    std::optional<analytics::Any> Event;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Core.ClientEnvelope";
    // The order differs from that of Raw: "uow" comes after the context here but second there, so
    // the two lists cannot be swapped for each other.
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"client_timestamp">(&ClientEnvelope::ClientTimestamp),
            Field<"sid">(&ClientEnvelope::Sid),
            Field<"uid">(&ClientEnvelope::Uid),
            Field<"account">(&ClientEnvelope::Account),
            Field<"app">(&ClientEnvelope::App),
            Field<"device">(&ClientEnvelope::Device),
            Field<"network">(&ClientEnvelope::Network),
            Field<"context">(&ClientEnvelope::Context),
            Field<"uow">(&ClientEnvelope::Uow),
            Field<"event">(&ClientEnvelope::Event),
        };
    }
    bool operator==(const ClientEnvelope&) const = default;
};

}  // namespace analytics::events::core
