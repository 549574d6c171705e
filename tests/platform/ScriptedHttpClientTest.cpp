/*
 * Checks an HTTP client whose answers are scripted rather than fetched. Send only queues a
 * request, and its completion runs inside a later Poll, once there is a reply to hand out. The
 * first test takes a table of outcomes through that path; the second fixes which reply goes to
 * which request and when a request sent from a completion is answered.
 */
#include "platform/testing/ScriptedHttpClient.h"

#include <gtest/gtest.h>

#include <optional>

namespace platform {
namespace {

TEST(ScriptedHttpClient, AnswersEachScriptedOutcomeFromPollOnly) {
    using Reply = ScriptedHttpClient::Reply;
    struct Row {
        const char* name;
        Reply reply;
        HttpError error;
        std::int64_t status;
        const char* errorPrefix;
    };
    const Row rows[] = {
        {"200", Reply::Ok("{}"), HttpError::None, 200, ""},
        {"201", Reply::Status(201, "made"), HttpError::None, 201, ""},
        {"401", Reply::Status(401), HttpError::HttpStatus, 401, "HTTP/1.1 401 Unauthorized"},
        {"500", Reply::Status(500), HttpError::HttpStatus, 500, "HTTP/1.1 500 Internal Server Error"},
        {"time-out", Reply::TimedOut(), HttpError::TimedOut, 0, "Request timeout"},
        {"dropped", Reply::Dropped(), HttpError::ConnectionLost, 0, "Connection lost"},
        {"refused", Reply::Refused(), HttpError::CannotConnect, 0, "Cannot connect to destination host"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedHttpClient client;
        std::optional<HttpResponse> answer;
        client.Send(HttpRequest::Get("https://h/a"), [&](HttpResponse response) { answer = std::move(response); });
        client.Poll();
        EXPECT_FALSE(answer) << "no reply scripted yet: still in flight";
        client.Script(row.reply);
        client.Poll();
        // Stops here when no answer came, since the lines below read the optional's value.
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->error, row.error);
        EXPECT_EQ(answer->status, row.status);
        // An empty prefix matches any text, so the 200 and 201 rows say nothing about errorText.
        EXPECT_TRUE(answer->errorText.starts_with(row.errorPrefix)) << answer->errorText;
        EXPECT_EQ(client.PendingCount(), 0u);
    }
}

TEST(ScriptedHttpClient, RepliesForAnAddressComeFirstAndRequestsSentFromCompletionsWait) {
    ScriptedHttpClient client;
    client.Script(ScriptedHttpClient::Reply::Ok("general"));
    client.Script(ScriptedHttpClient::Reply::Ok("general 2"));
    client.ScriptFor("https://h/b", ScriptedHttpClient::Reply::Status(500));
    std::vector<std::string> seen;
    client.Send(HttpRequest::Get("https://h/a"), [&](HttpResponse response) {
        seen.push_back("a " + response.body);
        // Sent while Poll is running completions, so it must wait for the next Poll although
        // "general 2" is still unused.
        client.Send(HttpRequest::Get("https://h/c"), [&](HttpResponse again) { seen.push_back("c " + again.body); });
    });
    client.Send(HttpRequest::Get("https://h/b"), [&](HttpResponse response) { seen.push_back("b " + response.errorText); });
    EXPECT_TRUE(seen.empty());
    client.Poll();
    // The 500 was scripted last but belongs to b's address, so a takes the first general reply and
    // the second stays for c.
    EXPECT_EQ(seen, (std::vector<std::string>{"a general", "b HTTP/1.1 500 Internal Server Error"}));
    client.Poll();
    EXPECT_EQ(seen.back(), "c general 2");
    ASSERT_EQ(client.Requests().size(), 3u);
    EXPECT_EQ(client.LastRequest().url, "https://h/c");
}

}  // namespace
}  // namespace platform
