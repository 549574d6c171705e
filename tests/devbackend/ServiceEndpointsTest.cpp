/*
 * Tests the backend's service routes over real loopback HTTP: the mail list, the live-ops
 * definitions, and the tracking and push-token calls. The whole suite shares one backend with one
 * seeded account, player-7, whose token is token-7. Accepted calls are recorded by the backend,
 * and a test reads them back through ServiceRoutes().Calls(), so the record is cleared before each
 * test.
 */
#include "devbackend/ServiceEndpoints.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/ProfileData.h"
#include "devbackend/DevBackend.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"

namespace devbackend {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

class ServiceEndpointsTest : public devbackend::DevBackendSuite {
protected:
    static void SetUpTestSuite() {
        // This function hides the base class's one, so it must call it: that call creates
        // s_backend, which the next line uses.
        DevBackendSuite::SetUpTestSuite();
        s_backend->SeedAccount("player-7", "token-7", data::ProfileData{});
    }
    // The record lives as long as the shared backend; without this, calls from an earlier test
    // would add to the count.
    void SetUp() override { s_backend->ServiceRoutes().ClearCalls(); }

    HttpResponse Get(const std::string& path, platform::HttpHeaders headers = {}) {
        return Exchange(m_client, HttpRequest::Get(s_backend->BaseUrl() + path, std::move(headers)));
    }
    // The token goes out as given, so a test can pass a wrong one to get a refusal.
    HttpResponse PostForm(const std::string& path, const platform::HttpFormFields& fields, const std::string& token) {
        return Exchange(m_client, HttpRequest::PostForm(s_backend->BaseUrl() + path, fields,
                                                        {{"X-Access-Token", token}}));
    }

    platform::BeastHttpClient m_client;
};

TEST_F(ServiceEndpointsTest, TheMailListNeedsATokenAndTheLiveOpsDoNot) {
    EXPECT_EQ(Get("/community").status, 401);
    EXPECT_EQ(Get("/community", {{"X-Access-Token", "stale"}}).status, 401);
    const HttpResponse mails = Get("/community", {{"X-Access-Token", "token-7"}});
    ASSERT_FALSE(mails.Failed()) << mails.errorText;
    // The fixture is served unchanged, byte for byte.
    EXPECT_EQ(mails.body, FixtureText("devbackend/community.json"));

    const HttpResponse liveOps = Get("/live-ops/definitions");
    ASSERT_FALSE(liveOps.Failed()) << liveOps.errorText;
    EXPECT_EQ(liveOps.body, FixtureText("devbackend/liveops.json"));
}

TEST_F(ServiceEndpointsTest, TrackingAndPushTokensAreRecordedInTheOrderReceived) {
    // The appsflyerid without a value is still sent as a field, and is recorded below with an
    // empty text.
    ASSERT_FALSE(PostForm("/track-action",
                          {{"action", "app.foreground"}, {"trigger", "app"}, {"type", "auto"}, {"envelope", "{}"},
                           {"appsflyerid", std::nullopt}},
                          "token-7")
                     .Failed());
    // Refused for its token, so it must not appear among the recorded calls.
    EXPECT_EQ(PostForm("/track-action", {{"action", "refused"}}, "stale").status, 401);
    ASSERT_FALSE(PostForm("/track-notification",
                          {{"uid", "7"}, {"trigger", "EggReady"}, {"type", "set"}, {"ts", "1709290800"},
                           {"envelope", "{}"}, {"appsflyerid", "af-1"}},
                          "token-7")
                     .Failed());
    // This route is called without an access token header.
    const HttpResponse push = Exchange(
        m_client, HttpRequest::PostJson(s_backend->BaseUrl() + "/update-token",
                                        R"({"id":"player-7","provider":"firebase","token":"push-1"})"));
    ASSERT_FALSE(push.Failed()) << push.errorText;
    // Lacks the provider and the token, so it is refused and not recorded either.
    EXPECT_EQ(Exchange(m_client, HttpRequest::PostJson(s_backend->BaseUrl() + "/update-token", R"({"id":"x"})"))
                  .status,
              400);

    const std::vector<ServiceEndpoints::Call> calls = s_backend->ServiceRoutes().Calls();
    // Five requests were sent; the two refused ones left no trace.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].path, "/track-action");
    EXPECT_EQ(calls[0].userId, "player-7");
    EXPECT_EQ(calls[0].fields, (Fields{{"action", "app.foreground"}, {"trigger", "app"}, {"type", "auto"},
                                       {"envelope", "{}"}, {"appsflyerid", ""}}));
    EXPECT_EQ(calls[1].path, "/track-notification");
    EXPECT_EQ(calls[1].fields.front(), (std::pair<std::string, std::string>{"uid", "7"}));
    EXPECT_EQ(calls[2].path, "/update-token");
    // With no access token there is no user to name, although the body's id is player-7.
    EXPECT_EQ(calls[2].userId, "");
    EXPECT_EQ(calls[2].fields, (Fields{{"id", "player-7"}, {"provider", "firebase"}, {"token", "push-1"}}));
}

}  // namespace
}  // namespace devbackend
