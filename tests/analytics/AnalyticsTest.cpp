/*
 * Runs the analytics calls against a scripted transport, fake SDKs and a fake clock. Actions and
 * notifications go out as form posts when a token or login allows it, and otherwise wait in one
 * shared queue until ConsumeQueue replays them. The tests follow that path through sending,
 * deferral, replay, mirroring to the analytics SDK and failure reporting, and check that a failed
 * post does not reach the caller and that the token stays out of the log. Each test builds its own
 * AnalyticsRig, which resets the process-wide analytics state.
 */
#include "analytics/Analytics.h"

#include <gtest/gtest.h>

#include "AnalyticsRig.h"
#include "analytics/ClientEventsSingleton.h"
#include "data/ProfileData.h"
#include "logging/Logger.h"

namespace analytics {
namespace {

using platform::ScriptedHttpClient;
using Reply = ScriptedHttpClient::Reply;
using testing::AnalyticsRig;

// Keeps order and duplicates, so comparing the result checks the exact sequence of fields.
std::vector<std::string> Names(const std::vector<std::pair<std::string, std::string>>& form) {
    std::vector<std::string> names;
    for (const auto& [name, value] : form) names.push_back(name);
    return names;
}

TEST(Analytics, BothEndpointsSendTheirFieldsInOrderWithTheTokenHeaderAndAnEmptyAttributionId) {
    AnalyticsRig rig;
    rig.LogIn("tok-1");
    Analytics::SendAction("popup.energy.open", "button.shop.tab", "user");
    Analytics::SendNotification("7", "eggReady", "set", "1704070800");
    // No frame has run since the calls, so both requests must have reached the transport within
    // the calls themselves.
    ASSERT_EQ(rig.Sent(), 2u);

    struct Row {
        std::string url;
        std::vector<std::string> fields;
        std::vector<std::pair<std::string, std::string>> values;
    };
    const Row rows[] = {
        {"https://login.test/track-action",
         {"action", "trigger", "type", "envelope", "appsflyerid"},
         {{"action", "popup.energy.open"}, {"trigger", "button.shop.tab"}, {"type", "user"}, {"appsflyerid", ""}}},
        {"https://login.test/track-notification",
         {"uid", "trigger", "type", "ts", "envelope", "appsflyerid"},
         {{"uid", "7"}, {"trigger", "eggReady"}, {"type", "set"}, {"ts", "1704070800"}, {"appsflyerid", ""}}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].url);
        const platform::HttpRequest& request = rig.Client().Requests()[i].request;
        EXPECT_EQ(request.method, platform::HttpMethod::Post);
        EXPECT_EQ(request.url, rows[i].url);
        ASSERT_NE(request.FindHeader("X-Access-Token"), nullptr);
        EXPECT_EQ(*request.FindHeader("X-Access-Token"), "tok-1");
        EXPECT_EQ(Names(rig.Form(i)), rows[i].fields);
        for (const auto& [name, value] : rows[i].values) EXPECT_EQ(rig.Field(i, name), value) << name;
        // rfind with position 0 matches only at the start, so the envelope must begin with the
        // timestamp and the token; the rest of it is left open.
        EXPECT_EQ(rig.Field(i, "envelope").rfind(R"({"ClientTimestamp":{"Seconds":1704067200,"Nanos":0},"Sid":"tok-1")", 0),
                  0u)
            << rig.Field(i, "envelope");
    }
}

TEST(Analytics, TheAttributionIdOfTheMomentIsSent) {
    AnalyticsRig rig;
    rig.LogIn();
    // Set after the rig installed its services, so the id has to be read when the action is sent.
    rig.attributionSdk->SetAttributionId("af-77");
    Analytics::SendAction("app.foreground", "system", "auto");
    EXPECT_EQ(rig.Field(0, "appsflyerid"), "af-77");
}

TEST(Analytics, CallsBeforeLoginWaitAndAreReplayedOldestFirstWithFreshEnvelopes) {
    AnalyticsRig rig;
    logging::ScopedLogCapture log;
    // No record yet for the actions; a record without a token (a first run before the
    // guest account exists) defers too; a notification waits for a successful login.
    Analytics::SendAction("a.one", "system", "auto");
    rig.record.emplace();
    Analytics::SendAction("a.two", "system", "auto");
    Analytics::SendNotification("12", "dailyRewardReady", "set", "99");
    Analytics::SendAction("a.three", "user.interaction", "user");
    EXPECT_EQ(rig.Sent(), 0u);
    // Three actions and one notification share a single queue, which is what keeps their order
    // across both kinds.
    EXPECT_EQ(Analytics::PendingCount(), 4u);
    EXPECT_TRUE(log.Contains("Cannot send a.one without a token"));
    EXPECT_TRUE(log.Contains("Cannot send dailyRewardReady notification without a token"));

    // A stored token from an earlier run sends actions at once, but not notifications,
    // and the queue waits for the login of this run.
    rig.record->Token = "stored";
    Analytics::ConsumeQueue();
    EXPECT_TRUE(log.Contains("Cannot Consume Tracking Queue, not logged in yet."));
    EXPECT_EQ(Analytics::PendingCount(), 4u);
    EXPECT_EQ(rig.Sent(), 0u);

    // Moves the clock 30 seconds on, from 1704067200 to 1704067230. The envelopes below must show
    // the later time together with the new token and email, which proves that the replay builds
    // them anew instead of storing them with the call.
    rig.Harness().RunFor(30.0);
    rig.LogIn("fresh", "me@mail.test");
    // Drops the earlier messages, so the log checks below see the replay alone.
    log.Clear();
    Analytics::ConsumeQueue();
    EXPECT_EQ(Analytics::PendingCount(), 0u);
    ASSERT_EQ(rig.Sent(), 4u);
    // The null entry marks the notification, which has no action field and is recognised by its
    // uid.
    const char* expected[] = {"a.one", "a.two", nullptr, "a.three"};
    for (std::size_t i = 0; i < 4; ++i) {
        if (expected[i] != nullptr) {
            EXPECT_EQ(rig.Field(i, "action"), expected[i]);
        } else {
            EXPECT_EQ(rig.Field(i, "uid"), "12");
        }
        const std::string envelope = rig.Field(i, "envelope");
        EXPECT_NE(envelope.find(R"("Seconds":1704067230)"), std::string::npos) << envelope;
        EXPECT_NE(envelope.find(R"("Sid":"fresh")"), std::string::npos) << envelope;
        EXPECT_NE(envelope.find(R"("User":{"Id":"me@mail.test")"), std::string::npos) << envelope;
    }
    std::vector<std::string> dequeued;
    for (const std::string& text : log.Texts()) {
        if (text.rfind("Dequeuing pending track event ", 0) == 0) dequeued.push_back(text);
    }
    EXPECT_EQ(dequeued, (std::vector<std::string>{
                            "Dequeuing pending track event SendAction", "Dequeuing pending track event SendAction",
                            "Dequeuing pending track event SendNotification",
                            "Dequeuing pending track event SendAction"}));
}

TEST(Analytics, ConsumeQueueWithNothingEverDeferredSaysNothing) {
    AnalyticsRig rig;
    logging::ScopedLogCapture log;
    // The rig is not logged in, yet the not-logged-in message must stay away when no call is
    // waiting.
    Analytics::ConsumeQueue();
    EXPECT_TRUE(log.Texts().empty());
}

TEST(Analytics, ACallDeferredAgainDuringTheReplayWaitsForTheNextOne) {
    AnalyticsRig rig;
    Analytics::SendAction("early", "system", "auto");
    // Logged in, but the record lost its token: the replayed call defers itself again.
    rig.LogIn("");
    // The replay must take only the calls that were waiting when it began. Handling the call that
    // was just put back would defer it again without end.
    Analytics::ConsumeQueue();
    EXPECT_EQ(Analytics::PendingCount(), 1u);
    EXPECT_EQ(rig.Sent(), 0u);
    rig.LogIn("tok-2");
    Analytics::ConsumeQueue();
    ASSERT_EQ(rig.Sent(), 1u);
    EXPECT_EQ(rig.Field(0, "action"), "early");
}

TEST(Analytics, EveryActionIsMirroredOnceTheSdkIsReadyAndADeferredOneTwice) {
    AnalyticsRig rig;
    logging::ScopedLogCapture log;
    Analytics::SendAction("before.sdk", "system", "auto");
    EXPECT_TRUE(rig.analyticsSdk->Events().empty());
    EXPECT_TRUE(log.Contains("[Analytics] select_content not sent: the analytics SDK is not initialised"));

    rig.MakeSdkReady();
    Analytics::SendAction("deferred", "system", "auto");
    rig.LogIn();
    Analytics::SendAction("sent", "system", "auto");
    Analytics::ConsumeQueue();
    Analytics::SendNotification("8", "livesFull", "cancel", "0");  // never mirrored

    using Logged = platform::FakeAnalyticsSdk::LoggedEvent;
    // before.sdk is missing at first because the SDK was not ready when it was called. deferred is
    // mirrored at the call, then sent, and the replay mirrors before.sdk for the first time and
    // deferred for the second, which gives two entries for deferred and one for each of the
    // others.
    const std::vector<Logged> expected = {
        {"select_content", "item_name", "deferred"},
        {"select_content", "item_name", "sent"},
        {"select_content", "item_name", "before.sdk"},
        {"select_content", "item_name", "deferred"},
    };
    EXPECT_EQ(rig.analyticsSdk->Events(), expected);
}

TEST(Analytics, AFailedPostIsReportedWithTheEnvelopeUserAndNeverReachesTheCaller) {
    struct Row {
        const char* name;
        Reply reply;
        bool notification;
        const char* exType;
        const char* logged;
    };
    const Row rows[] = {
        {"action refused", Reply::Refused(), false, "sendAction", "Cannot connect to destination host"},
        {"action 500", Reply::Status(500, "secret body"), false, "sendAction", "HTTP/1.1 500 Internal Server Error"},
        {"notification timed out", Reply::TimedOut(), true, "sendNotification", "Request timeout"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh rig for each row, so crash metadata from one failure cannot satisfy the checks
        // of the next.
        AnalyticsRig rig;
        rig.MakeSdkReady();
        rig.LogIn("tok-1", "player@mail.test");
        logging::ScopedLogCapture log;
        if (row.notification) {
            EXPECT_NO_THROW(Analytics::SendNotification("9", "titanLivesFull", "open", "0"));
        } else {
            EXPECT_NO_THROW(Analytics::SendAction("section.match.ends", "match.defeated", "auto"));
        }
        // The request is already waiting when its reply is scripted; the frames that follow
        // deliver the failure.
        rig.Client().Script(row.reply);
        EXPECT_NO_THROW(rig.Harness().RunFrames(2));
        EXPECT_EQ(rig.crashReporter->Metadata("exType"), row.exType);
        EXPECT_EQ(rig.crashReporter->Metadata("email"), "player@mail.test");
        bool loggedError = false;
        for (const logging::LogEntry& entry : log.Entries()) {
            // One entry must meet all three conditions at once: error level, the reason, and the
            // [Analytics] tag.
            loggedError |= entry.level == logging::LogLevel::Error && entry.text.find(row.logged) != std::string::npos &&
                           entry.text.find("[Analytics]") != std::string::npos;
            // A response body may hold private data, so no line at any level may repeat it.
            EXPECT_EQ(entry.text.find("secret body"), std::string::npos) << entry.text;
        }
        EXPECT_TRUE(loggedError);
        EXPECT_EQ(rig.queueResets, 0);
        EXPECT_EQ(Analytics::PendingCount(), 0u) << "a failed call is gone, not retried";
    }
}

TEST(Analytics, AFailedActionBeforeLoginReportsTheNoUserId) {
    AnalyticsRig rig;
    // LogIn is not used because it would fill in an email and mark the login as done. A token
    // alone is enough to send an action, so the failure is reported without a user.
    rig.record.emplace();
    rig.record->Token = "stored";
    Analytics::SendAction("app.start", "system", "auto");
    rig.Client().Script(Reply::Status(503));
    rig.Harness().RunFrames(2);
    EXPECT_EQ(rig.crashReporter->Metadata("email"), "no-user");
}

TEST(Analytics, An401RenewsNoTokenAndLeavesTheCommandQueueAndTheSceneAlone) {
    AnalyticsRig rig;
    rig.LogIn();
    // Kept to compare by address: the same active scene afterwards means the failure loaded no
    // other.
    const engine::Scene* sceneBefore = rig.Harness()->Scenes().ActiveScene();
    Analytics::SendAction("popup.energy.open", "button", "user");
    rig.Client().Script(Reply::Status(401));
    rig.Harness().RunFrames(3);
    EXPECT_EQ(rig.crashReporter->Metadata("exType"), "sendAction");
    EXPECT_EQ(rig.renewals, 0);
    EXPECT_EQ(rig.queueResets, 0);
    EXPECT_EQ(rig.Harness()->Scenes().ActiveScene(), sceneBefore) << "no Error scene was loaded";

    // The next report goes out as usual.
    Analytics::SendAction("popup.energy.close", "button", "user");
    rig.Client().Script(Reply::Ok("{}"));
    rig.Harness().RunFrames(2);
    EXPECT_EQ(rig.Sent(), 2u);
}

TEST(Analytics, NoLogLineCarriesTheAccessTokenOrTheEnvelope) {
    AnalyticsRig rig;
    logging::ScopedLogCapture log;
    Analytics::SendAction("early", "system", "auto");
    rig.LogIn("tok-SECRET-42");
    Analytics::ConsumeQueue();
    Analytics::SendNotification("7", "eggReady", "set", "1");
    // Two requests are out, the replayed action and the notification, and each gets a failing
    // reply, so the error messages are searched as well.
    rig.Client().Script(Reply::Status(401));
    rig.Client().Script(Reply::Refused());
    rig.Harness().RunFrames(3);
    ASSERT_EQ(rig.Sent(), 2u);
    for (const std::string& text : log.Texts()) {
        EXPECT_EQ(text.find("tok-SECRET-42"), std::string::npos) << text;
        // The envelope opens with this key, so finding it in a line means an envelope was logged.
        EXPECT_EQ(text.find("ClientTimestamp"), std::string::npos) << text;
    }
}

TEST(ClientEventsSingleton, MatchStartedJoinsWorldAndNodeOfTheCurrentLevel) {
    AnalyticsRig rig;
    rig.LogIn();
    data::ProfileData profile;
    // Proves that sending works at this point, so a count that stays at 1 shows MatchStarted was
    // silent.
    Analytics::SendAction("unrelated", "system", "auto");
    ClientEventsSingleton::MatchStarted(profile, "button.prefightpopup.play", "user");  // no level: nothing
    EXPECT_EQ(rig.Sent(), 1u);

    profile.CurrentLevel.emplace();
    profile.CurrentLevel->world = "2";
    profile.CurrentLevel->node = "5";
    // World "2" and node "5" are joined into the action name; request 0 is the unrelated action,
    // so this one is at index 1.
    ClientEventsSingleton::MatchStarted(profile, "button.prefightpopup.play", "user");
    ASSERT_EQ(rig.Sent(), 2u);
    EXPECT_EQ(rig.Field(1, "action"), "section.match.starts.world.2.node.5");
    EXPECT_EQ(rig.Field(1, "trigger"), "button.prefightpopup.play");
    EXPECT_EQ(rig.Field(1, "type"), "user");
}

}  // namespace
}  // namespace analytics
