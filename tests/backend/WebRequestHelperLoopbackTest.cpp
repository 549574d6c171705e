/*
 * Runs the request helper over real sockets against a development backend shared by the suite.
 * Requests go out through the static helper calls, the pump drives frames and client until the rig
 * has recorded enough, and the tests then compare completions, resets, the active scene and the
 * server's own request log. The log is cleared for each test, because the backend and its routes
 * outlive the single fixture. Together the cases fix the order of completion, token renewal and
 * restart for each error behaviour.
 */
#include "backend/WebRequestHelper.h"

#include <gtest/gtest.h>

#include "WebRequestHelperTestSupport.h"
#include "devbackend/DevBackend.h"
#include "devbackend/TestBackend.h"
#include "platform/RefusingLoopbackPort.h"

namespace backend {
namespace {

using devbackend::ServerRequest;
using devbackend::ServerResponse;
using helpertest::Completed;
using helpertest::HelperRig;
using helpertest::PumpUntil;
using Behaviour = WebRequestHelper::WebRequestErrorBehaviour;

// The renewal stores this same constant, so a resend passes the guarded route only if it reads the
// token again after the renewal.
constexpr const char* k_freshToken = "fresh-token";

// The helper on the real HTTP client against the development backend, over
// loopback sockets.
class WebRequestHelperLoopbackTest : public devbackend::DevBackendSuite {
protected:
    // The base set-up comes first because the routes are added to the s_backend it shares with the
    // suite.
    static void SetUpTestSuite() {
        DevBackendSuite::SetUpTestSuite();
        auto& routes = s_backend->Routes();
        // Replies with the token and then the form fields, each closed by a semicolon, so one
        // string shows all that arrived. A missing token header becomes "-", which keeps it apart
        // from an empty one.
        routes.Add("POST", "/test/echo-form", [](const ServerRequest& request) {
            const std::string* token = request.Header("X-Access-Token");
            std::string text = "token=" + (token != nullptr ? *token : std::string("-")) + ";";
            for (const auto& [name, value] : request.form) {
                text += name + "=" + value + ";";
            }
            return ServerResponse::Text(text);
        });
        routes.Add("POST", "/test/fail", [](const ServerRequest&) { return ServerResponse::Error(500, "boom"); });
        // Accepts only the token a renewal hands out.
        routes.Add("POST", "/test/guarded", [](const ServerRequest& request) {
            const std::string* token = request.Header("X-Access-Token");
            if (token == nullptr || *token != k_freshToken) {
                return ServerResponse::Error(401, "token expired");
            }
            return ServerResponse::Json(R"({"result":"OK"})");
        });
    }

    WebRequestHelperLoopbackTest() : m_rig(MakeClient()) {
        s_backend->ClearRequestLog();
        // Login, props and aeon share the loopback address, so the route path alone tells their
        // requests apart. No test here opens the pvp address.
        const std::string base = s_backend->BaseUrl();
        EXPECT_TRUE(Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base + R"(","aeon":")" + base +
                                              R"(","pvp":"ws://127.0.0.1:1/pvp"})",
                                          true));
    }

    // The rig takes ownership of the client; m_client stays behind as a plain pointer for pumping
    // and is valid only as long as the rig keeps the client.
    std::unique_ptr<platform::HttpClient> MakeClient() {
        auto client = std::make_unique<platform::BeastHttpClient>();
        m_client = client.get();
        return client;
    }

    // Stops at count or more completions, so a test that needs an exact number has to compare the
    // size afterwards.
    bool PumpUntilCompleted(std::size_t count) {
        return PumpUntil(m_rig, *m_client, [&] { return m_rig.completions.size() >= count; });
    }
    // The renewal hook of the login: it stores the new token before it answers.
    void ScriptRenewal(bool renewed) {
        m_rig.Helper().SetTokenRenewal([this, renewed](WebRequestHelper::RenewalCompletion done) {
            ++m_renewals;
            if (renewed) {
                m_token = k_freshToken;
            }
            // The answer is posted instead of given inside the hook, so it arrives from the frame
            // loop. The first argument of done is an error flag, hence the negation: renewed =
            // true gives done(false, "").
            m_rig.Harness()->Post([done = std::move(done), renewed] { done(!renewed, ""); });
        });
    }
    // Takes the tokens from the server's log, in order of arrival, so it shows what each attempt
    // really sent and not what the fixture holds now.
    std::vector<std::string> GuardedTokensSeen() const {
        std::vector<std::string> tokens;
        for (const ServerRequest& request : s_backend->RequestLog()) {
            if (request.path == "/test/guarded") {
                const std::string* token = request.Header("X-Access-Token");
                tokens.push_back(token != nullptr ? *token : "-");
            }
        }
        return tokens;
    }

    // Must stay declared before m_rig: MakeClient sets it while m_rig is being initialised, and a
    // later declaration would put it back to null afterwards.
    platform::BeastHttpClient* m_client = nullptr;
    HelperRig m_rig;
    std::string m_token = "stale-token";
    int m_renewals = 0;
};

