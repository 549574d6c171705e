/*
 * Drives BeastHttpClient over real loopback sockets and checks the response, the kind of error and
 * the moment of completion that a caller sees. Ordinary exchanges go to routes which the fixture
 * adds to one development backend shared by its tests through s_backend; raw, broken or encrypted
 * answers come from CannedServer, which writes fixed bytes from its own thread. A test either lets
 * Exchange turn one request into one response, or calls Send itself and then alternates
 * WaitForActivity and Poll until the completion has run.
 */
#include "platform/BeastHttpClient.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "devbackend/DevBackend.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "platform/RefusingLoopbackPort.h"
#include "platform/Settings.h"
#include "platform/TestCertificate.h"
#include "json/Json.h"

namespace platform {
namespace {

using devbackend::Exchange;
using devbackend::ServerRequest;
using devbackend::ServerResponse;

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

// The HTTP client against the development backend over real loopback sockets.
class BeastHttpClientTest : public devbackend::DevBackendSuite {
protected:
    // Runs once before the first test of the suite. The base set-up has to come first, because
    // s_backend is dereferenced straight after it.
    static void SetUpTestSuite() {
        DevBackendSuite::SetUpTestSuite();
        auto& routes = s_backend->Routes();
        routes.Add("GET", "/echo-headers", [](const ServerRequest& request) {
            std::string text;
            for (const auto& [name, value] : request.headers) {
                // The filter keeps headers that the client adds by itself, such as Host, out of
                // the expected text. The closing ";" makes an empty value visible, as in
                // "X-Empty=;".
                if (name.starts_with("X-")) {
                    text += name + "=" + value + ";";
                }
            }
            return ServerResponse::Text(text);
        });
        routes.Add("POST", "/echo-form", [](const ServerRequest& request) {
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
            // The length is given because the bytes hold NULs: built from the bare literal, the
            // string would end after the first eight.
            return ServerResponse::Bytes(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png");
        });
        routes.Add("GET", "/fail", [](const ServerRequest&) { return ServerResponse::Error(500, "boom"); });
        routes.Add("GET", "/redirect", [](const ServerRequest&) {
            ServerResponse response = ServerResponse::Text("moved", 302);
            // The top-level domain .invalid is reserved and never resolves, so a client that
            // followed this would end in a failure and not in the 302 the test expects.
            response.headers.emplace_back("Location", "http://example.invalid/");
            return response;
        });
        // 4096 bytes lie above the 1000 byte limit of the error test, and give the test of spare
        // capacity a known size.
        routes.Add("GET", "/big", [](const ServerRequest&) { return ServerResponse::Text(std::string(4096, 'x')); });
        // Keeps a request in flight for the time-out and destruction tests, which need an answer
        // that stays away.
        routes.Add("GET", "/hold", [](const ServerRequest&) { return ServerResponse::Silence(); });
    }

    // The path brings its own leading slash; nothing is put between it and the base address.
    static std::string Url(const std::string& path) { return s_backend->BaseUrl() + path; }

    // GoogleTest builds a new fixture object for each test, so this client and its pending
    // requests are not shared between tests, unlike the backend.
    BeastHttpClient m_client;
};

// The header with the empty value sits between two filled ones, so dropping it, moving it or
// merging it with a neighbour would each change the echoed text.
TEST_F(BeastHttpClientTest, GetSendsHeadersInOrderAndReturnsTheBody) {
    const HttpResponse response =
        Exchange(m_client, HttpRequest::Get(Url("/echo-headers"), {{"X-Access-Token", "abc"}, {"X-Empty", ""}, {"X-B", "2"}}));
    ASSERT_FALSE(response.Failed()) << response.errorText;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "X-Access-Token=abc;X-Empty=;X-B=2;");
    EXPECT_EQ(response.errorText, "");
}

// The form value holds quotes, brackets and a space, which must survive encoding by the client and
// decoding by the backend. A field without a value arrives as an empty one, so std::nullopt for
// "none" comes back as "none=;".
TEST_F(BeastHttpClientTest, PostsFormsJsonAndDownloadsBytes) {
    HttpResponse form = Exchange(
        m_client, HttpRequest::PostForm(Url("/echo-form"), {{"queue", R"([{"a":"b c"}])"}, {"none", std::nullopt}, {"z", "1"}}));
    ASSERT_FALSE(form.Failed()) << form.errorText;
    EXPECT_EQ(form.body, R"(application/x-www-form-urlencoded|queue=[{"a":"b c"}];none=;z=1;)");

    HttpResponse json = Exchange(m_client, HttpRequest::PostJson(Url("/echo-body"), R"({"id":"7"})"));
    ASSERT_FALSE(json.Failed()) << json.errorText;
    EXPECT_EQ(json.body, R"(application/json|{"id":"7"})");

    HttpResponse image = Exchange(m_client, HttpRequest::Get(Url("/image")));
    ASSERT_FALSE(image.Failed()) << image.errorText;
    EXPECT_EQ(image.body, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
}

TEST_F(BeastHttpClientTest, ReportsErrorStatusesAndTransportFailures) {
    // With an error status the caller still gets the status and the body; the refused requests
    // further down leave the status at 0, as no answer was received.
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
    // The limit is below the 4096 bytes the route sends. The body is expected empty, so a caller
    // never gets the first 1000 bytes as if they were the whole.
    big.maxResponseBytes = 1000;
    const HttpResponse tooBig = Exchange(m_client, big);
    EXPECT_EQ(tooBig.error, HttpError::ResponseTooLarge);
    EXPECT_EQ(tooBig.body, "");

    struct Row {
        const char* url;
        HttpError error;
    };
    // Two addresses with schemes other than http and https, and one text that is no address at
    // all; each must be refused as a request and not reported as a failed connection.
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
    // Written as it stands, this value would end its own line and start a second header,
    // X-Injected. The whole request must be refused, not sent with the value cut short.
    const HttpResponse injected =
        Exchange(m_client, HttpRequest::Get(Url("/echo-headers"), {{"X-A", "1\r\nX-Injected: 1"}}));
    EXPECT_EQ(injected.error, HttpError::InvalidRequest);
}

TEST_F(BeastHttpClientTest, ConnectionRefused) {
    const platform::RefusingLoopbackPort refusing;
    // Port 0 cannot be connected to, so the test stops here rather than check the wrong kind of
    // failure.
    ASSERT_NE(refusing.Port(), 0);
    const std::string url = refusing.BaseUrl() + "/version/1";

    const HttpResponse response = Exchange(m_client, HttpRequest::Get(url));
    EXPECT_EQ(response.error, HttpError::CannotConnect);
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(response.errorText.starts_with("Cannot connect to destination host")) << response.errorText;
}

// The one test that waits on real time: the total time-out of the settings.
TEST_F(BeastHttpClientTest, TimesOutAfterTheTotalTimeOutOfTheSettings) {
    Settings settings;
    // The waits of the loop below add up to 2 s at most (40 times 50 ms), ten times this limit,
    // which leaves room for a slow machine.
    settings.httpTotalTimeout = std::chrono::milliseconds(200);
    BeastHttpClient client(HttpClientOptions::FromSettings(settings));
    std::optional<HttpResponse> response;
    client.Send(HttpRequest::Get(Url("/hold")), [&](HttpResponse answer) { response = std::move(answer); });
    // Each round waits at most 50 ms, so finishing within 40 rounds means well
    // under the 30 s default: the setting was applied.
    int rounds = 0;
    for (; !response && rounds < 40; ++rounds) {
        client.WaitForActivity(std::chrono::milliseconds(50));
        client.Poll();
    }
    // Has to be an ASSERT: the lines after it dereference the optional, which is empty if the loop
    // ran out of rounds.
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->error, HttpError::TimedOut);
    EXPECT_EQ(response->status, 0);
    EXPECT_TRUE(response->errorText.starts_with("Request timeout")) << response->errorText;
}

// Two requests are sent before the first Poll, and the completion of the first sends a third. The
// refused one is expected to finish first although it was sent second; "/nowhere" has no route and
// gives 404, and only then can "/version/1" be asked for and give 200.
TEST_F(BeastHttpClientTest, CompletionsRunOnlyFromPollAndMaySendAgain) {
    std::vector<std::string> order;
    m_client.Send(HttpRequest::Get(Url("/nowhere")), [&](HttpResponse first) {
        order.push_back("first " + std::to_string(first.status));
        // Runs inside Poll, so the client has to accept a new request while it is still handing
        // out completions.
        m_client.Send(HttpRequest::Get(Url("/version/1")),
                      [&](HttpResponse second) { order.push_back("second " + std::to_string(second.status)); });
    });
    // Refused requests too complete later, never inside Send.
    m_client.Send(HttpRequest::Get("ftp://x"), [&](HttpResponse) { order.push_back("refused"); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(m_client.PendingCount(), 2u);
    // The guard turns a completion that never comes into a failed comparison instead of an endless
    // loop.
    for (int guard = 0; order.size() < 3 && guard < 100'000; ++guard) {
        m_client.WaitForActivity(std::chrono::milliseconds(50));
        m_client.Poll();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"refused", "first 404", "second 200"}));
    EXPECT_EQ(m_client.PendingCount(), 0u);
}

// The flag lives outside the inner block, so it can still be read after the client's destructor
// has run; a completion called from that destructor would set it.
TEST_F(BeastHttpClientTest, DestroyingTheClientDropsCompletionsInFlight) {
    bool completed = false;
    {
        BeastHttpClient client;
        client.Send(HttpRequest::Get(Url("/hold")), [&](HttpResponse) { completed = true; });
        // Gives the client a turn to work on the request before it is destroyed.
        client.Poll();
    }
    EXPECT_FALSE(completed);
}

// A loopback server on a thread of its own that answers every request with the
// same bytes, written as they stand, and then closes the connection; over TLS
// when given a certificate, recording the server name each client sent (SNI).
class CannedServer {
public:
    // Without a certificate the server speaks plain HTTP. The socket is already listening when the
    // constructor returns, so a client may connect at once, even if the thread has not yet begun
    // to run.
    explicit CannedServer(std::string answer, const Certificate* certificate = nullptr) : m_answer(std::move(answer)) {
        if (certificate != nullptr) {
            m_tls.emplace(ssl::context::tls_server);
            m_tls->use_certificate_chain(asio::buffer(certificate->certificatePem));
            m_tls->use_private_key(asio::buffer(certificate->keyPem), ssl::context::pem);
        }
        m_acceptor.open(tcp::v4());
        // Port 0 lets the system pick a free port, which Url reads back from the acceptor; a fixed
        // number could clash with another process.
        m_acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        m_acceptor.listen();
        // The first accept must be pending before the thread starts, since run() returns as soon
        // as it has no work left.
        Accept();
        m_thread = std::thread([this] { m_context.run(); });
    }
    // Closing is posted to the server thread because that thread uses the acceptor too. The join
    // then makes sure that no handler still runs when the members are destroyed.
    ~CannedServer() {
        asio::post(m_context, [this] {
            m_acceptor.close();
            // Makes run() return even if a connection is still waiting in a handshake or a read.
            m_context.stop();
        });
        m_thread.join();
    }
    // The thread and the handlers hold this, so the object has to stay at its address.
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;

