/*
 * Runs the WebSocket client against real loopback peers and checks what it reports, after two
 * tables that exercise the address parser without any network. The test thread is the one that
 * polls: it starts an operation, then calls Poll until the completion has filled a local optional.
 * The peers are the development backend, bare TCP acceptors for the failure cases and a TLS server
 * on its own thread for wss. Since completions write to locals without a lock, they have to arrive
 * from Poll on the test thread, and the tests also check that none arrives inside the call that
 * started it.
 */
#include "platform/WebSocketBeastClient.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "devbackend/DevBackend.h"
#include "devbackend/TestBackend.h"
#include "platform/TestCertificate.h"
#include "platform/WebSocketAddress.h"

namespace platform {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// Loopback exchanges finish in milliseconds; the bound only stops a broken client.
constexpr std::chrono::seconds k_networkLimit{20};

// The condition is tested before the first poll, so one that already holds returns true without
// touching the client. The deadline is looked at between polls and uses the steady clock, so a
// change of the wall clock cannot shorten or stretch the wait.
bool PollUntil(WebSocketClient& client, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + k_networkLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        client.Poll();
        // Gives the peers' threads a chance to run without the delay a sleep would add to each
        // exchange.
        std::this_thread::yield();
    }
    return true;
}

// Connects and polls until the connect completes.
WebSocketResult ConnectAndWait(WebSocketClient& client, WebSocketConnection& connection,
                               WebSocketConnectRequest request) {
    // Filled by the completion during a later Poll; being empty right after Connect is what shows
    // that the completion was not called from inside it.
    std::optional<WebSocketResult> result;
    connection.Connect(std::move(request), [&](WebSocketResult done) { result = std::move(done); });
    EXPECT_FALSE(result.has_value()) << "completed inside Connect";
    EXPECT_TRUE(PollUntil(client, [&] { return result.has_value(); }));
    // A timeout becomes an ordinary failure result, so callers can read the error and its text
    // without first asking whether the completion ever came.
    return result.value_or(WebSocketResult::Failure(WebSocketError::Other, "never completed"));
}

// The scheme is matched without regard to case, while the host keeps its spelling. A missing port
// becomes 443 for wss and 80 for ws, a missing path becomes "/", and a query straight after the
// host gets that slash in front: "?x=1" turns into "/?x=1".
TEST(WebSocketAddress, TakesApartWhatItCanUse) {
    struct Row {
        const char* url;
        bool secure;
        const char* host;
        std::uint16_t port;
        const char* target;
        // Names the port only when it differs from the scheme's default: 5200 stays for ws, while
        // an explicit 443 is dropped for wss. An IPv6 host is stored without brackets but gets
        // them back here, since "::1:8080" could not be split again.
        const char* hostHeader;
    };
    const Row rows[] = {
        {"ws://127.0.0.1:5200/ws", false, "127.0.0.1", 5200, "/ws", "127.0.0.1:5200"},
        {"WSS://Pvp.Example.com/pvp/Ana+1@x.com", true, "Pvp.Example.com", 443, "/pvp/Ana+1@x.com", "Pvp.Example.com"},
        {"wss://example.com:443", true, "example.com", 443, "/", "example.com"},
        {"ws://[::1]:8080/a?b=c", false, "::1", 8080, "/a?b=c", "[::1]:8080"},
        {"ws://host?x=1", false, "host", 80, "/?x=1", "host"},
    };
    for (const Row& row : rows) {
        const std::optional<WebSocketAddress> address = WebSocketAddress::Parse(row.url);
        // Ends the test at a refused address, because the checks below dereference the optional.
        ASSERT_TRUE(address.has_value()) << row.url;
        EXPECT_EQ(address->secure, row.secure) << row.url;
        EXPECT_EQ(address->host, row.host) << row.url;
        EXPECT_EQ(address->port, row.port) << row.url;
        EXPECT_EQ(address->target, row.target) << row.url;
        EXPECT_EQ(address->HostHeader(), row.hostHeader) << row.url;
    }
}

