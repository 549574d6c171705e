/*
 * Runs the development backend over real loopback HTTP and checks its answers, its request log,
 * its start and stop, and that its tables stay apart from a client's. The fixture tests talk to
 * s_backend, held by their base class, through Get and PostForm; they clear its log first and take
 * away the routes they add, so that nothing carries over to another test on the same server. The
 * plain tests build their own DevBackend, because they start and stop it or choose its data.
 */
#include "devbackend/DevBackend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "data/PropsData.h"
#include "data/QueuedCommand.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "json/Json.h"
#include "platform/ScopedTempFolder.h"

namespace devbackend {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

class DevBackendTest : public devbackend::DevBackendSuite {
protected:
    // Tests that count log entries or index them from 0 need the log empty at their start.
    void SetUp() override { s_backend->ClearRequestLog(); }

    HttpResponse Get(const std::string& path, platform::HttpHeaders headers = {}) {
        return Exchange(m_client, HttpRequest::Get(s_backend->BaseUrl() + path, std::move(headers)));
    }
    HttpResponse PostForm(const std::string& path, const platform::HttpFormFields& fields) {
        return Exchange(m_client, HttpRequest::PostForm(s_backend->BaseUrl() + path, fields));
    }

    platform::BeastHttpClient m_client;
};

TEST_F(DevBackendTest, GatewayPointsEveryServiceAtItselfOverLoopback) {
    const HttpResponse response = Get("/version/1.4.2");
    ASSERT_FALSE(response.Failed()) << response.errorText;
    const std::string base = s_backend->BaseUrl();
    // Compared as exact text, so member order and the absence of spaces count. Only the pvp
    // address is put together from the port, because its scheme is ws and not http.
    EXPECT_EQ(response.body, R"({"login":")" + base + R"(","props":")" + base + R"(","aeon":")" + base +
                                 R"(","pvp":"ws://127.0.0.1:)" + std::to_string(s_backend->Port()) +
                                 R"(/pvp","friends":")" + base + R"("})");
    EXPECT_TRUE(base.starts_with("http://127.0.0.1:"));
}

