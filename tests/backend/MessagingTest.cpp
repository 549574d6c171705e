/*
 * Sends a push token with and without a configuration and inspects the request that reaches the
 * scripted client. Without one the call returns false; with one it returns true before any reply
 * is scripted, so the result says nothing about the server's answer.
 */
#include "backend/Messaging.h"

#include <gtest/gtest.h>

#include "engine/testing/TestHarness.h"
#include "platform/testing/ScriptedHttpClient.h"

namespace backend {
namespace {

TEST(Messaging, SendTokenPostsTheRegistrationAsJson) {
    engine::TestHarness harness;
    platform::ScriptedHttpClient client;
    EXPECT_FALSE(Messaging::SendToken("a@b.test", "firebase", "T1"));

    Messaging::ConfigOf(harness.GetEngine()) = {"http://127.0.0.1:9/push", &client};
    // The quote in the token checks the JSON escaping: T"1 must appear in the body as T\"1.
    EXPECT_TRUE(Messaging::SendToken("a@b.test", "firebase", "T\"1"));
    ASSERT_EQ(client.Requests().size(), 1u);
    const platform::HttpRequest& request = client.LastRequest();
    EXPECT_EQ(request.method, platform::HttpMethod::Post);
    EXPECT_EQ(request.url, "http://127.0.0.1:9/push/update-token");
    EXPECT_EQ(request.body, R"({"id":"a@b.test","provider":"firebase","token":"T\"1"})");
    EXPECT_EQ(request.contentType.rfind("application/json", 0), 0u);
    // Nobody waits for the answer, and a failure is not observed.
    client.Script(platform::ScriptedHttpClient::Reply::Status(500));
    client.Poll();
}

}  // namespace
}  // namespace backend
