/*
 * Defines the application events as plain structs that each describe their own JSON form. A struct
 * pairs its data members with a schema type name and with JsonMembers, a tuple that ties each JSON
 * key to a member pointer. Generic code can walk that tuple without knowing the struct. A new data
 * member therefore needs two edits, the declaration and its tuple entry, while the defaulted
 * comparison picks it up by itself.
 */
#pragma once

#include "analytics/schema/SchemaMessage.h"
#include "analytics/schema/WellKnownTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Events of the application's own life: installation with its attribution data, removal, a
// crash, background and foreground, an action by the user or the system, a screen view, and
// local notifications. Of these the game fills only ActionTriggeredEvent.
namespace analytics::events::application {

// How an action came about.
enum class TriggerType : std::int32_t {
    // Zero is the invalid value, so a trigger type that nobody set cannot pass for a real one.
    Invalid = 0,
    // TutorialFinishedEvent uses this value.
    Automatic = 1,
    User = 2,
};

// Screens of the maker's games: values 0 to 49. This game sends no screen view, so only
// Invalid is named; the other 49 values still fit the field.
enum class Screen : std::int32_t {
    // The underlying type is fixed, so the enum can hold any std::int32_t; a screen without a name
    // here is stored through a cast.
    Invalid = 0,
};

// The install's attribution data. ClientTimestamp is a plain integer here, not a time message.
struct InstalledEvent {
    std::string EventId;
    std::string AttributionPartner;
    std::string AdName;
    // The integers need their explicit zeros: without them, a default-initialised event would hold
    // indeterminate values. The texts start empty by themselves.
    std::int64_t AdSetId = 0;
    std::string AdSetName;
    std::string AdPartnerName;
    std::int64_t CampaignId = 0;
    std::string CampaignName;
    std::string ChannelName;
    std::string FeatureName;
    std::string Tags; // one text, not a list
    std::string CustomFields;
    std::string Dollar3P;
    std::int64_t PlusTouchId = 0;
    // The one list in this event. Order counts when events are compared: "a", "b" differs from
    // "b", "a".
    std::vector<std::string> PlusViaFeatures;
    std::int64_t AgencyId = 0;
    std::string AgencyName;
    std::string BranchAdFormat;
    std::string CampaignType;
    std::string CreativeId; // a text, unlike the other identifiers
    std::string CreativeName;
    std::int64_t TildeId = 0;
    std::int64_t JourneyId = 0;
    std::string JourneyName;
    std::string TildeKeyword;
    std::string SecondaryAdFormat;
    std::string SecondaryPublisher;
    std::int64_t ViewId = 0;
    std::string ViewName;
    std::string TouchType;
    std::string SdkVersion;
    std::int64_t ClientTimestamp = 0;
    std::string ResultHook;
    std::string EventType;
    // The one member that can be absent. An unset branch differs from a present but empty one,
    // whereas the texts and numbers cannot tell unset from empty or zero.
    std::optional<analytics::Any> EventBranch;

