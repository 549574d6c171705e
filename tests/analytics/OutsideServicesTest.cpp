/*
 * Checks how AnalyticsMessagingInit and TrackingManager react when outside services answer, answer
 * late, fail or stay silent. Adding AnalyticsMessagingInit starts a dependency check whose answer
 * may arrive on a worker thread but takes effect when the main loop next runs. The tests therefore
 * add the component, finish the check, run frames and then look at the state. TrackingManager
 * holds the advertising answer as a single instance, and logs are captured to see what is written
 * and what must not be.
 */
#include <gtest/gtest.h>

#include <thread>

#include "AnalyticsRig.h"
#include "analytics/AnalyticsMessagingInit.h"
#include "analytics/TrackingManager.h"
#include "logging/Logger.h"
#include "platform/DesktopAdvertisingId.h"
#include "platform/DesktopAnalyticsSdk.h"
#include "platform/DesktopAttributionSdk.h"
#include "platform/testing/FakeAdvertisingId.h"

namespace analytics {
namespace {

using platform::AnalyticsSdk;
using testing::AnalyticsRig;
using Status = AnalyticsSdk::DependencyStatus;

// Counts lines and not occurrences: a line that contains the text twice adds one.
int Count(const logging::ScopedLogCapture& log, const std::string& text) {
    int count = 0;
    for (const std::string& line : log.Texts()) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

TEST(AnalyticsMessagingInit, TheWorkerThreadsAnswerTakesEffectOnlyOnTheMainLoop) {
    AnalyticsRig rig;
    rig.Harness()->CreateObject("Sdk").AddComponent<AnalyticsMessagingInit>(*rig.analyticsSdk);
    // The check has already begun when the component is added, before any frame.
    EXPECT_EQ(rig.analyticsSdk->Checks(), 1);

    std::thread worker([&] { rig.analyticsSdk->FinishCheck(Status::Available); });
    // Joining first makes sure the answer has been delivered, so the unchanged state below is not
    // just a matter of timing.
    worker.join();
    EXPECT_FALSE(AnalyticsMessagingInit::Initialized()) << "nothing changes off the main loop";
    rig.LogIn();
    // The player is logged in but the SDK is not ready, so this event is dropped and not queued;
    // only "after.ready" appears in the expected list.
    Analytics::SendAction("before.ready", "system", "auto");

    rig.Harness().RunFrames(1);
    EXPECT_TRUE(AnalyticsMessagingInit::Initialized());
    Analytics::SendAction("after.ready", "system", "auto");
    const std::vector<platform::FakeAnalyticsSdk::LoggedEvent> expected = {
        {"select_content", "item_name", "after.ready"}};
    EXPECT_EQ(rig.analyticsSdk->Events(), expected);
}

TEST(AnalyticsMessagingInit, AFailedCheckLeavesTheSdkOffForGood) {
    AnalyticsRig rig;
    logging::ScopedLogCapture log;
    rig.Harness()->CreateObject("Sdk").AddComponent<AnalyticsMessagingInit>(*rig.analyticsSdk);
    rig.analyticsSdk->FinishCheck(Status::UnavailableUpdaterequired);
    rig.Harness().RunFrames(2);
    EXPECT_FALSE(AnalyticsMessagingInit::Initialized());
    EXPECT_EQ(Count(log, "UnavailableUpdaterequired"), 1);
    // After a failed check a token that still arrives must not be stored.
    rig.analyticsSdk->DeliverToken("never-kept");
    EXPECT_EQ(AnalyticsMessagingInit::PushToken(), "");
}

TEST(AnalyticsMessagingInit, PushTokensAndMessagesAreHandledOnceAndTheTokenIsNeverLogged) {
    AnalyticsRig rig;
    logging::ScopedLogCapture log;
    rig.MakeSdkReady();
    rig.analyticsSdk->DeliverToken("push-SECRET-1");
    rig.analyticsSdk->DeliverMessage("sender-7");
    EXPECT_EQ(AnalyticsMessagingInit::PushToken(), "push-SECRET-1");
    EXPECT_EQ(AnalyticsMessagingInit::NativePushToken(), "");
    EXPECT_EQ(Count(log, "Received a push registration token"), 1);
    EXPECT_EQ(Count(log, "Received a new message from: sender-7"), 1);
    // The arrival of a token is logged without its value, and a change to that message has to keep
    // this count at 0.
    EXPECT_EQ(Count(log, "push-SECRET-1"), 0);

    // A newer token replaces the stored one.
    rig.analyticsSdk->DeliverToken("push-2");
    EXPECT_EQ(AnalyticsMessagingInit::PushToken(), "push-2");
}

TEST(AnalyticsMessagingInit, AnAnswerAfterTheComponentWentIsDropped) {
    AnalyticsRig rig;
    engine::GameObject& object = rig.Harness()->CreateObject("Sdk");
    object.AddComponent<AnalyticsMessagingInit>(*rig.analyticsSdk);
    rig.Harness()->Destroy(&object);
    // The frame completes the removal, so the component is gone before the worker answers.
    rig.Harness().RunFrames(1);
    std::thread worker([&] { rig.analyticsSdk->FinishCheck(Status::Available); });
    worker.join();
    rig.Harness().RunFrames(2);
    EXPECT_FALSE(AnalyticsMessagingInit::Initialized());
    rig.analyticsSdk->DeliverToken("orphan");
    EXPECT_EQ(AnalyticsMessagingInit::PushToken(), "");
}

TEST(DesktopDefaults, NoAnalyticsNoPushTokenNoAttributionIdNoAdvertisingId) {
    // Declared before the rig: the components still use them while the rig's engine shuts down.
    platform::DesktopAnalyticsSdk analyticsSdk;
    platform::DesktopAdvertisingId advertising;
    AnalyticsRig rig;
    AnalyticsServices desktop;
    // The SDK is a local variable, so the shared pointer gets a deleter that does nothing; the
    // default one would delete an object that was not allocated with new.
    desktop.analyticsSdk = std::shared_ptr<platform::AnalyticsSdk>(&analyticsSdk, [](platform::AnalyticsSdk*) {});
    desktop.attributionSdk = std::make_shared<platform::DesktopAttributionSdk>();
    AnalyticsServices::Install(std::move(desktop));
    rig.Harness()->CreateObject("Sdk").AddComponent<AnalyticsMessagingInit>(analyticsSdk);
    rig.Harness()->CreateObject("Tracking").AddComponent<TrackingManager>(advertising);
    rig.Harness().RunFrames(3);
    EXPECT_FALSE(AnalyticsMessagingInit::Initialized());
    EXPECT_EQ(AnalyticsMessagingInit::PushToken(), "");
    EXPECT_EQ(AnalyticsServices::AttributionId(), "");
    ASSERT_NE(TrackingManager::Instance(), nullptr);
    EXPECT_EQ(TrackingManager::Instance()->AdId(), "");
    EXPECT_FALSE(TrackingManager::Instance()->AdTrackingEnabled());
}

TEST(TrackingManager, TheFirstManagerStaysWithItsAnswerAndALaterOneRemovesItself) {
    AnalyticsRig rig;
    logging::ScopedLogCapture log;
    platform::FakeAdvertisingId advertising;
    rig.Harness()->CreateObject("Tracking").AddComponent<TrackingManager>(advertising);
    rig.Harness().RunFrames(1);
    TrackingManager* first = TrackingManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(log.Contains("Getting ad info"));
    // The answer is handled inside this call: the log is checked without another frame in between.
    ASSERT_TRUE(advertising.Answer("ad-1", false));
    EXPECT_TRUE(log.Contains("AdId: ad-1 enabled: False"));

    // Both objects share one name, so the Find at the end tells which of the two is left.
    engine::GameObject& second = rig.Harness()->CreateObject("Tracking");
    second.AddComponent<TrackingManager>(advertising);
    rig.Harness().RunFrames(2);
    EXPECT_EQ(TrackingManager::Instance(), first);
    EXPECT_EQ(first->AdId(), "ad-1");
    EXPECT_EQ(advertising.Requests(), 1) << "the duplicate asked nothing";
    EXPECT_EQ(rig.Harness()->Find("Tracking"), &first->GetGameObject());
}

}  // namespace
}  // namespace analytics