    // The host changes only the address the client sees, not where the server listens, which is
    // 127.0.0.1. With "localhost" the client has a name to check against the certificate and to
    // send as SNI.
    std::string Url(const std::string& host = "127.0.0.1") const {
        return std::string(m_tls ? "https://" : "http://") + host + ":" +
               std::to_string(m_acceptor.local_endpoint().port()) + "/canned";
    }
    // Returns a copy made under the lock, as the server thread may append while the test reads.
    std::vector<std::string> ServerNames() const {
        std::lock_guard lock(m_mutex);
        return m_serverNames;
    }

private:
    // Takes one connection, starts its asynchronous work and calls itself for the next, so a slow
    // client does not hold up later ones. An error, such as the one that closing the acceptor
    // causes, ends the chain.
    void Accept() {
        m_acceptor.async_accept([this](ErrorCode error, tcp::socket socket) {
            if (error) {
                return;
            }
            if (!m_tls) {
                Answer(std::make_shared<tcp::socket>(std::move(socket)));
            } else {
                // Each handler captures this pointer, which keeps the connection alive until the
                // last of them is done.
                auto stream = std::make_shared<ssl::stream<tcp::socket>>(std::move(socket), *m_tls);
                stream->async_handshake(ssl::stream_base::server, [this, stream](ErrorCode tlsError) {
                    if (tlsError) {
                        return;
                    }
                    // Null when the client sent no server name; it is stored as an empty string,
                    // so that the handshake is still counted.
                    const char* name = SSL_get_servername(stream->native_handle(), TLSEXT_NAMETYPE_host_name);
                    {
                        // The name is stored before the answer goes out, so a test that holds the
                        // response also finds the name in ServerNames.
                        std::lock_guard lock(m_mutex);
                        m_serverNames.push_back(name != nullptr ? name : "");
                    }
                    Answer(stream);
                });
            }
            Accept();
        });
    }