TEST(WebSocketAddress, RefusesWhatCouldBendTheRequest) {
    const char* refused[] = {
        "http://example.com/",
        "ws://",
        "ws:///path",
        "ws://user@example.com/",
        "ws://example.com:0/",
        "ws://example.com:65536/",
        "ws://example.com:/",
        "ws://exa mple.com/",
        "ws://example.com/a b",
        "ws://example.com/a#fragment",
        "ws://example.com/\r\nX",
        "ws://example.com/caf\xc3\xa9",
        "ws://[::1/",
        "ws://[not-ip]/",
    };
    for (const char* url : refused) {
        // Declared inside the loop so that a reason left by an earlier row cannot satisfy the
        // check for this one.
        std::string why;
        EXPECT_FALSE(WebSocketAddress::Parse(url, &why).has_value()) << url;
        EXPECT_FALSE(why.empty()) << url;
    }
}

// The client against the development backend's WebSocket endpoint.
class WebSocketBeastClientTest : public testing::Test {
protected:
    void SetUp() override {
        // Any token but "good" is turned down, whatever the first argument holds, so a test picks
        // acceptance or refusal by the token it passes to Request.
        m_backend.Sockets().SetTokenCheck([](const std::string&, const std::string& token) { return token == "good"; });
    }

    // The port is read from the running backend at the time of the call, so no fixed port has to
    // be free on the machine.
    WebSocketConnectRequest Request(std::string token = "good") const {
        WebSocketConnectRequest request;
        request.url = "ws://127.0.0.1:" + std::to_string(m_backend.Port()) + "/pvp/ana@example.com";
        request.headers = {{"X-Access-Token", std::move(token)}};
        return request;
    }

    // Declared before the client, so it is destroyed after it: the client goes away while its
    // server still exists.
    devbackend::TestBackend m_backend;
    WebSocketBeastClient m_client;
};

TEST_F(WebSocketBeastClientTest, ReceivesInPiecesOfTheAskedSizeAndSendsText) {
    std::unique_ptr<WebSocketConnection> connection = m_client.CreateConnection();
    EXPECT_EQ(connection->State(), WebSocketState::None);
    const WebSocketResult connected = ConnectAndWait(m_client, *connection, Request());
    ASSERT_FALSE(connected.Failed()) << connected.errorText;
    EXPECT_EQ(connection->State(), WebSocketState::Open);
    // The client can see the upgrade finish before the backend lists the peer, so the list is
    // awaited before front() is read.
    ASSERT_TRUE(PollUntil(m_client, [&] { return !m_backend.Sockets().Peers().empty(); }));
    const auto peer = m_backend.Sockets().Peers().front().id;

    // One 20000-byte frame comes out in pieces of at most the size asked for.
    std::string big(20000, ' ');
    for (std::size_t i = 0; i < big.size(); ++i) {
        // The letters make a lost or swapped piece visible. 8192 leaves 2 when divided by 26, so
        // full pieces start at 'a', 'c' and 'e', and exchanging two of them changes the joined
        // text.
        big[i] = static_cast<char>('a' + i % 26);
    }
    ASSERT_TRUE(m_backend.Sockets().SendText(peer, big));
    std::vector<WebSocketReceiveResult> pieces;
    // Asks for the next piece only after the previous one has arrived, so a single receive is
    // outstanding at a time, and stops at the piece marked as the end of the message.
    while (pieces.empty() || !pieces.back().endOfMessage) {
        std::optional<WebSocketReceiveResult> piece;
        connection->Receive(8192, [&](WebSocketReceiveResult result) { piece = std::move(result); });
        EXPECT_FALSE(piece.has_value()) << "completed inside Receive";
        ASSERT_TRUE(PollUntil(m_client, [&] { return piece.has_value(); }));
        ASSERT_FALSE(piece->Failed()) << piece->errorText;
        pieces.push_back(std::move(*piece));
    }
    std::string joined;
    for (const WebSocketReceiveResult& piece : pieces) {
        EXPECT_EQ(piece.kind, WebSocketMessageKind::Text);
        EXPECT_LE(piece.bytes.size(), 8192u);
        joined += piece.bytes;
    }
    // Two full pieces hold 16384 bytes, less than 20000, so at least three are needed. More are
    // allowed, because a receive may return less than the size asked for.
    EXPECT_GE(pieces.size(), 3u);
    EXPECT_EQ(joined, big);

    std::optional<WebSocketResult> sent;
    connection->SendText("hello", [&](WebSocketResult result) { sent = std::move(result); });
    EXPECT_FALSE(sent.has_value()) << "completed inside SendText";
    // The local completion and the arrival at the backend are separate events with no fixed order,
    // so both are awaited before either is checked.
    ASSERT_TRUE(PollUntil(m_client, [&] {
        const auto found = m_backend.Sockets().FindPeer(peer);
        return sent.has_value() && found && found->received.size() == 1;
    }));
    EXPECT_FALSE(sent->Failed()) << sent->errorText;
    EXPECT_EQ(m_backend.Sockets().FindPeer(peer)->received.front(), "hello");
}

