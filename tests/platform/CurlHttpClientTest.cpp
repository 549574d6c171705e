/*
 * Puts CurlHttpClient through exchanges with a development backend on loopback and checks bodies,
 * statuses, error kinds and the timing of completions. The expectations, down to the error texts,
 * are those of the tests with the same names in BeastHttpClientTest.cpp, so a change in what
 * callers may rely on touches both. The fixture adds its routes to the shared s_backend once; the
 * tests then use Exchange for a single round trip, or Send followed by rounds of WaitForActivity
 * and Poll where the moment of completion matters.
 */
#include "platform/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "devbackend/DevBackend.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "platform/RefusingLoopbackPort.h"
#include "platform/Settings.h"

namespace platform {
namespace {

using devbackend::Exchange;
using devbackend::ServerRequest;
using devbackend::ServerResponse;

// The HTTP client against the development backend over real loopback sockets.
class CurlHttpClientTest : public devbackend::DevBackendSuite {
protected:
    // The base call creates what s_backend points to, so no route can be added before it.
    static void SetUpTestSuite() {
        DevBackendSuite::SetUpTestSuite();
        auto& routes = s_backend->Routes();
        routes.Add("GET", "/echo-headers", [](const ServerRequest& request) {
            std::string text;
            for (const auto& [name, value] : request.headers) {
                // Leaves out headers the client sends of its own accord, so the tests compare just
                // the ones they set.
                if (name.starts_with("X-")) {
                    text += name + "=" + value + ";";
                }
            }
            return ServerResponse::Text(text);
        });
        routes.Add("POST", "/echo-form", [](const ServerRequest& request) {
            // A request without a Content-Type gives a bare "|" in front, which shows up as a
            // plain text difference in the form test.
            std::string text = request.Header("Content-Type") ? *request.Header("Content-Type") + "|" : "|";
            for (const auto& [name, value] : request.form) {
                text += name + "=" + value + ";";
            }
            return ServerResponse::Text(text);
        });
        routes.Add("POST", "/echo-body", [](const ServerRequest& request) {
            return ServerResponse::Text(*request.Header("Content-Type") + "|" + request.body);
        });
        routes.Add("GET", "/image", [](const ServerRequest&) {
            // The count of 16 carries the string past its embedded NULs.
            return ServerResponse::Bytes(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png");
        });
        routes.Add("GET", "/fail", [](const ServerRequest&) { return ServerResponse::Error(500, "boom"); });
        routes.Add("GET", "/redirect", [](const ServerRequest&) {
            ServerResponse response = ServerResponse::Text("moved", 302);
            // A name under .invalid cannot resolve, so following the redirect would show as a
            // failure.
            response.headers.emplace_back("Location", "http://example.invalid/");
            return response;
        });
        routes.Add("GET", "/big", [](const ServerRequest&) { return ServerResponse::Text(std::string(4096, 'x')); });
        // Leaves the request unanswered, for the tests that need one still in flight.
        routes.Add("GET", "/hold", [](const ServerRequest&) { return ServerResponse::Silence(); });
    }

    static std::string Url(const std::string& path) { return s_backend->BaseUrl() + path; }

    // New for each test, with default options; the time-out test builds its own client because it
    // needs other ones.
    CurlHttpClient m_client;
};

// The echo lists the headers as they arrived, so the expected text checks order and values
// together, including the empty one. libcurl by itself drops a header written as "Name:" with
// nothing after it, so an empty value needs its own form there.
TEST_F(CurlHttpClientTest, GetSendsHeadersInOrderAndReturnsTheBody) {
    const HttpResponse response =
        Exchange(m_client, HttpRequest::Get(Url("/echo-headers"), {{"X-Access-Token", "abc"}, {"X-Empty", ""}, {"X-B", "2"}}));
    ASSERT_FALSE(response.Failed()) << response.errorText;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "X-Access-Token=abc;X-Empty=;X-B=2;");
    EXPECT_EQ(response.errorText, "");
}

// "none" has no value and must still be sent, arriving as "none=;". The JSON text in "queue" has
// to come back unchanged from encoding and decoding.
TEST_F(CurlHttpClientTest, PostsFormsJsonAndDownloadsBytes) {
    HttpResponse form = Exchange(
        m_client, HttpRequest::PostForm(Url("/echo-form"), {{"queue", R"([{"a":"b c"}])"}, {"none", std::nullopt}, {"z", "1"}}));
    ASSERT_FALSE(form.Failed()) << form.errorText;
    EXPECT_EQ(form.body, R"(application/x-www-form-urlencoded|queue=[{"a":"b c"}];none=;z=1;)");

    HttpResponse json = Exchange(m_client, HttpRequest::PostJson(Url("/echo-body"), R"({"id":"7"})"));
    ASSERT_FALSE(json.Failed()) << json.errorText;
    EXPECT_EQ(json.body, R"(application/json|{"id":"7"})");

    HttpResponse image = Exchange(m_client, HttpRequest::Get(Url("/image")));
    ASSERT_FALSE(image.Failed()) << image.errorText;
    // Compared with a counted string, so a body cut at its first NUL would not match.
    EXPECT_EQ(image.body, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
}

TEST_F(CurlHttpClientTest, ReportsErrorStatusesAndTransportFailures) {
    // A 500 is reported as an error and still hands over the status and body the server sent.
    const HttpResponse failed = Exchange(m_client, HttpRequest::Get(Url("/fail")));
    EXPECT_EQ(failed.error, HttpError::HttpStatus);
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.errorText, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(failed.body, "boom");

    // A 3xx is an answer, handed back as it is; the redirect is not followed.
    const HttpResponse redirect = Exchange(m_client, HttpRequest::Get(Url("/redirect")));
    EXPECT_FALSE(redirect.Failed());
    EXPECT_EQ(redirect.status, 302);

    HttpRequest big = HttpRequest::Get(Url("/big"));
    // Far below the 4096 bytes of the route, so the transfer must fail, and no part of the body
    // may reach the caller.
    big.maxResponseBytes = 1000;
    const HttpResponse tooBig = Exchange(m_client, big);
    EXPECT_EQ(tooBig.error, HttpError::ResponseTooLarge);
    EXPECT_EQ(tooBig.body, "");

    struct Row {
        const char* url;
        HttpError error;
    };
    // libcurl can be built with support for ftp and file addresses, so these rows pin down that
    // the client refuses them itself as invalid requests.
    const Row refused[] = {
        {"ftp://127.0.0.1/x", HttpError::InvalidRequest},
        {"file:///etc/passwd", HttpError::InvalidRequest},
        {"not an address", HttpError::InvalidRequest},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.url);
        const HttpResponse response = Exchange(m_client, HttpRequest::Get(row.url));
        EXPECT_EQ(response.error, row.error) << response.errorText;
        EXPECT_EQ(response.status, 0);
    }
    // The line break in the value would begin a new header line on the wire; the request has to be
    // refused before that.
    const HttpResponse injected =
        Exchange(m_client, HttpRequest::Get(Url("/echo-headers"), {{"X-A", "1\r\nX-Injected: 1"}}));
    EXPECT_EQ(injected.error, HttpError::InvalidRequest);
}

TEST_F(CurlHttpClientTest, ConnectionRefused) {
    const platform::RefusingLoopbackPort refusing;
    // Guards the rest of the test, which means nothing without a real port number.
    ASSERT_NE(refusing.Port(), 0);
    const std::string url = refusing.BaseUrl() + "/version/1";

    const HttpResponse response = Exchange(m_client, HttpRequest::Get(url));
    EXPECT_EQ(response.error, HttpError::CannotConnect);
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(response.errorText.starts_with("Cannot connect to destination host")) << response.errorText;
}

// The one test that waits on real time: the total time-out of the settings.
TEST_F(CurlHttpClientTest, TimesOutAfterTheTotalTimeOutOfTheSettings) {
    Settings settings;
    // Has to travel through FromSettings into the client; the loop below waits 2 s in all at most,
    // so a default of 30 s could not end within it.
    settings.httpTotalTimeout = std::chrono::milliseconds(200);
    CurlHttpClient client(HttpClientOptions::FromSettings(settings));
    std::optional<HttpResponse> response;
    client.Send(HttpRequest::Get(Url("/hold")), [&](HttpResponse answer) { response = std::move(answer); });
    // Each round waits at most 50 ms, so finishing within 40 rounds means well
    // under the 30 s default: the setting was applied.
    int rounds = 0;
    for (; !response && rounds < 40; ++rounds) {
        client.WaitForActivity(std::chrono::milliseconds(50));
        client.Poll();
    }
    // Stops the test before the empty optional would be dereferenced.
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->error, HttpError::TimedOut);
    EXPECT_EQ(response->status, 0);
    EXPECT_TRUE(response->errorText.starts_with("Request timeout")) << response->errorText;
}

// Checks three rules at once: Send runs no completion, a refused request still counts as pending
// until Poll, and a completion may call Send. Of the expected order, "second 200" must come last,
// because its request is sent only when the 404 is delivered.
TEST_F(CurlHttpClientTest, CompletionsRunOnlyFromPollAndMaySendAgain) {
    std::vector<std::string> order;
    m_client.Send(HttpRequest::Get(Url("/nowhere")), [&](HttpResponse first) {
        order.push_back("first " + std::to_string(first.status));
        // The lambdas capture by reference, so order has to outlive the polling that runs them.
        m_client.Send(HttpRequest::Get(Url("/version/1")),
                      [&](HttpResponse second) { order.push_back("second " + std::to_string(second.status)); });
    });
    // Refused requests too complete later, never inside Send.
    m_client.Send(HttpRequest::Get("ftp://x"), [&](HttpResponse) { order.push_back("refused"); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(m_client.PendingCount(), 2u);
    // Ends after three completions; the guard bounds the loop if one goes missing.
    for (int guard = 0; order.size() < 3 && guard < 100'000; ++guard) {
        m_client.WaitForActivity(std::chrono::milliseconds(50));
        m_client.Poll();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"refused", "first 404", "second 200"}));
    EXPECT_EQ(m_client.PendingCount(), 0u);
}

// The request is unanswered when the inner block ends, so the destructor has to drop it without
// calling back.
TEST_F(CurlHttpClientTest, DestroyingTheClientDropsCompletionsInFlight) {
    bool completed = false;
    {
        CurlHttpClient client;
        client.Send(HttpRequest::Get(Url("/hold")), [&](HttpResponse) { completed = true; });
        client.Poll();
    }
    EXPECT_FALSE(completed);
}

}  // namespace
}  // namespace platform
