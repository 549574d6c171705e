/*
 * Checks two conversions that need no network: form fields into an encoded body, and a status with
 * its status line into a response that has succeeded or failed.
 */
#include "platform/HttpRequest.h"

#include <gtest/gtest.h>

#include "platform/HttpResponse.h"

namespace platform {
namespace {

TEST(HttpRequest, EncodesFormFieldsInOrder) {
    struct Row {
        HttpFormFields fields;
        const char* body;
    };
    // A space becomes "+", so a real plus has to become %2B. The letter é is encoded as its two
    // UTF-8 bytes, %C3%A9. Absent and empty values look the same, and fields keep their order
    // without sorting.
    const Row rows[] = {
        {{}, ""},
        {{{"b", "2"}, {"a", "1"}}, "b=2&a=1"},
        {{{"absent", std::nullopt}, {"empty", ""}}, "absent=&empty="},
        {{{"queue", R"([{"arguments":"\"\""}])"}}, "queue=%5B%7B%22arguments%22%3A%22%5C%22%5C%22%22%7D%5D"},
        {{{"a b", "x+y z"}, {"keep", "-._*~"}}, "a+b=x%2By+z&keep=-._*%7E"},
        {{{"mail", "é@x.io&k=v"}}, "mail=%C3%A9%40x.io%26k%3Dv"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        EXPECT_EQ(HttpRequest::EncodeForm(row.fields), row.body);
    }
    const HttpRequest post = HttpRequest::PostForm("http://h/x", {{"a", "1"}}, {{"X-Access-Token", "t"}});
    EXPECT_EQ(post.method, HttpMethod::Post);
    EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
    // Header names are found whatever their case: this one was set as X-Access-Token.
    ASSERT_NE(post.FindHeader("x-access-token"), nullptr);
    EXPECT_EQ(*post.FindHeader("x-access-token"), "t");
}

TEST(HttpResponse, AnswersBelow400SucceedOthersCarryTheStatusLine) {
    struct Row {
        std::int64_t status;
        const char* statusLine;
        bool failed;
        const char* errorText;
    };
    // Failure begins at 400, so 304 succeeds. With an empty status line the text is built from the
    // code: 401 gets its reason, while 599 has none and ends after the number.
    const Row rows[] = {
        {200, "HTTP/1.1 200 OK\r\n", false, ""},
        {201, "", false, ""},
        {304, "", false, ""},
        {401, "", true, "HTTP/1.1 401 Unauthorized"},
        {500, "HTTP/1.1 500 Internal Server Error\r\n", true, "HTTP/1.1 500 Internal Server Error"},
        {503, "HTTP/1.1 503 Busy\x1b[2J\r\n", true, "HTTP/1.1 503 Busy[2J"},  // no control characters reach a log
        {599, "", true, "HTTP/1.1 599"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        const HttpResponse response = HttpResponse::FromAnswer(row.status, row.statusLine, "body");
        EXPECT_EQ(response.Failed(), row.failed);
        EXPECT_EQ(response.errorText, row.errorText);
        EXPECT_EQ(response.status, row.status);
    }
}

}  // namespace
}  // namespace platform