TEST_F(WebSocketBeastClientTest, ClosesWithTheGivenCodeAndEndsClosed) {
    std::unique_ptr<WebSocketConnection> connection = m_client.CreateConnection();
    ASSERT_FALSE(ConnectAndWait(m_client, *connection, Request()).Failed());
    std::optional<WebSocketReceiveResult> received;
    // Started before Close so that a read is already outstanding when the server's close frame
    // comes back; its completion is checked further down.
    connection->Receive(8192, [&](WebSocketReceiveResult result) { received = std::move(result); });
    std::optional<WebSocketResult> closed;
    connection->Close(WebSocketCloseStatus::k_endpointUnavailable, "",
                      [&](WebSocketResult result) { closed = result; });
    // The state changes inside Close itself, before any poll, so a caller can tell at once that
    // the connection is going down.
    EXPECT_EQ(connection->State(), WebSocketState::CloseSent);
    // Close and the outstanding receive may complete in either order; the checks below need both.
    ASSERT_TRUE(PollUntil(m_client, [&] { return closed && received; }));
    EXPECT_FALSE(closed->Failed()) << closed->errorText;
    EXPECT_EQ(connection->State(), WebSocketState::Closed);
    // The outstanding receive sees the server's answer.
    EXPECT_EQ(received->kind, WebSocketMessageKind::Close) << received->errorText;
    EXPECT_EQ(received->closeStatus, WebSocketCloseStatus::k_endpointUnavailable);
    // The backend notes the close code in its own time, which can be after the client is already
    // Closed.
    ASSERT_TRUE(PollUntil(m_client, [&] { return m_backend.Sockets().Peers().front().closeCode.has_value(); }));
    EXPECT_EQ(m_backend.Sockets().Peers().front().closeCode, WebSocketCloseStatus::k_endpointUnavailable);

    // Sending on a closed connection still answers through the completion, with InvalidState, so a
    // caller needs no second path for errors.
    std::optional<WebSocketResult> late;
    connection->SendText("late", [&](WebSocketResult result) { late = std::move(result); });
    ASSERT_TRUE(PollUntil(m_client, [&] { return late.has_value(); }));
    EXPECT_EQ(late->error, WebSocketError::InvalidState);
}