// An answer sent from a file goes out in blocks; a file that no longer holds the length
// announced for it ends the answer short, which the client sees as a failure.
TEST_F(DevBackendTest, AnAnswerFromAFileArrivesWholeOrFailsWhenTheFileIsCutShort) {
    platform::ScopedTempFolder folder;
    const std::filesystem::path path = folder / "answer.bin";
    std::string bytes(300'000, '\0');
    // The letters repeat every 23 bytes, a length that shares no factor with block sizes that are
    // powers of two. A block sent twice or out of place therefore shows: a shift of 65,536 bytes
    // moves the letters on by 9.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
    std::ofstream(path, std::ios::binary) << bytes;
    // The handler holds path by reference, so its route must not outlive this test's locals.
    s_backend->Routes().Add("GET", "/test/file-answer", [&](const ServerRequest&) {
        return ServerResponse::File(BodyFile::Open(path, 1u << 20), "application/octet-stream");
    });
    s_backend->Routes().Add("GET", "/test/file-cut-short", [&](const ServerRequest&) {
        // Opening has to come before cutting. The file is 300,000 bytes long when opened and 1,000
        // when sent; cut first, it would simply be a complete answer of 1,000 bytes. The cut is
        // lasting, which is why the whole answer is asked for earlier.
        std::shared_ptr<const BodyFile> file = BodyFile::Open(path, 1u << 20);
        std::filesystem::resize_file(path, 1000);
        return ServerResponse::File(std::move(file), "application/octet-stream");
    });

    const HttpResponse whole = Get("/test/file-answer");
    ASSERT_FALSE(whole.Failed()) << whole.errorText;
    EXPECT_EQ(whole.body, bytes);
    EXPECT_FALSE(Get("/version/1.4.2").Failed()) << "the connection serves on after a file answer";

    EXPECT_TRUE(Get("/test/file-cut-short").Failed());
    // A broken answer must not spoil what follows: the same client gets its next answer.
    EXPECT_FALSE(Get("/version/1.4.2").Failed());
    s_backend->Routes().Remove("GET", "/test/file-answer");
    s_backend->Routes().Remove("GET", "/test/file-cut-short");
}

TEST_F(DevBackendTest, ServesTheFixtureTablesAndTexts) {
    const HttpResponse tables = Get("/props-client");
    ASSERT_FALSE(tables.Failed()) << tables.errorText;
    EXPECT_EQ(tables.body, FixtureText("tables/props.json"));

    for (const std::string language : {"en", "es"}) {
        const HttpResponse texts = Get("/" + language + ".json");
        ASSERT_FALSE(texts.Failed()) << language << ": " << texts.errorText;
        EXPECT_EQ(texts.body, FixtureText("tables/texts_" + language + ".json"));
    }

    // Names just the one member the test needs, so the expected version comes from the fixture
    // itself and need not be kept in step here.
    struct TablesVersion {
        std::string Version;
        static constexpr auto JsonMembers() { return std::tuple{json::Member("Version", &TablesVersion::Version)}; }
    } expected;
    ASSERT_TRUE(json::Read(FixtureText("tables/props.json"), expected));
    const HttpResponse version = PostForm("/props-version", {{"command", "CheckRedisPetitions"}});
    ASSERT_FALSE(version.Failed()) << version.errorText;
    EXPECT_EQ(version.body, R"({"result":"OK","propsVersion":")" + expected.Version + R"("})");
}

TEST_F(DevBackendTest, RefusesWhatItDoesNotServe) {
    struct Row {
        const char* path;
        std::int64_t status;
    };
    // In the second path %2F stands for a slash: it decodes to /../tables/props.json while staying
    // a single segment as sent.
    const Row rows[] = {
        {"/xx.json", 404},             // no such text table
        {"/..%2Ftables%2Fprops.json", 404},  // never a path outside the tables
        {"/nowhere", 404},
        {"/version", 404},             // the version is required
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const HttpResponse response = Get(row.path);
        EXPECT_EQ(response.status, row.status);
        // Tells a refusal that arrived as an answer from a connection that failed.
        EXPECT_EQ(response.error, platform::HttpError::HttpStatus);
    }
    // A known path with another method.
    const HttpResponse wrongMethod = PostForm("/props-client", {});
    EXPECT_EQ(wrongMethod.status, 405);
}

TEST_F(DevBackendTest, RequestLogKeepsMethodPathHeadersAndFieldsInOrder) {
    ASSERT_FALSE(Get("/version/2.0?x=1", {{"X-Access-Token", "t0k"}, {"X-Request-Id", "7"}}).Failed());
    ASSERT_FALSE(PostForm("/props-version", {{"zeta", "a b"}, {"alpha", std::nullopt}, {"mid", "é&="}}).Failed());

    const std::vector<ServerRequest> log = s_backend->RequestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].path, "/version/2.0");
    EXPECT_EQ(log[0].query, "x=1");
    EXPECT_EQ(log[0].parameters.at("version"), "2.0");
    // Sent as X-Access-Token and looked up in lower case: the lookup must ignore case.
    ASSERT_NE(log[0].Header("x-access-token"), nullptr);
    EXPECT_EQ(*log[0].Header("x-access-token"), "t0k");
    std::vector<std::string> names;
    // The client sends headers of its own too, such as Host, so only the test's X- names are
    // compared.
    for (const auto& [name, value] : log[0].headers) {
        if (name.starts_with("X-")) {
            names.push_back(name);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"X-Access-Token", "X-Request-Id"}));

    EXPECT_EQ(log[1].method, "POST");
    EXPECT_EQ(log[1].path, "/props-version");
    // The names are not in alphabetical order, so a log that sorted its fields would fail. A field
    // without a value arrives as empty text, and the reserved characters in the last value must
    // survive encoding and decoding.
    EXPECT_EQ(log[1].form, (Fields{{"zeta", "a b"}, {"alpha", ""}, {"mid", "é&="}}));
}

TEST_F(DevBackendTest, RoutesCanBeAddedAndReplacedWhileRunning) {
    // The segment in place of {what} becomes a parameter, and the body reaches the handler still
    // encoded, giving "here:a=1". Status 201 shows that the handler's own status is passed on.
    s_backend->Routes().Add("POST", "/echo/{what}", [](const ServerRequest& request) {
        return ServerResponse::Text(request.Parameter("what") + ":" + request.body, 201);
    });
    HttpResponse response = PostForm("/echo/here", {{"a", "1"}});
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "here:a=1");

    // Adding the same method and pattern again replaces the handler; the 500 below shows that the
    // first one no longer answers.
    s_backend->Routes().Add("POST", "/echo/{what}", [](const ServerRequest&) { return ServerResponse::Error(500, "x"); });
    response = PostForm("/echo/here", {});
    EXPECT_EQ(response.status, 500);
    EXPECT_TRUE(s_backend->Routes().Remove("POST", "/echo/{what}"));
    // The answer is 404 and not 405, because no other method is left on this path.
    EXPECT_EQ(PostForm("/echo/here", {}).status, 404);
}

