/*
 * Drives the request helper frame by frame on a scripted transport, where a test sends, queues a
 * reply and then steps the harness to have it delivered. The recorder notes completions and resets
 * in one event list, which lets the tests check their order as well as their number. They cover
 * the error behaviours, token renewal, addresses and encoding, image downloads, throwing
 * completions and the helper's lifetime. The backend addresses have to be set before a request is
 * sent, since paths are resolved against them.
 */
#include "backend/WebRequestHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "WebRequestHelperTestSupport.h"
#include "engine/Texture.h"
#include "logging/Logger.h"
#include "platform/testing/ScriptedHttpClient.h"

namespace backend {
namespace {

using helpertest::Completed;
using helpertest::HelperRig;
using platform::ScriptedHttpClient;
using Behaviour = WebRequestHelper::WebRequestErrorBehaviour;
using Reply = ScriptedHttpClient::Reply;

// Each service has its own host, so a sent URL reveals which base was used: GET must give
// login.test and GET_PROPS props.test.
constexpr const char* k_gatewayAnswer =
    R"({"login":"https://login.test","props":"https://props.test","aeon":"https://mm.test",)"
    R"("pvp":"wss://pvp.test","friends":"https://friends.test"})";

// Ownership goes to the caller and the raw pointer to the reference parameter, so the test can
// still script the client once the helper owns it.
std::unique_ptr<platform::HttpClient> MakeScripted(ScriptedHttpClient*& client) {
    auto made = std::make_unique<ScriptedHttpClient>();
    client = made.get();
    return made;
}

// The helper on a scripted transport: every answer arrives from a frame's poll.
class WebRequestHelperTest : public testing::Test {
protected:
    WebRequestHelperTest() : m_rig(MakeScripted(m_client)) { EXPECT_TRUE(Constants::SetBackend(k_gatewayAnswer)); }

    // Scripts the renewal hook: it answers `renewed` on the next frame.
    void ScriptRenewal(bool renewed) {
        m_rig.Helper().SetTokenRenewal([this, renewed](WebRequestHelper::RenewalCompletion done) {
            ++m_renewals;
            m_rig.Harness()->Post([done = std::move(done), renewed] { done(!renewed, renewed ? "" : "refused"); });
        });
    }