TEST_F(WebSocketBeastClientTest, ConnectFailuresSayWhy) {
    // Listening but never accepting: the upgrade gets no answer.
    asio::io_context context;
    // Port 0 lets the system choose a free port. The system completes TCP connections for a
    // listening socket even if accept is never called, so the client gets connected and then waits
    // for an HTTP answer.
    tcp::acceptor silent(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    const std::string silentUrl = "ws://127.0.0.1:" + std::to_string(silent.local_endpoint().port()) + "/pvp/a";

    // Accepting, reading the upgrade request and closing without a word.
    tcp::acceptor closer(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    const std::string closerUrl = "ws://127.0.0.1:" + std::to_string(closer.local_endpoint().port()) + "/pvp/a";
    // Serves exactly one connection and blocks in accept until the "closed unanswered" row
    // connects. The request is read up to its blank line before closing, because closing a socket
    // with unread data can reset the connection instead of ending it in order.
    std::thread closing([&] {
        beast::error_code ignored;
        tcp::socket peer(context);
        closer.accept(peer, ignored);
        asio::streambuf request;
        asio::read_until(peer, request, "\r\n\r\n", ignored);
        peer.close(ignored);
    });

    // Started only to obtain a port and then stopped, which leaves a port number that nothing
    // listens on and makes the connect fail at once.
    devbackend::DevBackend stopped({KARVO_FIXTURES_DIR, 0});
    ASSERT_EQ(stopped.Start(), "");
    const std::string refusedUrl = "ws://127.0.0.1:" + std::to_string(stopped.Port()) + "/pvp/a";
    stopped.Stop();

    struct Row {
        std::string name;
        WebSocketConnectRequest request;
        WebSocketError error;
        std::string textPart;
    };
    WebSocketConnectRequest injected = Request();
    // The line break would let the value start a second header, so the client has to turn the
    // request down as invalid.
    injected.headers = {{"X-Access-Token", "good\r\nX-Evil: 1"}};
    std::vector<Row> rows = {
        {"token refused", Request("bad"), WebSocketError::UpgradeRefused, "HTTP 401"},
        {"no listener", {refusedUrl, {}, 1u << 20}, WebSocketError::CannotConnect, "connect"},
        {"no answer", {silentUrl, {}, 1u << 20}, WebSocketError::TimedOut, "timed out (no HTTP answer)"},
        {"closed unanswered", {closerUrl, {}, 1u << 20}, WebSocketError::ConnectionLost, "(no HTTP answer)"},
        {"bad address", {"http://127.0.0.1/", {}, 1u << 20}, WebSocketError::InvalidRequest, "bad address"},
        {"header injection", injected, WebSocketError::InvalidRequest, "header"},
    };
    // The short limits keep the row whose server never answers from holding up the test.
    WebSocketBeastClient quick({std::chrono::milliseconds(300), std::chrono::milliseconds(300), {}});
    for (Row& row : rows) {
        // A failed connect leaves its connection Aborted, so each row starts with a new one.
        std::unique_ptr<WebSocketConnection> connection = quick.CreateConnection();
        const WebSocketResult result = ConnectAndWait(quick, *connection, row.request);
        EXPECT_EQ(result.error, row.error) << row.name << ": " << result.errorText;
        EXPECT_NE(result.errorText.find(row.textPart), std::string::npos) << row.name << ": " << result.errorText;
        EXPECT_EQ(connection->State(), WebSocketState::Aborted) << row.name;
        // A status is named only when one came.
        EXPECT_EQ(result.errorText.find("HTTP 200"), std::string::npos) << row.name << ": " << result.errorText;
    }
    closing.join();
    // Two rows, the refused token and the injected header, are addressed to this backend; neither
    // may leave a peer behind.
    EXPECT_TRUE(m_backend.Sockets().Peers().empty());
}

TEST_F(WebSocketBeastClientTest, DestroyedConnectionDropsItsCompletions) {
    // Lives outside the inner block, so a completion that came after the connection's destruction
    // could still write to it and be noticed.
    bool called = false;
    {
        std::unique_ptr<WebSocketConnection> connection = m_client.CreateConnection();
        connection->Connect(Request(), [&](WebSocketResult) { called = true; });
    }
    // The aborted connect still has to unwind inside the io_context.
    for (int frame = 0; frame < 100; ++frame) {
        // There is no event to wait for, since the point is that nothing arrives; a fixed number
        // of polls stands in for a condition.
        m_client.Poll();
    }
    EXPECT_FALSE(called);
}

// --- wss: a certificate made here, a TLS WebSocket server on loopback ---

// Accepts wss upgrades on 127.0.0.1 on a thread of its own and records the
// server name each client sent (SNI).
class TlsWebSocketServer {
public:
    // Binding and listening happen here, so Port() is valid and clients can connect as soon as the
    // constructor returns.
    explicit TlsWebSocketServer(const Certificate& certificate) {
        m_tls.use_certificate_chain(asio::buffer(certificate.certificatePem));
        m_tls.use_private_key(asio::buffer(certificate.keyPem), ssl::context::pem);
        m_acceptor.open(tcp::v4());
        m_acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        m_acceptor.listen();
        // Has to be pending before the thread starts, because run() returns as soon as the context
        // has no work left.
        Accept();
        m_thread = std::thread([this] { m_context.run(); });
    }
    ~TlsWebSocketServer() {
        // The acceptor belongs to the server thread while run() is active, so it is closed there.
        // Stopping the context ends run() even with streams still open, and the join keeps the
        // members alive until the thread is done.
        asio::post(m_context, [this] {
            m_acceptor.close();
            m_context.stop();
        });
        m_thread.join();
    }

    std::uint16_t Port() const { return m_acceptor.local_endpoint().port(); }
    // Returns a copy taken under the lock, since the server thread may add a name while the test
    // reads.
    std::vector<std::string> ServerNames() const {
        std::lock_guard lock(m_mutex);
        return m_serverNames;
    }

private:
    using Stream = websocket::stream<ssl::stream<tcp::socket>>;

    void Accept() {
        m_acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
            if (error) {
                return;
            }
            // The handlers share ownership of the stream. A failed handshake or upgrade returns
            // without starting another operation, which drops the last reference and closes the
            // socket.
            auto stream = std::make_shared<Stream>(std::move(socket), m_tls);
            stream->next_layer().async_handshake(ssl::stream_base::server, [this, stream](beast::error_code tlsError) {
                if (tlsError) {
                    return;
                }
                // Null when the client sent no name, as with an IP literal. It is stored as an
                // empty string, so the list still shows that a handshake took place.
                const char* serverName =
                    SSL_get_servername(stream->next_layer().native_handle(), TLSEXT_NAMETYPE_host_name);
                {
                    std::lock_guard lock(m_mutex);
                    m_serverNames.push_back(serverName != nullptr ? serverName : "");
                }
                // Begins after the name has been stored, so a client that sees its connection open
                // can count on the name being there.
                stream->async_accept([stream](beast::error_code acceptError) {
                    if (!acceptError) {
                        Hold(stream);
                    }
                });
            });
            // Waits for the next client without waiting for this one's handshake. An accept error,
            // such as the one from closing the acceptor, returns earlier and ends the chain.
            Accept();
        });
    }

    // A read has to be outstanding for Beast to answer control frames such as close and ping.
    // Every successful read starts the next; an error ends the chain and releases the stream.
    static void Hold(const std::shared_ptr<Stream>& stream) {
        auto buffer = std::make_shared<beast::flat_buffer>();
        stream->async_read(*buffer, [stream, buffer](beast::error_code error, std::size_t) {
            if (!error) {
                Hold(stream);
            }
        });
    }

    asio::io_context m_context;
    ssl::context m_tls{ssl::context::tls_server};
    tcp::acceptor m_acceptor{m_context};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_serverNames;
    std::thread m_thread;
};