TEST_F(DevBackendTest, RefusesOversizedAndMalformedBodies) {
    HttpRequest large = HttpRequest::PostForm(s_backend->BaseUrl() + "/props-version", {});
    // One byte over the limit. The body is set directly, past the encoding that PostForm applies
    // to fields.
    large.body.assign(HttpServer::k_maxBodyBytes + 1, 'a');
    EXPECT_EQ(Exchange(m_client, large).status, 413);

    HttpRequest malformed = HttpRequest::PostForm(s_backend->BaseUrl() + "/props-version", {});
    // "zz" is not a pair of hex digits, so this cannot be decoded. Given as a field value, the
    // percent sign would itself have been encoded.
    malformed.body = "a=%zz";
    EXPECT_EQ(Exchange(m_client, malformed).status, 400);

    // The server is still there afterwards.
    EXPECT_FALSE(Get("/version/1").Failed());
}

TEST(DevBackend, StartsAndStopsCleanlyAndFreesItsPort) {
    // Port 0 lets the system choose a free port, which Port tells once the backend has started.
    // Start returns an error text, empty on success.
    DevBackend backend({KARVO_FIXTURES_DIR, 0});
    ASSERT_EQ(backend.Start(), "");
    EXPECT_NE(backend.Start(), "");  // already running
    const std::uint16_t port = backend.Port();
    backend.Stop();
    // A second Stop must do no harm.
    backend.Stop();

    // Takes the very port just given up, so a listener left behind by Stop would make this Start
    // fail.
    DevBackend again({KARVO_FIXTURES_DIR, port});
    EXPECT_EQ(again.Start(), "");
    EXPECT_EQ(again.Port(), port);

    // The backend above is still running on this port, so this one must report an error.
    DevBackend clash({KARVO_FIXTURES_DIR, port});
    EXPECT_NE(clash.Start(), "");
}

TEST(DevBackend, StopClosesConnectionsThatAreStillOpen) {
    DevBackend backend({KARVO_FIXTURES_DIR, 0});
    // The handler gives no answer, which keeps the request pending until Stop.
    backend.Routes().Add("GET", "/hold", [](const ServerRequest&) { return ServerResponse::Silence(); });
    ASSERT_EQ(backend.Start(), "");
    platform::BeastHttpClient client;
    bool completed = false;
    client.Send(HttpRequest::Get(backend.BaseUrl() + "/hold"), [&](HttpResponse) { completed = true; });
    // Pump until the server has seen the request, so a connection is held open.
    for (int guard = 0; backend.RequestLog().empty() && guard < 100'000; ++guard) {
        // The client is driven from this thread, so the request moves on while the loop pumps it.
        // The guard ends the loop if the request never reaches the log.
        client.WaitForActivity(std::chrono::milliseconds(20));
        client.Poll();
    }
    ASSERT_EQ(backend.RequestLog().size(), 1u);
    backend.Stop();  // must not hang on the held connection
    EXPECT_FALSE(completed);
}

// A developer `karvo` runs the backend in its own process. The tables the backend loads
// for its rules stay its own: a client whose tables failed to load still has none.
TEST(DevBackend, KeepsItsTablesApartFromTheClientsInOneProcess) {
    // This holder is shared by the whole process, so it is reset both before and after the test to
    // leave other tests unaffected.
    data::PropsData& client = data::PropsData::Instance();
    client.Reset();
    // The JSON breaks off after the first key, so the load fails and the client has no tables.
    ASSERT_FALSE(client.LoadProps(R"({"Aliens":)"));

    DevBackend backend({KARVO_FIXTURES_DIR, 0});
    ASSERT_EQ(backend.Start(), "");
    data::ProfileData profile;
    ASSERT_TRUE(json::Read(FixtureText("profiles/profile.json"), profile));
    backend.SeedAccount("user-tables", "token-tables", profile);

    // The rule runs on a copy to obtain the hash the command must carry; profile keeps the seeded
    // values for the comparison of Gems below. The command repeats the same rule name, "100" and
    // time, so both sides work from equal input.
    data::ProfileData mirrored = profile;
    std::string hash;
    data::ProfileResolver({}, {}).ApplyRule("BuyCoinsWithGems", mirrored, "100", 1709287200, "",
                                            [&](data::ProfileResolver::AppliedCommand applied) { hash = applied.Hash; });
    const data::QueuedCommand command{"BuyCoinsWithGems", "100", hash, std::nullopt, "", "1709287200", "/v1/command"};
    platform::BeastHttpClient http;
    const HttpResponse reply =
        Exchange(http, HttpRequest::PostForm(backend.BaseUrl() + "/enqueued-command",
                                             {{"queue", json::Write(std::vector{command})}},
                                             {{"X-Access-Token", "token-tables"}}));
    ASSERT_EQ(reply.status, 200) << reply.body;
    // The backend ran the rule on tables of its own...
    EXPECT_EQ(backend.Profiles().Get("user-tables")->Gems, profile.Gems - 1);
    // ...and the client's holder is as the failed load left it.
    EXPECT_FALSE(client.propsInitialized());
    EXPECT_TRUE(client.Tables()->Species.empty());
    client.Reset();
}

}  // namespace
}  // namespace devbackend