    // Serves plain sockets and TLS streams alike. It waits for the blank line that ends the
    // request head, looks at nothing in it and writes m_answer. The buffer is captured because it
    // has to live until the read completes.
    template <class Stream>
    void Answer(const std::shared_ptr<Stream>& stream) {
        auto request = std::make_shared<asio::streambuf>();
        asio::async_read_until(*stream, *request, "\r\n\r\n", [this, stream, request](ErrorCode error, std::size_t) {
            if (error) {
                return;
            }
            // An empty answer writes nothing and still reaches the handler, which is how the row
            // "closed without an answer" gets its bare close.
            asio::async_write(*stream, asio::buffer(m_answer), [stream](ErrorCode, std::size_t) {
                ErrorCode ignored;
                // lowest_layer() gives the TCP socket for both kinds of stream. The shutdown marks
                // the end of a body that has no length; its error does not matter, as the client
                // may have closed first.
                stream->lowest_layer().shutdown(tcp::socket::shutdown_both, ignored);
            });
        });
    }

    // Pending writes point into this string, so it must not change after construction.
    std::string m_answer;
    asio::io_context m_context;
    // Empty for plain HTTP; Accept and Url choose by it.
    std::optional<ssl::context> m_tls;
    tcp::acceptor m_acceptor{m_context};
    // Guards m_serverNames, which the server thread fills and the test thread reads.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_serverNames;
    std::thread m_thread;
};

// What a server may send that the development backend never does.
TEST(BeastHttpClient, ReadsEveryFormOfAnswerAndRefusesBrokenOnes) {
    struct Row {
        const char* name;
        const char* answer;
        // Zero does not mean unlimited: the row that announces 4000000000 bytes passes zero and
        // still expects ResponseTooLarge.
        std::size_t maxResponseBytes;
        HttpError error;
        std::int64_t status;
        const char* body;
    };
    // The chunks of 5 and 6 bytes join to the 11 of "hello world"; with a limit of 8 the first
    // fits and the second goes over. A huge announced length is refused as too large although just
    // three bytes follow, whereas 10 announced and 3 sent count as a lost connection. The interim
    // 100 is skipped, and the caller sees 201.
    const Row rows[] = {
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", 0,
         HttpError::None, 200, "hello world"},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", 0,
         HttpError::None, 201, "ok"},
        {"body until the connection closes", "HTTP/1.1 200 OK\r\n\r\nuntil the end", 0, HttpError::None, 200,
         "until the end"},
        {"chunked over the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
         8, HttpError::ResponseTooLarge, 0, ""},
        {"until the close, over the limit", "HTTP/1.1 200 OK\r\n\r\nuntil the end", 8, HttpError::ResponseTooLarge, 0, ""},
        {"announced length over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\nabc", 0,
         HttpError::ResponseTooLarge, 0, ""},
        {"closed without an answer", "", 0, HttpError::ConnectionLost, 0, ""},
        {"closed inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 0, HttpError::ConnectionLost, 0, ""},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", 0, HttpError::Other, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new server and client for each row, so that no connection or half-read answer carries
        // over to the next.
        CannedServer server(row.answer);
        BeastHttpClient client;
        HttpRequest request = HttpRequest::Get(server.Url());
        request.maxResponseBytes = row.maxResponseBytes;
        const HttpResponse response = Exchange(client, request);
        EXPECT_EQ(response.error, row.error) << response.errorText;
        EXPECT_EQ(response.status, row.status);
        EXPECT_EQ(response.body, row.body);
    }
}

// The JSON reader parses a body in place when it has room past its end; the game
// tables are megabytes, so a copy there costs both time and peak memory.
TEST_F(BeastHttpClientTest, LeavesRoomPastAnAnnouncedBody) {
    // Taken as the completion receives it: a copy would not keep the capacity.
    std::optional<HttpResponse> answer;
    m_client.Send(HttpRequest::Get(Url("/big")), [&](HttpResponse received) { answer = std::move(received); });
    for (int guard = 0; !answer && guard < 1000; ++guard) {
        m_client.WaitForActivity(std::chrono::milliseconds(50));
        m_client.Poll();
    }
    ASSERT_TRUE(answer.has_value());
    // A reference, because a copied string may allocate for its 4096 characters alone and lose the
    // room being measured.
    const HttpResponse& response = *answer;
    ASSERT_FALSE(response.Failed()) << response.errorText;
    ASSERT_EQ(response.body.size(), 4096u);
    EXPECT_GE(response.body.capacity(), 4096u + json::k_inPlacePadding);
}

TEST(BeastHttpClientTls, ChecksTheChainAndTheHostNameAndSendsSni) {
    struct Row {
        const char* name;
        const char* subjectAltNames;
        const char* host;
        // Whether the client is given the server's own certificate as an additional one to trust.
        bool trusted;
        // Empty when the exchange should succeed; otherwise a piece of text the error has to
        // contain.
        const char* errorPart;
        // Empty for the rows with an IP address, since SNI carries host names only.
        const char* serverName;
    };
    const Row rows[] = {
        {"trusted, host name matches", "DNS:localhost", "localhost", true, "", "localhost"},
        {"trusted, IP literal matches", "IP:127.0.0.1", "127.0.0.1", true, "", ""},
        {"not trusted", "DNS:localhost", "localhost", false, "self-signed", "localhost"},
        {"trusted, other host name", "DNS:other.test", "localhost", true, "mismatch", "localhost"},
        {"trusted, other IP", "DNS:localhost", "127.0.0.1", true, "mismatch", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Certificate certificate = MakeCertificate(row.subjectAltNames);
        CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecure", &certificate);
        HttpClientOptions options;
        if (row.trusted) {
            options.extraTrustedCertificatesPem = certificate.certificatePem;
        }
        BeastHttpClient client(options);
        const HttpResponse response = Exchange(client, HttpRequest::Get(server.Url(row.host)));
        if (*row.errorPart == '\0') {
            EXPECT_FALSE(response.Failed()) << response.errorText;
            EXPECT_EQ(response.body, "secure");
            ASSERT_EQ(server.ServerNames().size(), 1u);
        } else {
            EXPECT_EQ(response.error, HttpError::SecureChannelFailed) << response.errorText;
            EXPECT_NE(response.errorText.find(row.errorPart), std::string::npos) << response.errorText;
        }
        // If the client turns the certificate down, the handshake may fail on the server too and
        // leave no name, so the name is compared only when there is one.
        const std::vector<std::string> names = server.ServerNames();
        if (!names.empty()) {
            EXPECT_EQ(names.front(), row.serverName);
        }
    }
}

// Setting TLS up loads the whole system trust store, megabytes the game only
// needs once it really speaks https.
TEST_F(BeastHttpClientTest, PlainHttpNeverSetsUpTls) {
    BeastHttpClient client;
    const HttpResponse plain = Exchange(client, HttpRequest::Get(Url("/version/1")));
    ASSERT_FALSE(plain.Failed()) << plain.errorText;
    EXPECT_FALSE(client.SecureContextReady());

    const RefusingLoopbackPort refusing;
    // Send alone has to set TLS up, as nothing polls before the check. The refusing port is
    // enough, because no handshake is needed for that.
    client.Send(HttpRequest::Get("https://127.0.0.1:" + std::to_string(refusing.Port()) + "/"), [](HttpResponse) {});
    EXPECT_TRUE(client.SecureContextReady());
}

}  // namespace
}  // namespace platform