// Trust and name are checked separately: a trusted certificate with another name fails, and so
// does a matching name without trust. An IP literal is compared with the certificate's IP entries
// and is sent without SNI.
TEST(WebSocketBeastClientTls, ChecksTheChainAndTheHostNameAndSendsSni) {
    struct Row {
        const char* name;
        const char* subjectAltNames;
        const char* host;
        bool trusted;
        bool opens;
        const char* errorPart;
        const char* serverName;
    };
    const Row rows[] = {
        {"trusted, host name matches", "DNS:localhost", "localhost", true, true, "", "localhost"},
        {"trusted, IP literal matches", "IP:127.0.0.1", "127.0.0.1", true, true, "", ""},
        {"not trusted", "DNS:localhost", "localhost", false, false, "self-signed", "localhost"},
        {"trusted, other host name", "DNS:other.test", "localhost", true, false, "mismatch", "localhost"},
        {"trusted, other IP", "DNS:localhost", "127.0.0.1", true, false, "mismatch", ""},
    };
    for (const Row& row : rows) {
        const Certificate certificate = MakeCertificate(row.subjectAltNames);
        TlsWebSocketServer server(certificate);
        WebSocketClientOptions options;
        if (row.trusted) {
            options.extraTrustedCertificatesPem = certificate.certificatePem;
        }
        WebSocketBeastClient client(options);
        // Asking for the error before connecting makes a trust store that could not be set up show
        // as that, not as a failed handshake.
        ASSERT_EQ(client.TlsError(), "") << row.name;
        std::unique_ptr<WebSocketConnection> connection = client.CreateConnection();
        WebSocketConnectRequest request;
        request.url = "wss://" + std::string(row.host) + ":" + std::to_string(server.Port()) + "/pvp/ana@example.com";
        const WebSocketResult result = ConnectAndWait(client, *connection, request);
        if (row.opens) {
            EXPECT_FALSE(result.Failed()) << row.name << ": " << result.errorText;
            EXPECT_EQ(connection->State(), WebSocketState::Open) << row.name;
            ASSERT_TRUE(PollUntil(client, [&] { return !server.ServerNames().empty(); })) << row.name;
        } else {
            EXPECT_EQ(result.error, WebSocketError::SecureChannelFailed) << row.name << ": " << result.errorText;
            EXPECT_NE(result.errorText.find(row.errorPart), std::string::npos) << row.name << ": " << result.errorText;
        }
        // A client that rejects the certificate may break off before the server's handshake
        // completes, leaving no name, so the name is compared only when one was recorded.
        const std::vector<std::string> names = server.ServerNames();
        if (!names.empty()) {
            EXPECT_EQ(names.front(), row.serverName) << row.name;
        }
    }
}