TEST_F(WebRequestHelperLoopbackTest, GetAndFormPostRoundTrips) {
    WebRequestHelper::GET_PROPS("/en.json", m_rig.Record(), Behaviour::RESTART_APP);
    WebRequestHelper::POST(*Constants::LoginURL(), "/test/echo-form", {{"X-Access-Token", "t1"}},
                           {{"queue", "[{\"a\":1}]"}, {"empty", std::nullopt}}, m_rig.Record(), Behaviour::RESTART_APP);
    ASSERT_TRUE(PumpUntilCompleted(2));
    ASSERT_EQ(m_rig.completions.size(), 2u);
    for (const Completed& completed : m_rig.completions) {
        EXPECT_FALSE(completed.error) << completed.text;
        EXPECT_EQ(completed.status, 200);
    }
    // The two requests are in flight together and either may finish first. The props answer begins
    // with "{" and the echo with "token=", so if slot 0 starts with "{", the echo is in slot 1.
    const bool textsFirst = m_rig.completions[0].text.starts_with("{");
    // A field without a value is still sent, as "empty=", and is not dropped from the form.
    EXPECT_EQ(m_rig.completions[textsFirst ? 1 : 0].text, "token=t1;queue=[{\"a\":1}];empty=;");
    EXPECT_EQ(m_rig.events, std::vector<std::string>(2, "completion"));
}