    // Declared before m_rig on purpose: building the rig assigns this pointer, and initialising it
    // afterwards would reset it to null.
    ScriptedHttpClient* m_client = nullptr;
    HelperRig m_rig;
    int m_renewals = 0;
};

TEST(WebRequestHelperBehaviour, EachFailureBehaviourReportsFirstThenRestartsUnlessContinue) {
    struct Row {
        const char* name;
        Reply reply;
        Behaviour behaviour;
        // A failed reply's body is replaced by the status line. Where no response came at all, the
        // text is the transport's message and the status is 0.
        Completed expected;
        bool restarts;
    };
    const Row rows[] = {
        {"500 restart", Reply::Status(500, "body never passed on"), Behaviour::RESTART_APP,
         {true, "HTTP/1.1 500 Internal Server Error", 500}, true},
        {"500 continue", Reply::Status(500), Behaviour::CONTINUE, {true, "HTTP/1.1 500 Internal Server Error", 500}, false},
        {"500 new token", Reply::Status(500), Behaviour::GET_NEW_TOKEN, {true, "HTTP/1.1 500 Internal Server Error", 500}, true},
        {"401 restart", Reply::Status(401), Behaviour::RESTART_APP, {true, "HTTP/1.1 401 Unauthorized", 401}, true},
        {"401 continue", Reply::Status(401), Behaviour::CONTINUE, {true, "HTTP/1.1 401 Unauthorized", 401}, false},
        {"time-out new token", Reply::TimedOut(), Behaviour::GET_NEW_TOKEN, {true, "Request timeout (scripted)", 0}, true},
        {"refused continue", Reply::Refused(), Behaviour::CONTINUE,
         {true, "Cannot connect to destination host (scripted: connection refused)", 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedHttpClient* client = nullptr;
        // A new rig for each row, instead of a shared fixture, starts every row in the "Untitled"
        // scene with empty records and its own renewal hook.
        HelperRig rig(MakeScripted(client));
        ASSERT_TRUE(Constants::SetBackend(k_gatewayAnswer));
        logging::ScopedLogCapture log;
        // Only a 401 under GET_NEW_TOKEN may ask for a renewal, and no row combines the two, so
        // any call of this hook is a failure.
        rig.Helper().SetTokenRenewal([](WebRequestHelper::RenewalCompletion) { FAIL() << "no renewal expected"; });

        WebRequestHelper::GET("/community", {{"X-Access-Token", "t"}}, rig.Record(), row.behaviour);
        EXPECT_TRUE(rig.completions.empty()) << "completions run from the frame loop only";
        client->Script(row.reply);
        // One step is enough: the frame's poll delivers the scripted reply and the completion runs
        // within it.
        rig.Harness().Step();

        ASSERT_EQ(rig.completions, std::vector<Completed>{row.expected});
        EXPECT_TRUE(log.Contains(row.expected.text + " | GET https://login.test/community"));
        if (row.restarts) {
            EXPECT_EQ(rig.events, (std::vector<std::string>{"completion", "reset"}));
            EXPECT_TRUE(rig.ReachesScene("Error"));
        } else {
            EXPECT_EQ(rig.events, std::vector<std::string>{"completion"});
            // A wrong restart would show only after some frames, so a few are run before the scene
            // is checked.
            rig.Harness().RunFrames(3);
            EXPECT_EQ(rig.ActiveScene(), "Untitled");
        }
    }
}

TEST_F(WebRequestHelperTest, SuccessIsAnyStatusBelow400WithTheBody) {
    // 302 is the telling case: it lies below 400, so it arrives as a success with its own status
    // and body.
    for (const std::int64_t status : {200, 201, 302}) {
        SCOPED_TRACE(status);
        m_rig.completions.clear();
        WebRequestHelper::GET_PROPS("/props-client", m_rig.Record(), Behaviour::RESTART_APP);
        m_client->Script(Reply::Status(status, "{\"tables\":1}"));
        m_rig.Harness().Step();
        EXPECT_EQ(m_rig.completions, (std::vector<Completed>{{false, "{\"tables\":1}", status}}));
    }
    // The completions are cleared in the loop but the events are not, so the three requests add up
    // to three entries, with no reset among them.
    EXPECT_EQ(m_rig.events, std::vector<std::string>(3, "completion"));
}

TEST_F(WebRequestHelperTest, UnauthorizedUnderGetNewTokenRenewsOnceThenReportsOrRestarts) {
    logging::ScopedLogCapture log;
    // Renewed: the caller sees the 401 and decides; nothing else happens.
    ScriptRenewal(true);
    WebRequestHelper::POST("https://login.test", "/enqueued-command", {{"queue", "[]"}}, m_rig.Record(),
                           Behaviour::GET_NEW_TOKEN);
    m_client->Script(Reply::Status(401));
    // Several frames are needed: one delivers the 401 and calls the hook, a later one brings the
    // posted answer, and only then does the completion run.
    m_rig.Harness().RunFrames(3);
    EXPECT_EQ(m_renewals, 1);
    EXPECT_EQ(m_rig.completions, (std::vector<Completed>{{true, "HTTP/1.1 401 Unauthorized", 401}}));
    EXPECT_EQ(m_rig.events, std::vector<std::string>{"completion"});
    EXPECT_EQ(m_client->Requests().size(), 1u) << "the helper never sends again by itself";
    EXPECT_TRUE(log.Contains("Asking for a new refreshToken"));
    EXPECT_TRUE(log.Contains("refresh token error: false"));

    // Not renewed: the completion is never called; the queue empties and "Error" loads.
    ScriptRenewal(false);
    m_rig.events.clear();
    m_rig.completions.clear();
    WebRequestHelper::GET("/community", m_rig.Record(), Behaviour::GET_NEW_TOKEN);
    m_client->Script(Reply::Status(401));
    EXPECT_TRUE(m_rig.ReachesScene("Error"));
    // The counter carries on from the first half, so 2 means that this request asked once.
    EXPECT_EQ(m_renewals, 2);
    EXPECT_TRUE(m_rig.completions.empty());
    EXPECT_EQ(m_rig.events, std::vector<std::string>{"reset"});
    EXPECT_TRUE(log.Contains("refresh token error: true"));
}

// A missing hook counts as a refused renewal: the request ends in a reset and the error scene, and
// its completion is not called.
TEST_F(WebRequestHelperTest, WithoutARenewalHookTheRenewalFails) {
    WebRequestHelper::GET("/community", m_rig.Record(), Behaviour::GET_NEW_TOKEN);
    m_client->Script(Reply::Status(401));
    EXPECT_TRUE(m_rig.ReachesScene("Error"));
    EXPECT_TRUE(m_rig.completions.empty());
    EXPECT_EQ(m_rig.events, std::vector<std::string>{"reset"});
}

TEST_F(WebRequestHelperTest, SendsToTheRightAddressWithHeadersAndFieldsInOrder) {
    // The names are deliberately out of alphabetical order, so a container that sorted them would
    // fail the comparison.
    const WebRequestHelper::Headers headers{{"X-B", "2"}, {"X-A", "1"}};
    // Covers the form encoding: the space in "last word" becomes "+", a field without a value
    // becomes "absent=", and é becomes its two UTF-8 bytes, %C3%A9. Joined in the given order this
    // is z=last+word&absent=&a=%C3%A9.
    const WebRequestHelper::Fields fields{{"z", "last word"}, {"absent", std::nullopt}, {"a", "é"}};
    struct Row {
        const char* name;
        std::function<void()> send;
        const char* url;
        platform::HttpMethod method;
        platform::HttpHeaders headers;
        const char* body;
    };
    // Only the outgoing requests are examined. No replies are scripted, so the completion has
    // nothing to do.
    const auto ignore = [](bool, std::string, std::int64_t) {};
    const Behaviour keepOn = Behaviour::CONTINUE;
    const Row rows[] = {
        {"GET", [&] { WebRequestHelper::GET("/community", headers, ignore, keepOn); }, "https://login.test/community",
         platform::HttpMethod::Get, headers, ""},
        {"GET bare", [&] { WebRequestHelper::GET("/x", ignore, keepOn); }, "https://login.test/x",
         platform::HttpMethod::Get, {}, ""},
        {"GET_PROPS", [&] { WebRequestHelper::GET_PROPS("/en.json", headers, ignore, keepOn); },
         "https://props.test/en.json", platform::HttpMethod::Get, headers, ""},
        {"GET_COMPLETE_URL", [&] { WebRequestHelper::GET_COMPLETE_URL("https://gw.test/version/1.0", {}, ignore, keepOn); },
         "https://gw.test/version/1.0", platform::HttpMethod::Get, {}, ""},
        {"POST", [&] { WebRequestHelper::POST("https://login.test", "/track-action", headers, fields, ignore, keepOn); },
         "https://login.test/track-action", platform::HttpMethod::Post, headers, "z=last+word&absent=&a=%C3%A9"},
        {"POST fields", [&] { WebRequestHelper::POST("https://login.test", "/guest", fields, ignore, keepOn); },
         "https://login.test/guest", platform::HttpMethod::Post, {}, "z=last+word&absent=&a=%C3%A9"},
        {"POST bare", [&] { WebRequestHelper::POST("https://login.test", "/ask-pin", ignore, keepOn); },
         "https://login.test/ask-pin", platform::HttpMethod::Post, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.send();
        const platform::HttpRequest& sent = m_client->LastRequest();
        EXPECT_EQ(sent.url, row.url);
        EXPECT_EQ(sent.method, row.method);
        EXPECT_EQ(sent.headers, row.headers);
        EXPECT_EQ(sent.body, row.body);
        // Includes the POST without fields, which still declares the form content type although
        // its body is empty.
        if (row.method == platform::HttpMethod::Post) {
            EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded");
        }
    }
}

TEST_F(WebRequestHelperTest, ImageDownloadsDecodeTheSizeAndNeverRestart) {
    // The explicit lengths here and for the JPEG are needed because both literals contain zero
    // bytes, at which a plain string constructor would stop.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x00\0\0\0\x80", 24) + "rest";
    // SOI, an APP0 segment to skip, then a baseline frame header of 640 x 480.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x01\xE0\x02\x80", 17);
    struct Row {
        const char* name;
        Reply reply;
        int width;  // 0: no image
        int height;
    };
    // The cut-short rows end inside the header, at 20 of 24 and 15 of 17 bytes, so no full size
    // can be read. The 404 row carries the valid PNG to show that an error status wins over a
    // readable body.
    const Row rows[] = {
        {"png", Reply::Ok(png), 256, 128},
        {"jpeg", Reply::Ok(jpeg), 640, 480},
        {"cut-short png", Reply::Ok(png.substr(0, 20)), 0, 0},
        {"cut-short jpeg", Reply::Ok(jpeg.substr(0, 15)), 0, 0},
        {"not an image", Reply::Ok("<html>"), 0, 0},
        {"404", Reply::Status(404, png), 0, 0},
        {"dropped", Reply::Dropped(), 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The optional separates a callback that never ran from one that ran with a null image.
        std::optional<std::pair<bool, std::shared_ptr<engine::Texture>>> got;
        WebRequestHelper::GetTexture("https://cdn.test/avatar", [&](bool error, std::shared_ptr<engine::Texture> image) {
            got.emplace(error, std::move(image));
        });
        m_client->Script(row.reply);
        m_rig.Harness().Step();
        ASSERT_TRUE(got.has_value());
        // A width of 0 marks the failing rows, where the error flag and a null image must come
        // together.
        EXPECT_EQ(got->first, row.width == 0);
        if (row.width == 0) {
            EXPECT_EQ(got->second, nullptr);
        } else {
            ASSERT_NE(got->second, nullptr);
            EXPECT_EQ(got->second->Width(), row.width);
            EXPECT_EQ(got->second->Height(), row.height);
        }
    }
    m_rig.Harness().RunFrames(3);
    // These downloads bypass the recorder, so an entry here could only be a reset.
    EXPECT_TRUE(m_rig.events.empty());
    EXPECT_EQ(m_rig.ActiveScene(), "Untitled");
}

TEST_F(WebRequestHelperTest, ASecondHelperRemovesItselfAndRequestsOutliveSceneLoads) {
    // Sent before the scene change and answered after it, so the last check proves that the
    // pending request and its completion survived the load.
    WebRequestHelper::GET("/community", m_rig.Record(), Behaviour::CONTINUE);
    m_rig.Harness()->Scenes().LoadSceneAsync("Splash");
    WebRequestHelper& duplicate =
        WebRequestHelper::Create(m_rig.Harness().GetEngine(), std::make_unique<ScriptedHttpClient>());
    // The duplicate still exists when Create returns and goes away later. The Ref can be asked
    // about that, whereas using the plain reference after the destruction would be invalid.
    const engine::Ref<WebRequestHelper> duplicateRef(duplicate);
    // The first helper remains the instance from the outset, even while the duplicate is still
    // alive.
    EXPECT_EQ(WebRequestHelper::Instance(), &m_rig.Helper());
    EXPECT_TRUE(m_rig.ReachesScene("Splash"));
    EXPECT_FALSE(duplicateRef) << "the duplicate is destroyed";

    m_client->Script(Reply::Ok("mails"));
    m_rig.Harness().Step();
    EXPECT_EQ(m_rig.completions, (std::vector<Completed>{{false, "mails", 200}}));
}

TEST_F(WebRequestHelperTest, AThrowingCompletionIsLoggedAndTheRestartStillFollows) {
    logging::ScopedLogCapture log;
    WebRequestHelper::GET(
        "/community", [](bool, std::string, std::int64_t) { throw std::runtime_error("screen gone"); },
        Behaviour::RESTART_APP);
    m_client->Script(Reply::Status(503));
    EXPECT_TRUE(m_rig.ReachesScene("Error"));
    // The throwing lambda stands in for the recorder, so no "completion" is noted, yet the reset
    // must still come.
    EXPECT_EQ(m_rig.events, std::vector<std::string>{"reset"});
    EXPECT_TRUE(log.Contains("WebRequestHelper: a request's completion threw: screen gone"));
}

TEST_F(WebRequestHelperTest, FailuresInOneFrameLoadTheErrorSceneOnce) {
    int errorLoads = 0;
    m_rig.Harness()->Scenes().OnSceneLoaded.Add([&](engine::Scene& scene, engine::LoadSceneMode) {
        errorLoads += scene.Name() == "Error" ? 1 : 0;
    });
    WebRequestHelper::GET("/a", m_rig.Record(), Behaviour::RESTART_APP);
    WebRequestHelper::GET("/b", m_rig.Record(), Behaviour::RESTART_APP);
    // Both replies are queued before a frame runs, so the same poll delivers both failures.
    m_client->Script(Reply::Status(500));
    m_client->Script(Reply::Status(500));
    EXPECT_TRUE(m_rig.ReachesScene("Error"));
    m_rig.Harness().RunFrames(3);
    EXPECT_EQ(errorLoads, 1);
    // Each failure still reports and resets on its own; only the scene load is shared.
    EXPECT_EQ(m_rig.events, (std::vector<std::string>{"completion", "reset", "completion", "reset"}));
}

TEST(WebRequestHelperAlone, WithoutAHelperTheCompletionFailsOnTheNextFrame) {
    engine::TestHarness harness;
    std::vector<Completed> got;
    const auto id = WebRequestHelper::GET(
        "/community", [&](bool error, std::string text, std::int64_t status) { got.push_back({error, text, status}); },
        Behaviour::RESTART_APP);
    // The id 0 tells the caller that no request was started.
    EXPECT_EQ(id, 0u);
    EXPECT_TRUE(got.empty());
    // Even this immediate failure waits for a frame, so a caller never has its completion run
    // inside the call that sends.
    harness.Step();
    EXPECT_EQ(got, (std::vector<Completed>{{true, "No web request helper.", 0}}));
}

}  // namespace
}  // namespace backend