// The trust store is set up by the first secure connection when nothing asked for it
// before: the peer check and the extra certificate apply to that connection too.
TEST(WebSocketBeastClientTls, FirstSecureConnectionSetsUpTheTrustStore) {
    const Certificate certificate = MakeCertificate("DNS:localhost");
    // The untrusted pass shows that the peer check is active on the very first connection; the
    // trusted pass alone would also succeed with no check at all.
    for (const bool trusted : {true, false}) {
        TlsWebSocketServer server(certificate);
        WebSocketClientOptions options;
        if (trusted) options.extraTrustedCertificatesPem = certificate.certificatePem;
        WebSocketBeastClient client(options);
        std::unique_ptr<WebSocketConnection> connection = client.CreateConnection();
        WebSocketConnectRequest request;
        request.url = "wss://localhost:" + std::to_string(server.Port()) + "/pvp/ana@example.com";
        const WebSocketResult result = ConnectAndWait(client, *connection, request);
        if (trusted) {
            EXPECT_FALSE(result.Failed()) << result.errorText;
            EXPECT_EQ(connection->State(), WebSocketState::Open);
        } else {
            EXPECT_EQ(result.error, WebSocketError::SecureChannelFailed) << result.errorText;
            EXPECT_NE(result.errorText.find("self-signed"), std::string::npos) << result.errorText;
        }
        // Asked only after the connect. Asking earlier would set up the trust store ahead of the
        // connection and take away the case under test.
        EXPECT_EQ(client.TlsError(), "");
    }
}

}  // namespace
}  // namespace platform
