/*
 * Checks the JSON envelope that ClientAnalyticsGrpc::BuildEvent produces, mostly by comparing its
 * whole text with a string assembled by Device and Envelope. A test sets up an AnalyticsRig,
 * changes the login record, the system information or the advertising answer through it, and then
 * builds. Order matters: the first build captures the device and application records, so a change
 * that is meant to show there has to come before it, while user, network and time are read again
 * for later builds. The last test follows a side effect of the same call, the hand-over of the
 * player's mail to the attribution SDK.
 */
#include "analytics/ClientAnalyticsGrpc.h"

#include <gtest/gtest.h>

#include "AnalyticsRig.h"
#include "analytics/schema/SchemaMessage.h"
#include "platform/testing/FakeAdvertisingId.h"

namespace analytics {
namespace {

using testing::AnalyticsRig;

constexpr const char* k_application =
    R"({"Id":"com.karvo.game","Platform":3,"Version":"1.2.3","ClientEngine":1})";
// The user members after Id. They stay at these defaults even after a login, which shows only in
// Id, as the mail.
constexpr const char* k_userTail =
    R"("ExternalId":"","RegisterTime":null,"AllowNotifications":false,"XpPoints":0,"XpLevel":0,"UserType":0,)"
    R"("Tier":"","SessionNumber":0})";

// limited is the text "True" or "False", because the member is a JSON string and not a boolean. It
// is the inverse of the enabled flag in the advertising answer: Answer("ad-123", true) gives
// "False", and no answer gives "True" with an empty AdId.
std::string Device(const std::string& limited, const std::string& adId, const std::string& uaId) {
    return R"({"Id":"device-1","Type":2,"Brand":"Test Phone","Model":"Model X","OsName":"Android OS 13 / API-33",)"
           R"("OsVersion":"","Language":"English","IsLimitedAdTracking":")" +
           limited + R"(","BrowserName":"","BrowserVersion":"","InstallTime":null,"ScreenWidth":1080,)"
                     R"("ScreenHeight":1920,"AdId":")" +
           adId + R"(","UaId":")" + uaId + R"("})";
}

// The arguments are pasted in without escaping, so they must not contain quotes or backslashes.
// The outer App, Device and Network stay null because the filled records sit under Context.
std::string Envelope(std::int64_t seconds, const std::string& sid, const std::string& user, const std::string& device,
                     const std::string& speed = "ReachableViaLocalAreaNetwork") {
    return R"({"ClientTimestamp":{"Seconds":)" + std::to_string(seconds) + R"(,"Nanos":0},"Sid":")" + sid +
           R"(","Uid":"","Account":"","App":null,"Device":null,"Network":null,"Context":{"App":)" + k_application +
           R"(,"Device":)" + device + R"(,"User":{"Id":")" + user + R"(",)" + k_userTail +
           R"(,"Location":null,"Network":{"Provider":"pollo","Speed":")" + speed +
           R"(","Ip":"99.99.99.99"},"Economy":null},"Uow":"","Event":null})";
}

// A started tracking manager whose advertising request waits for its answer.
void StartTrackingManager(AnalyticsRig& rig, platform::FakeAdvertisingId& advertising) {
    rig.Harness()->CreateObject("TrackingManager").AddComponent<TrackingManager>(advertising);
    // This frame runs the component's start-up, so the request is already pending when a test
    // calls Answer.
    rig.Harness().RunFrames(1);
}

TEST(ClientAnalyticsGrpc, BeforeLoginTheEnvelopeSaysNoTokenAndNoUser) {
    AnalyticsRig rig;
    EXPECT_EQ(ToJson(ClientAnalyticsGrpc::BuildEvent()),
              Envelope(1704067200, "no-token", "no-user", Device("True", "", "")));
    // A record that holds neither yet reads the same.
    rig.record.emplace();
    // The second build expects the same 1704067200 seconds, since nothing has moved the rig's
    // clock in between.
    EXPECT_EQ(ToJson(ClientAnalyticsGrpc::BuildEvent()),
              Envelope(1704067200, "no-token", "no-user", Device("True", "", "")));
}

TEST(ClientAnalyticsGrpc, AfterLoginTheEnvelopeCarriesTheTokenTheMailAndTheAdvertisingAnswer) {
    AnalyticsRig rig;
    platform::FakeAdvertisingId advertising;
    StartTrackingManager(rig, advertising);
    // The answer and the attribution id both have to be in place before the build below, which is
    // the one that captures the device.
    ASSERT_TRUE(advertising.Answer("ad-123", true));
    rig.attributionSdk->SetAttributionId("af-9");
    rig.LogIn("tok-1", "player@mail.test");
    rig.Harness().RunFor(5.0);

    EXPECT_EQ(ToJson(ClientAnalyticsGrpc::BuildEvent()),
              Envelope(1704067205, "tok-1", "player@mail.test", Device("False", "ad-123", "af-9")));
}

