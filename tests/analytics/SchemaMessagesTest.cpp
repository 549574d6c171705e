/*
 * Pins the JSON and the type names of the analytics schema messages. The golden file covers
 * messages with default values; the other tests set members to check order, number ranges, floats,
 * bytes and text escapes. ToJson renders a message, and StringifyEvent pairs that text with the
 * full type name. AllMessages and the golden file are matched by position, so both have to change
 * together.
 */
#include "analytics/schema/ApplicationEvents.h"
#include "analytics/schema/CoreEvents.h"
#include "analytics/schema/CoreSchema.h"
#include "analytics/schema/EconomyEvents.h"
#include "analytics/schema/GameEvents.h"
#include "analytics/schema/KarvofightersEvents.h"
#include "analytics/schema/LiveopsEvents.h"
#include "analytics/schema/MissionEvents.h"
#include "analytics/schema/PaymentEvents.h"
#include "analytics/schema/RegistrationEvents.h"
#include "analytics/schema/StringifiedEvent.h"
#include "analytics/schema/TrackingMessages.h"
#include "analytics/schema/UserEvents.h"
#include "analytics/schema/WebEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace analytics {
namespace {

namespace ev = events;

// Every message of the schema, file by file, each file's messages in its declaration order.
using AllMessages = std::tuple<
    ev::core::ClientEnvelope, ev::core::Raw, ev::core::Context, ev::core::Application, ev::core::User,
    ev::core::Economy, ev::core::Device, ev::core::Location, ev::core::Network, ev::core::Resource,
    api::tracking::TrackRequest, api::tracking::TrackResponse,
    ev::application::InstalledEvent, ev::application::UninstalledEvent, ev::application::CrashedEvent,
    ev::application::EnteredBackgroundEvent, ev::application::EnteredForegroundEvent,
    ev::application::ActionTriggeredEvent, ev::application::ScreenViewEvent, ev::application::NotificationSetEvent,
    ev::application::NotificationCancelledEvent, ev::application::NotificationOpenedEvent,
    ev::application::NotificationDismissedEvent,
    ev::user::LoginEvent, ev::user::LogoutEvent, ev::user::HeartbeatEvent, ev::user::ProfileEditedEvent,
    ev::user::LevelUpEvent,
    ev::registration::RegistrationStartEvent, ev::registration::RegistrationCompletedEvent,
    ev::registration::ConversionGuestUserCompletedEvent, ev::registration::RegistrationErrorEvent,
    ev::web::Event,
    ev::karvofighters::MatchEndedEvent, ev::karvofighters::Loot, ev::karvofighters::AlienReceivedEvent,
    ev::karvofighters::AlienFeededEvent,
    ev::game::MatchCreatedEvent, ev::game::MatchEndedEvent,
    ev::economy::VirtualCurrencyUpdatedEvent, ev::economy::VirtualCurrencyEarnedEvent,
    ev::economy::VirtualCurrencySpentEvent,
    ev::mission::MissionAssignedEvent, ev::mission::MissionProgressionEvent, ev::mission::MissionDiscardedEvent,
    ev::mission::MissionAccomplishedEvent, ev::mission::MissionPrizeCollectedEvent,
    ev::liveops::ResourceEmmitedEvent, ev::liveops::ResourceCollectedEvent, ev::liveops::ContentEmittedEvent,
    ev::payment::PaymentReceivedEvent, ev::payment::PaymentRefundedEvent>;

// Builds a tuple of default messages and folds over it with the comma operator, which evaluates
// from left to right, so the lines come out in the order of AllMessages. A line is the full type
// name, one space and the JSON.
std::vector<std::string> FreshRenderings() {
    std::vector<std::string> lines;
    std::apply([&](const auto&... message) { (lines.push_back(std::string(message.k_typeName) + " " + ToJson(message)), ...); },
               AllMessages{});
    return lines;
}

std::vector<std::string> GoldenLines() {
    // The macro has to expand to a string literal, because it is joined with the path by literal
    // concatenation. If the file cannot be opened the loop reads nothing, and the test then
    // reports a difference in size.
    std::ifstream file(KARVO_FIXTURES_DIR "/analytics/schema-messages.golden");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

TEST(SchemaMessages, FreshMessagesRenderAsTheGoldenFileLineByLine) {
    const std::vector<std::string> golden = GoldenLines();
    const std::vector<std::string> fresh = FreshRenderings();
    // A new message needs its entry in AllMessages, this count raised and a line in the golden
    // file at the same position.
    ASSERT_EQ(fresh.size(), 52u);
    // This has to stop the test on a difference, since the loop below uses the size of fresh to
    // index golden as well.
    ASSERT_EQ(golden.size(), fresh.size()) << "missing or extra lines in schema-messages.golden";
    for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(fresh[i], golden[i]);

    std::set<std::string> names;
    // The name ends at the first space, so a type name must not contain one. The set drops
    // repeated names and would then be smaller than the list. MatchEndedEvent shows why the full
    // name matters: karvofighters and game each declare one, and just the package part tells them
    // apart.
    for (const std::string& line : fresh) names.insert(line.substr(0, line.find(' ')));
    EXPECT_EQ(names.size(), fresh.size()) << "two messages share a full type name";
}

// json is rendered while the table is being built, so the loop over the rows merely compares
// texts, with what as the label on failure.
struct RenderCase {
    const char* what;
    std::string json;
    const char* expected;
};

// Where the schema declares fields out of field-number order, the JSON keeps the declaration.
TEST(SchemaMessages, MembersFollowDeclarationOrderNotFieldNumbers) {
    ev::core::User user;
    user.Id = "ana@example.com";
    user.ExternalId = "x1";
    // A timestamp that is set renders as an object with Seconds and Nanos; one left unset renders
    // as null.
    user.RegisterTime = Timestamp{1700000000, 0};
    user.AllowNotifications = true;
    user.XpPoints = 10;
    user.XpLevel = 11;
    // Enumerations are written as their number, here 2, and not by name.
    user.UserType = ev::core::UserType::Test;
    user.Tier = "t";
    user.SessionNumber = 60;

    ev::registration::RegistrationCompletedEvent completed;
    // Guest is 3 in this enumeration, and the member is written ahead of UserId because it is
    // declared first.
    completed.RegistrationMethod = ev::registration::RegistrationMethod::Guest;
    completed.UserId = "u";
    completed.Country = "ES";
    completed.RegistrationDate = 30;

    ev::registration::ConversionGuestUserCompletedEvent conversion;
    // Apple is 5 in RegistrationMethod, the same number that Guest has in LoginMethod, so a number
    // means nothing without its message.
    conversion.To = ev::registration::RegistrationMethod::Apple;

    ev::economy::VirtualCurrencyUpdatedEvent updated;
    updated.Resource = ev::core::Resource{7, "Gems"};
    updated.Type = "shop";

    ev::payment::PaymentReceivedEvent payment;
    payment.UserId = 10;
    // Written as 4.99 although the float is not exactly that value, while the Pricepoint left
    // unset still appears, as 0.0.
    payment.Price = 4.99f;
    payment.Resource = ev::core::Resource{1, "Gems"};
    payment.CurrencyCode = "EUR";
    payment.PromotionId = "promo";
    // Resource and Resources are separate members: the first is a single object and this one a
    // list, rendered as an array at the very end.
    payment.Resources.push_back(ev::core::Resource{500, "Gems"});

    ev::user::LoginEvent login;
    login.LoginMethod = ev::user::LoginMethod::Guest;

    const RenderCase cases[] = {
        {"User", ToJson(user),
         R"({"Id":"ana@example.com","ExternalId":"x1","RegisterTime":{"Seconds":1700000000,"Nanos":0},)"
         R"("AllowNotifications":true,"XpPoints":10,"XpLevel":11,"UserType":2,"Tier":"t","SessionNumber":60})"},
        {"RegistrationCompletedEvent", ToJson(completed),
         R"({"RegistrationMethod":3,"UserId":"u","Country":"ES","RegistrationDate":30})"},
        {"ConversionGuestUserCompletedEvent", ToJson(conversion), R"({"To":5})"},
        {"LoginEvent, whose guest is numbered differently", ToJson(login),
         R"({"LoginMethod":5,"Source":"","SourceUrl":""})"},
        {"VirtualCurrencyUpdatedEvent", ToJson(updated), R"({"Resource":{"Amount":7,"Type":"Gems"},"Type":"shop"})"},
        {"PaymentReceivedEvent", ToJson(payment),
         R"({"UserId":10,"Price":4.99,"Resource":{"Amount":1,"Type":"Gems"},"CurrencyCode":"EUR","Pricepoint":0.0,)"
         R"("PricepointCurrencyCode":"","TransactionId":"","ProductId":"","ProviderId":"","ProviderMethod":"",)"
         R"("ProviderTransactionId":"","Country":"","PromotionId":"promo","Resources":[{"Amount":500,"Type":"Gems"}]})"},
    };
    for (const RenderCase& row : cases) EXPECT_EQ(row.json, row.expected) << row.what;
}

TEST(SchemaMessages, PropertyNamesFollowTheKeyRule) {
    // Underscores are dropped, and a letter becomes upper-case at the start, after an underscore
    // and also after a digit. That last part turns dollar_3p into Dollar3P and a1b_c into A1BC,
    // although no underscore stands before the p or the b.
    const std::pair<const char*, const char*> cases[] = {
        {"id", "Id"},
        {"client_timestamp", "ClientTimestamp"},
        {"dollar_3p", "Dollar3P"},
        {"ua_id", "UaId"},
        {"ftd_datetime", "FtdDatetime"},
        {"pricepoint_currency_code", "PricepointCurrencyCode"},
        {"a1b_c", "A1BC"},
    };
    for (const auto& [field, property] : cases) EXPECT_EQ(PropertyName(field), property) << field;
}

TEST(SchemaMessages, ValuesKeepTheirFullRangeAndFloatsTheirShortestForm) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Borrows a float member to render an arbitrary number. Nothing limits it to the range 0 to 1,
    // which is what lets the rows below pass 1e20 or an infinity.
    const auto progress = [](float pct) {
        ev::mission::MissionProgressionEvent event;
        event.AccomplishedPct = pct;
        return ToJson(event);
    };
    ev::core::User user;
    // All twenty digits must survive. A detour through double, which is exact for integers up to
    // 2^53, would change the last ones.
    user.XpPoints = std::numeric_limits<std::uint64_t>::max();
    ev::core::Application application;
    // A number without a declared name must pass through as it is, negative ones included, and
    // must not be replaced by a default or cause a failure.
    application.Platform = static_cast<ev::core::Platform>(99);
    application.ClientEngine = static_cast<ev::core::ClientEngine>(-3);
    ev::core::Raw raw;
    // The bytes 61 62 FF are not valid UTF-8, so they cannot be written as plain text. In groups
    // of six bits they are 24, 22, 11 and 63, which gives "YWL/"; the final slash shows the
    // standard base64 alphabet and not the URL variant.
    raw.Event = Any{"type.example/x", std::string("ab\xff", 3)};

    // A whole float keeps ".0", so 100 is written as 100.0. Exponents use a capital E, a sign and
    // at least two digits, as in 1.5E-07. JSON has no number for NaN or the infinities, so they
    // are written as quoted texts.
    const RenderCase cases[] = {
        {"largest uint64", ToJson(user),
         R"({"Id":"","ExternalId":"","RegisterTime":null,"AllowNotifications":false,)"
         R"("XpPoints":18446744073709551615,"XpLevel":0,"UserType":0,"Tier":"","SessionNumber":0})"},
        {"negative int64", ToJson(ev::core::Resource{std::numeric_limits<std::int64_t>::min(), "Gems"}),
         R"({"Amount":-9223372036854775808,"Type":"Gems"})"},
        {"whole float", progress(100.0f), R"({"MissionId":"","AccomplishedPct":100.0})"},
        {"two thirds", progress(2.0f / 3.0f), R"({"MissionId":"","AccomplishedPct":0.6666667})"},
        {"large float", progress(1e20f), R"({"MissionId":"","AccomplishedPct":1E+20})"},
        {"small float", progress(1.5e-7f), R"({"MissionId":"","AccomplishedPct":1.5E-07})"},
        {"NaN", progress(nan), R"({"MissionId":"","AccomplishedPct":"NaN"})"},
        {"infinity", progress(infinity), R"({"MissionId":"","AccomplishedPct":"Infinity"})"},
        {"negative infinity", progress(-infinity), R"({"MissionId":"","AccomplishedPct":"-Infinity"})"},
        {"undeclared enumeration numbers", ToJson(application),
         R"({"Id":"","Platform":99,"Version":"","ClientEngine":-3})"},
        {"bytes in base64", ToJson(raw),
         R"({"Eid":"","Uow":"","ServerTime":null,"ClientTime":null,"Sid":"","Account":"","Context":null,)"
         R"("Event":{"TypeUrl":"type.example/x","Value":"YWL/"}})"},
    };
    for (const RenderCase& row : cases) EXPECT_EQ(row.json, row.expected) << row.what;
}

TEST(SchemaMessages, FloatFieldsCompareByBitPattern) {
    ev::mission::MissionProgressionEvent event;
    event.AccomplishedPct = std::numeric_limits<float>::quiet_NaN();
    // NaN is not equal to itself under the usual float comparison, which would make this message
    // differ from its own copy. Comparing the bits makes the two equal.
    EXPECT_EQ(event, ev::mission::MissionProgressionEvent(event));
    ev::mission::MissionProgressionEvent negativeZero;
    // The opposite case: -0.0f and 0.0f are equal as floats but differ in the sign bit, so the
    // messages count as different.
    negativeZero.AccomplishedPct = -0.0f;
    EXPECT_NE(negativeZero, ev::mission::MissionProgressionEvent{});
}

// The analytics escape set, each escaped class with a character just outside it.
TEST(SchemaMessages, TextsEscapeExactlyTheAnalyticsSet) {
    const std::pair<std::string, const char*> cases[] = {
        {"say \"hi\"", R"(say \"hi\")"},
        {"!#", "!#"},  // around the quotation mark
        {"a\\b", R"(a\\b)"},
        {"[]", "[]"},  // around the backslash
        {"\b\f\n\r\t", R"(\b\f\n\r\t)"},
        {std::string("\0\x01\x0b\x1f", 4), R"(\u0000\u0001\u000b\u001f)"},
        {" \x7f", " \x7f"},  // the first character above the control range, and DEL
        {"x\xc2\x85y", R"(x\u0085y)"},
        {"\xc2\x84\xc2\x86\xc2\xa0", "\xc2\x84\xc2\x86\xc2\xa0"},  // U+0084, U+0086, U+00A0
        {"\xe2\x80\xa8\xe2\x80\xa9", R"(\u2028\u2029)"},
        {"\xe2\x80\xa7\xe2\x80\xaa", "\xe2\x80\xa7\xe2\x80\xaa"},  // U+2027, U+202A
        {"/'<>&", "/'<>&"},
        {"caf\xc3\xa9 \xf0\x9f\x90\xb2", "caf\xc3\xa9 \xf0\x9f\x90\xb2"},
        {"\xc2", "\xc2"},           // a separator cut short at the end is copied as it is
        {"\xe2\x80", "\xe2\x80"},
    };
    for (const auto& [text, escaped] : cases) {
        // A text member is enough to reach the escaping, and this message has three of them and
        // nothing else, which keeps the expected JSON short.
        ev::web::Event event;
        event.Name = text;
        EXPECT_EQ(ToJson(event), std::string(R"({"Name":")") + escaped + R"(","PlayerId":"","GameName":""})")
            << escaped;
    }
}

TEST(StringifiedEvent, CarriesTheFullTypeNameOfEachSchemaFile) {
    // One message for each schema file, since the middle of the name depends on the file. The
    // tracking messages stand under Api.Tracking, while the others stand under Events.
    const std::pair<StringifiedEvent, const char*> cases[] = {
        {StringifyEvent(ev::core::Network{}), "Quirvelgames.Events.Core.Network"},
        {StringifyEvent(api::tracking::TrackResponse{}), "Quirvelgames.Api.Tracking.TrackResponse"},
        {StringifyEvent(ev::application::ActionTriggeredEvent{}),
         "Quirvelgames.Events.Application.ActionTriggeredEvent"},
        {StringifyEvent(ev::user::LoginEvent{}), "Quirvelgames.Events.User.LoginEvent"},
        {StringifyEvent(ev::registration::RegistrationErrorEvent{}),
         "Quirvelgames.Events.Registration.RegistrationErrorEvent"},
        {StringifyEvent(ev::web::Event{}), "Quirvelgames.Events.Web.Event"},
        {StringifyEvent(ev::karvofighters::AlienFeededEvent{}), "Quirvelgames.Events.Karvofighters.AlienFeededEvent"},
        {StringifyEvent(ev::game::MatchCreatedEvent{}), "Quirvelgames.Events.Game.MatchCreatedEvent"},
        {StringifyEvent(ev::economy::VirtualCurrencySpentEvent{}),
         "Quirvelgames.Events.Economy.VirtualCurrencySpentEvent"},
        {StringifyEvent(ev::mission::MissionProgressionEvent{}), "Quirvelgames.Events.Mission.MissionProgressionEvent"},
        {StringifyEvent(ev::liveops::ResourceEmmitedEvent{}), "Quirvelgames.Events.Liveops.ResourceEmmitedEvent"},
        {StringifyEvent(ev::payment::PaymentRefundedEvent{}), "Quirvelgames.Events.Payment.PaymentRefundedEvent"},
    };
    for (const auto& [event, type] : cases) EXPECT_EQ(event.type, type);

    ev::economy::VirtualCurrencySpentEvent spent;
    spent.Resource = ev::core::Resource{3, "Energy"};
    spent.Reason = "RefillEnergy";
    // value is the rendered JSON held as a text, so the message's own quotes get escaped again
    // once the StringifiedEvent itself is written.
    EXPECT_EQ(StringifyEvent(spent).value, R"({"Resource":{"Amount":3,"Type":"Energy"},"Type":"","Reason":"RefillEnergy"})");
}

TEST(StringifiedEvent, ReadsFromAReplyAndKeepsNullApartFromEmpty) {
    // Unlike the schema messages, this type uses lower-case keys and goes through json::Write and
    // json::Read. Absent texts are written as null and not left out.
    EXPECT_EQ(json::Write(StringifiedEvent{}), R"({"type":null,"value":null})");
    std::vector<StringifiedEvent> events;
    // The second element has an empty type and no value key, so after reading, type must be
    // present and empty while value must be absent. Code that treats the two alike would lose that
    // difference.
    ASSERT_TRUE(json::Read(R"([{"type":"Quirvelgames.Events.Web.Event","value":"{}"},{"type":""}])", events));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (StringifiedEvent{"Quirvelgames.Events.Web.Event", "{}"}));
    EXPECT_EQ(events[1].type, "");
    EXPECT_FALSE(events[1].value.has_value());
}

}  // namespace
}  // namespace analytics
