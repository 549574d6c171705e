/*
 * Sends one board tap through the whole tracking path, from touch to input component, analytics,
 * HTTP client and a local development backend that records the call. The backend's address is set
 * before the log-in, and the log-in comes before the tap, so the call can carry the account. The
 * input rig runs in the analytics rig's harness, so both share one engine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "InputRig.h"
#include "analytics/AnalyticsRig.h"
#include "data/ProfileData.h"
#include "devbackend/TestBackend.h"
#include "platform/BeastHttpClient.h"

namespace boardinput_test {
namespace {

// A tap on the board, logged in against the development backend: the touch
// reaches "/track-action" as a user interaction of the tapping account.
TEST(InputTrackingLoopback, ATapReachesTheTrackingRouteAsAUserInteraction) {
    devbackend::TestBackend backend;
    backend.SeedAccount("player-7", "token-7", data::ProfileData{});
    auto owned = std::make_unique<platform::BeastHttpClient>();
    // Ownership moves to the analytics rig on the next line, so this pointer is kept for polling
    // the client in the loop below.
    platform::BeastHttpClient* client = owned.get();
    analytics::testing::AnalyticsRig analytics(std::move(owned));
    const std::string base = backend.BaseUrl();
    ASSERT_TRUE(backend::Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base + R"(","aeon":")" +
                                                   base + R"(","pvp":"ws://127.0.0.1:1/pvp"})",
                                               true));
    analytics.LogIn("token-7", "player@mail.test");

    InputRig rig(&analytics.Harness());
    // InputRig's constructor installs its own recorder in SendAction, so this assignment must come
    // after it.
    shell::AnalyticsHooks::Of(analytics.Harness().GetEngine()).SendAction = &analytics::Analytics::SendAction;
    rig.Down(InputRig::CentreOf({3, 1}));
    rig.Up();

    std::vector<devbackend::ServiceEndpoints::Call> calls;
    // Runs until a call is recorded and no request is pending, so a second request still under way
    // would show in the count below. The guard bounds the wait.
    for (int guard = 0; guard < 10'000 && (calls.empty() || client->PendingCount() > 0); ++guard) {
        client->WaitForActivity(std::chrono::milliseconds(20));
        analytics.Harness().Step();
        calls = backend.ServiceRoutes().Calls();
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "/track-action");
    EXPECT_EQ(calls[0].userId, "player-7");
    ASSERT_GE(calls[0].fields.size(), 3u);
    EXPECT_EQ(calls[0].fields[0].first, "action");
    EXPECT_EQ(calls[0].fields[0].second.rfind("section.match.user.touch.", 0), 0u) << calls[0].fields[0].second;
    EXPECT_EQ(InputRig::GestureOf(calls[0].fields[0].second), "3.1.3.1");
    EXPECT_EQ(calls[0].fields[1], (std::pair<std::string, std::string>{"trigger", "user.interaction"}));
    EXPECT_EQ(calls[0].fields[2], (std::pair<std::string, std::string>{"type", "user"}));
}

}  // namespace
}  // namespace boardinput_test