TEST(ClientAnalyticsGrpc, DeviceAndApplicationAreCapturedOnceWhileUserNetworkAndTimeAreFresh) {
    AnalyticsRig rig;
    platform::FakeAdvertisingId advertising;
    StartTrackingManager(rig, advertising);
    // This build does the capture, so it must come before the changes that follow.
    const std::string first = ToJson(ClientAnalyticsGrpc::BuildEvent());

    // Everything the shared records read changes after the first envelope.
    advertising.Answer("late-ad", true);
    rig.attributionSdk->SetAttributionId("late-af");
    rig.systemInfo->screenWidth = 1920;
    rig.systemInfo->screenHeight = 1080;
    rig.systemInfo->applicationVersion = "9.9.9";
    rig.systemInfo->reachability = platform::NetworkReachability::NotReachable;
    rig.LogIn("tok-2", "later@mail.test");
    rig.Harness().RunFor(2.0);

    EXPECT_EQ(first, Envelope(1704067200, "no-token", "no-user", Device("True", "", "")));
    // Two simulated seconds give 1704067202, and user and speed are the new ones, while screen
    // size, AdId, UaId and version are still those of the first build.
    EXPECT_EQ(ToJson(ClientAnalyticsGrpc::BuildEvent()),
              Envelope(1704067202, "tok-2", "later@mail.test", Device("True", "", ""), "NotReachable"));
    // The manager did accept the late answer, so the empty AdId above comes from the captured
    // device record and not from a lost answer.
    EXPECT_EQ(TrackingManager::Instance()->AdId(), "late-ad");
}

TEST(ClientAnalyticsGrpc, NetworkSpeedIsTheReachabilityName) {
    const std::pair<platform::NetworkReachability, const char*> rows[] = {
        {platform::NetworkReachability::NotReachable, "NotReachable"},
        {platform::NetworkReachability::ReachableViaCarrierDataNetwork, "ReachableViaCarrierDataNetwork"},
        {platform::NetworkReachability::ReachableViaLocalAreaNetwork, "ReachableViaLocalAreaNetwork"},
    };
    for (const auto& [reachability, name] : rows) {
        AnalyticsRig rig;
        rig.systemInfo->reachability = reachability;
        const events::core::ClientEnvelope envelope = ClientAnalyticsGrpc::BuildEvent();
        ASSERT_TRUE(envelope.Context && envelope.Context->Network);
        EXPECT_EQ(envelope.Context->Network->Speed, name);
    }
}

TEST(ClientAnalyticsGrpc, WithoutSystemInformationTheBuilderStillWorks) {
    AnalyticsRig rig;
    // Replaces the services the rig installed with an empty set; it has to happen before the first
    // build, or the device would already be captured.
    AnalyticsServices::Install({});
    const events::core::ClientEnvelope envelope = ClientAnalyticsGrpc::BuildEvent();
    ASSERT_TRUE(envelope.Context && envelope.Context->Device);
    EXPECT_EQ(envelope.Context->Device->Language, "Unknown");
    EXPECT_EQ(envelope.Context->Device->Type, events::core::DeviceType::Mobile);
    EXPECT_EQ(envelope.Context->Network->Speed, "NotReachable");
    EXPECT_EQ(envelope.Sid, "no-token");
}

TEST(TrackingManager, SetUserDataHandsTheMailToAttributionOnceAnAccessTokenExists) {
    AnalyticsRig rig;
    ClientAnalyticsGrpc::BuildEvent();  // no record
    rig.record.emplace();
    rig.record->Email = "guest@mail.test";
    ClientAnalyticsGrpc::BuildEvent();  // a record without a token
    EXPECT_TRUE(rig.attributionSdk->CustomerUserIds().empty());

    rig.LogIn("tok-1", "first@mail.test");
    ClientAnalyticsGrpc::BuildEvent();
    rig.LogIn("tok-2", "second@mail.test");
    ClientAnalyticsGrpc::BuildEvent();
    // The second login brings another token and mail, yet the list keeps one entry: the mail goes
    // out at the first build that finds a token and is not sent again.
    EXPECT_EQ(rig.attributionSdk->CustomerUserIds(), std::vector<std::string>{"first@mail.test"});
}

}  // namespace
}  // namespace analytics