TEST_F(WebRequestHelperLoopbackTest, EachBehaviourOnA500) {
    const auto postFail = [](WebRequestHelper::Completion completion, Behaviour behaviour) {
        WebRequestHelper::POST(*Constants::LoginURL(), "/test/fail", {{"queue", "[]"}}, std::move(completion),
                               behaviour);
    };
    struct Row {
        const char* name;
        Behaviour behaviour;
        bool resend;
        std::vector<std::string> events;
    };
    // The continue row has to come first: it expects the initial "Untitled" scene, while each
    // later row ends with "Splash" loaded.
    const Row rows[] = {
        {"continue", Behaviour::CONTINUE, false, {"completion"}},
        {"restart", Behaviour::RESTART_APP, false, {"completion", "reset"}},
        {"new token", Behaviour::GET_NEW_TOKEN, false, {"completion", "reset"}},
        // As the command queue does: the failed POST goes out once more (RESTART_APP)
        // from its completion, before the reset, and fails too.
        {"new token and the one resend", Behaviour::GET_NEW_TOKEN, true, {"completion", "reset", "completion", "reset"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_rig.events.clear();
        m_rig.completions.clear();
        s_backend->ClearRequestLog();
        WebRequestHelper::Completion completion = m_rig.Record();
        if (row.resend) {
            // Records the failure before sending again, and the second POST gets a plain recorder,
            // so the chain ends after one resend. Its completion can only come from a later
            // answer, which puts the first reset between the two completions.
            completion = [&, first = std::move(completion)](bool error, std::string text, std::int64_t status) {
                first(error, text, status);
                postFail(m_rig.Record(), Behaviour::RESTART_APP);
            };
        }
        postFail(std::move(completion), row.behaviour);
        // Waits for events, not completions, because the reset follows the completion. The two
        // extra frames then give a surplus event the chance to show up before the exact
        // comparison.
        ASSERT_TRUE(PumpUntil(m_rig, *m_client, [&] { return m_rig.events.size() >= row.events.size(); }));
        m_rig.Harness().RunFrames(2);
        EXPECT_EQ(m_rig.events, row.events);
        EXPECT_EQ(m_rig.completions, std::vector<Completed>(row.resend ? 2 : 1,
                                                           {true, "HTTP/1.1 500 Internal Server Error", 500}));
        // Counting on the server shows that the helper does not repeat a failed request: the
        // second one exists only where the completion sent it.
        EXPECT_EQ(s_backend->RequestLog().size(), row.resend ? 2u : 1u);
        if (row.behaviour == Behaviour::CONTINUE) {
            EXPECT_EQ(m_rig.ActiveScene(), "Untitled");
        } else {
            EXPECT_TRUE(m_rig.ReachesScene("Error"));
            // Leaves "Error" again, so that the next row cannot pass merely because the scene is
            // still active from this one.
            m_rig.Harness()->Scenes().LoadSceneAsync("Splash");
            EXPECT_TRUE(m_rig.ReachesScene("Splash"));
        }
    }
    EXPECT_EQ(m_renewals, 0);
}

// The caller (as the command queue does) sends once more after the renewal, with
// the token the renewal stored.
TEST_F(WebRequestHelperLoopbackTest, UnauthorizedRenewsThenTheCallerResendsOnce) {
    ScriptRenewal(true);
    // Reads m_token at each call, not when the lambda is made. The first POST carries
    // "stale-token"; the hook then overwrites the member, so the second carries "fresh-token".
    const auto send = [this](WebRequestHelper::Completion completion, Behaviour behaviour) {
        WebRequestHelper::POST(*Constants::LoginURL(), "/test/guarded", {{"X-Access-Token", m_token}},
                               {{"queue", "[]"}}, std::move(completion), behaviour);
    };
    // The resend uses RESTART_APP, so another 401 would end in a restart instead of asking for a
    // renewal again.
    send(
        [&](bool error, std::string text, std::int64_t status) {
            m_rig.completions.push_back({error, text, status});
            if (error) {
                send(m_rig.Record(), Behaviour::RESTART_APP);
            }
        },
        Behaviour::GET_NEW_TOKEN);
    ASSERT_TRUE(PumpUntilCompleted(2));
    EXPECT_EQ(m_rig.completions, (std::vector<Completed>{{true, "HTTP/1.1 401 Unauthorized", 401},
                                                         {false, R"({"result":"OK"})", 200}}));
    EXPECT_EQ(m_renewals, 1);
    EXPECT_EQ(GuardedTokensSeen(), (std::vector<std::string>{"stale-token", k_freshToken}));
    // Two completions ran but just one event is expected, as the first lambda fills completions
    // directly and only the recorder notes an event.
    EXPECT_EQ(m_rig.events, std::vector<std::string>{"completion"}) << "no reset";
    m_rig.Harness().RunFrames(3);
    EXPECT_EQ(m_rig.ActiveScene(), "Untitled");
}

TEST_F(WebRequestHelperLoopbackTest, UnauthorizedWhoseRenewalFailsRestartsWithoutTheCompletion) {
    ScriptRenewal(false);
    WebRequestHelper::POST(*Constants::LoginURL(), "/test/guarded", {{"X-Access-Token", m_token}}, {{"queue", "[]"}},
                           m_rig.Record(), Behaviour::GET_NEW_TOKEN);
    // Waits for the scene because the completion is never called here; waiting for a completion
    // could not succeed.
    ASSERT_TRUE(PumpUntil(m_rig, *m_client, [&] { return m_rig.ActiveScene() == "Error"; }));
    EXPECT_EQ(m_renewals, 1);
    EXPECT_TRUE(m_rig.completions.empty());
    EXPECT_EQ(m_rig.events, std::vector<std::string>{"reset"});
    EXPECT_EQ(GuardedTokensSeen(), std::vector<std::string>{"stale-token"});
}

TEST_F(WebRequestHelperLoopbackTest, ConnectionRefused) {
    const platform::RefusingLoopbackPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    const std::string gateway = refusing.BaseUrl();

    // The configured services all point at the running backend, so the refusing port can be
    // reached only through the call that takes a whole address.
    WebRequestHelper::GET_COMPLETE_URL(gateway + "/version/1.0.0", {}, m_rig.Record(), Behaviour::RESTART_APP);
    const bool completed = PumpUntilCompleted(1);
    ASSERT_TRUE(completed);
    ASSERT_EQ(m_rig.completions.size(), 1u);
    EXPECT_TRUE(m_rig.completions[0].error);
    // No HTTP response exists, so the status is 0 and the text comes from the transport. Only its
    // beginning is compared, as the rest may vary.
    EXPECT_EQ(m_rig.completions[0].status, 0);
    EXPECT_TRUE(m_rig.completions[0].text.starts_with("Cannot connect to destination host")) << m_rig.completions[0].text;
    EXPECT_EQ(m_rig.events, (std::vector<std::string>{"completion", "reset"}));
    EXPECT_TRUE(m_rig.ReachesScene("Error"));
}

}  // namespace
}  // namespace backend