    // Static, so it takes no room in an event and plays no part in comparison.
    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.InstalledEvent";
    // The entries follow the order of the members above, which makes a gap easy to spot. A member
    // left out here still compiles, but code that walks the tuple does not see it.
    static constexpr auto JsonMembers() {
        // The key is a template argument, so the tuple's type differs from struct to struct and is
        // left to deduction. Key and member are matched by hand: swapping the pointers of
        // "ad_name" and "ad_set_name" would compile and exchange the two values.
        return std::tuple{
            Field<"event_id">(&InstalledEvent::EventId),
            Field<"attribution_partner">(&InstalledEvent::AttributionPartner),
            Field<"ad_name">(&InstalledEvent::AdName),
            Field<"ad_set_id">(&InstalledEvent::AdSetId),
            Field<"ad_set_name">(&InstalledEvent::AdSetName),
            Field<"ad_partner_name">(&InstalledEvent::AdPartnerName),
            Field<"campaign_id">(&InstalledEvent::CampaignId),
            Field<"campaign_name">(&InstalledEvent::CampaignName),
            Field<"channel_name">(&InstalledEvent::ChannelName),
            Field<"feature_name">(&InstalledEvent::FeatureName),
            Field<"tags">(&InstalledEvent::Tags),
            Field<"custom_fields">(&InstalledEvent::CustomFields),
            Field<"dollar_3p">(&InstalledEvent::Dollar3P),
            Field<"plus_touch_id">(&InstalledEvent::PlusTouchId),
            Field<"plus_via_features">(&InstalledEvent::PlusViaFeatures),
            Field<"agency_id">(&InstalledEvent::AgencyId),
            Field<"agency_name">(&InstalledEvent::AgencyName),
            Field<"branch_ad_format">(&InstalledEvent::BranchAdFormat),
            Field<"campaign_type">(&InstalledEvent::CampaignType),
            Field<"creative_id">(&InstalledEvent::CreativeId),
            Field<"creative_name">(&InstalledEvent::CreativeName),
            Field<"tilde_id">(&InstalledEvent::TildeId),
            Field<"journey_id">(&InstalledEvent::JourneyId),
            Field<"journey_name">(&InstalledEvent::JourneyName),
            Field<"tilde_keyword">(&InstalledEvent::TildeKeyword),
            Field<"secondary_ad_format">(&InstalledEvent::SecondaryAdFormat),
            Field<"secondary_publisher">(&InstalledEvent::SecondaryPublisher),
            Field<"view_id">(&InstalledEvent::ViewId),
            Field<"view_name">(&InstalledEvent::ViewName),
            Field<"touch_type">(&InstalledEvent::TouchType),
            Field<"sdk_version">(&InstalledEvent::SdkVersion),
            Field<"client_timestamp">(&InstalledEvent::ClientTimestamp),
            Field<"result_hook">(&InstalledEvent::ResultHook),
            Field<"event_type">(&InstalledEvent::EventType),
            Field<"event_branch">(&InstalledEvent::EventBranch),
        };
    }
    // Compares member by member in declaration order, and also provides !=. Each member type must
    // itself be comparable.
    bool operator==(const InstalledEvent&) const = default;
};

// Has no data; the type alone says what happened.
struct UninstalledEvent {
    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.UninstalledEvent";
    // std::tuple{} without arguments is the empty tuple, so a walk over the members visits
    // nothing.
    static constexpr auto JsonMembers() { return std::tuple{}; }
    // With nothing to compare, two of these events are equal in every case.
    bool operator==(const UninstalledEvent&) const = default;
};

// As empty as the removal event, but a type of its own, so the two cannot be mixed up and each
// keeps its own type name.
struct CrashedEvent {
    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.CrashedEvent";
    static constexpr auto JsonMembers() { return std::tuple{}; }
    bool operator==(const CrashedEvent&) const = default;
};

// Holds no time, so it cannot say when the application left the foreground.
struct EnteredBackgroundEvent {
    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.EnteredBackgroundEvent";
    static constexpr auto JsonMembers() { return std::tuple{}; }
    bool operator==(const EnteredBackgroundEvent&) const = default;
};

// Carries no link to the background event before it, and no duration.
struct EnteredForegroundEvent {
    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.EnteredForegroundEvent";
    static constexpr auto JsonMembers() { return std::tuple{}; }
    bool operator==(const EnteredForegroundEvent&) const = default;
};

// TutorialFinishedEvent fills this with trigger "backend", the automatic trigger type and the
// action name, and leaves Meta empty. Analytics::SendAction does not use it; that path sends plain
// form fields.
struct ActionTriggeredEvent {
    std::string Trigger;
    // The member has the same name as its type, so the type is written with its namespace. Inside
    // the struct the bare name means the member.
    application::TriggerType TriggerType = application::TriggerType::Invalid;
    std::string ActionName;
    std::string Meta;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.ActionTriggeredEvent";
    // Here "trigger" is free text and "trigger_type" the enum; the keys differ by only a suffix,
    // so take care when pairing them.
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"trigger">(&ActionTriggeredEvent::Trigger),
            Field<"trigger_type">(&ActionTriggeredEvent::TriggerType),
            Field<"action_name">(&ActionTriggeredEvent::ActionName),
            Field<"meta">(&ActionTriggeredEvent::Meta),
        };
    }
    bool operator==(const ActionTriggeredEvent&) const = default;
};

struct ScreenViewEvent {
    // Qualified for the same reason as TriggerType above: the member's name hides the enum's. It
    // starts as Invalid until a screen is set.
    application::Screen Screen = application::Screen::Invalid;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.ScreenViewEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"screen">(&ScreenViewEvent::Screen),
        };
    }
    bool operator==(const ScreenViewEvent&) const = default;
};

// The only one of the four notification events that carries a time.
struct NotificationSetEvent {
    std::string Id;
    std::string Type;
    // Optional, so a notification without a set time stays distinct from one set at second zero of
    // Unix time.
    std::optional<analytics::Timestamp> SetTimestamp;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.NotificationSetEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"id">(&NotificationSetEvent::Id),
            Field<"type">(&NotificationSetEvent::Type),
            Field<"set_timestamp">(&NotificationSetEvent::SetTimestamp),
        };
    }
    bool operator==(const NotificationSetEvent&) const = default;
};

// Has the same two members as the opened and dismissed events, yet none of the three converts to
// another, so a mix-up fails to compile.
struct NotificationCancelledEvent {
    std::string Id;
    std::string Type;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.NotificationCancelledEvent";
    // The member pointers must name this struct; an entry copied from a sibling event would point
    // into the wrong type.
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"id">(&NotificationCancelledEvent::Id),
            Field<"type">(&NotificationCancelledEvent::Type),
        };
    }
    bool operator==(const NotificationCancelledEvent&) const = default;
};

// Can be built as a braced list, id first and then type. Both are texts, so swapping them goes
// unnoticed by the compiler.
struct NotificationOpenedEvent {
    std::string Id;
    std::string Type;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.NotificationOpenedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"id">(&NotificationOpenedEvent::Id),
            Field<"type">(&NotificationOpenedEvent::Type),
        };
    }
    bool operator==(const NotificationOpenedEvent&) const = default;
};

// The members are declared again instead of inherited, so a field added to one notification event
// does not appear in the others.
struct NotificationDismissedEvent {
    std::string Id;
    std::string Type;

    static constexpr std::string_view k_typeName = "Quirvelgames.Events.Application.NotificationDismissedEvent";
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"id">(&NotificationDismissedEvent::Id),
            Field<"type">(&NotificationDismissedEvent::Type),
        };
    }
    // Compares both texts exactly, letter case included: the same id with another type is a
    // different event.
    bool operator==(const NotificationDismissedEvent&) const = default;
};

}  // namespace analytics::events::application
