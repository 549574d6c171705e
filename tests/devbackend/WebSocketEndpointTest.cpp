/*
 * Tests the backend's WebSocket endpoint from the client side: which upgrade requests it accepts,
 * what it records about its peers, and how it sends frames and closes. Each test starts its own
 * backend, whose token check accepts "token-of-" followed by the email in the path. A Client
 * upgrades first and then reads and writes with blocking calls, while the test looks at the same
 * connection through Sockets(). The endpoint updates its peers on another thread, so state that no
 * reply has confirmed is awaited with WaitFor.
 */
#include "devbackend/TestBackend.h"
#include "devbackend/WebSocketEndpoint.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "devbackend/DevBackend.h"

namespace devbackend {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// The server answers on its own thread; the bound only stops a broken one.
bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the deadline, so one that already holds succeeds at once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A plain blocking client: the test is the client here, the endpoint the subject.
class Client {
public:
    // Answers the status of the upgrade answer (101 when upgraded).
    unsigned Upgrade(std::uint16_t port, const std::string& target, std::optional<std::string> token) {
        tcp::socket socket(m_context);
        socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
        m_ws.emplace(std::move(socket));
        if (token) {
            // Beast calls the decorator on the upgrade request before sending it, which is the
            // place to add a header. The token is copied into it.
            m_ws->set_option(websocket::stream_base::decorator(
                [token = *token](websocket::request_type& request) { request.set("X-Access-Token", token); }));
        }
        // The asynchronous handshake keeps a refusal's answer (the blocking one drops it).
        websocket::response_type response;
        // The error is ignored on purpose: a refusal ends the handshake with one, but the status
        // has been stored in response by then.
        m_ws->async_handshake(response, "127.0.0.1", target, [](beast::error_code) {});
        // Returns once the handshake is done and no work is left. A context that ran out of work
        // stays stopped until it is restarted.
        m_context.run();
        m_context.restart();
        return response.result_int();
    }

    // Only valid after Upgrade, which creates the stream.
    websocket::stream<tcp::socket>& Socket() { return *m_ws; }

private:
    // Declared before the stream, so that it is destroyed after it; the socket needs its context
    // to the end.
    asio::io_context m_context;
    std::optional<websocket::stream<tcp::socket>> m_ws;
};

class WebSocketEndpointTest : public testing::Test {
protected:
    void SetUp() override {
        // Ties each token to one email, so a token can be valid and still belong to another
        // account.
        m_backend.Sockets().SetTokenCheck(
            [](const std::string& email, const std::string& token) { return token == "token-of-" + email; });
    }

    TestBackend m_backend;
};

TEST_F(WebSocketEndpointTest, UpgradesOnlyAValidTokenForThatAccount) {
    struct Row {
        const char* target;
        std::optional<std::string> token;
        unsigned status;
        const char* email;
    };
    // Path rules differ from form rules: "%40" becomes "@", but "+" stays a plus. A broken escape
    // gives 400. An empty email or a further path part matches no route and gives 404, even where
    // the token would fit.
    const Row rows[] = {
        {"/pvp/ana@example.com", "token-of-ana@example.com", 101, "ana@example.com"},
        {"/pvp/Ana+Pvp%40Example.com", "token-of-Ana+Pvp@Example.com", 101, "Ana+Pvp@Example.com"},
        {"/pvp/ana@example.com", std::nullopt, 401, nullptr},
        {"/pvp/ana@example.com", "", 401, nullptr},
        {"/pvp/ana@example.com", "forged", 401, nullptr},
        {"/pvp/ana@example.com", "token-of-bob@example.com", 401, nullptr},
        {"/pvp/ana%4", "token-of-ana@example.com", 400, nullptr},
        {"/pvp/", "token-of-", 404, nullptr},
        {"/pvp/ana@example.com/more", "token-of-ana@example.com", 404, nullptr},
        {"/ws/ana@example.com", "token-of-ana@example.com", 404, nullptr},
    };
    std::size_t upgraded = 0;
    for (const Row& row : rows) {
        Client client;
        EXPECT_EQ(client.Upgrade(m_backend.Port(), row.target, row.token), row.status) << row.target;
        if (row.email != nullptr) {
            ++upgraded;
            // The clients of earlier rows are gone by now, yet their peers still count: the list
            // keeps closed connections. After the second accepted row it holds 2.
            ASSERT_EQ(m_backend.Sockets().Peers().size(), upgraded) << row.target;
            const WebSocketEndpoint::Peer peer = m_backend.Sockets().Peers().back();
            // The path is kept as requested, with its escapes, while the email is the decoded
            // form.
            EXPECT_EQ(peer.path, row.target);
            EXPECT_EQ(peer.email, row.email);
        }
    }
    EXPECT_EQ(m_backend.Sockets().Peers().size(), upgraded);
    // Refused or not, every upgrade request is in the request log.
    EXPECT_EQ(m_backend.RequestLog().size(), std::size(rows));
}

TEST_F(WebSocketEndpointTest, WithoutATokenCheckNothingUpgrades) {
    // Removes the check that SetUp installed. The token would have passed it, so the 401 comes
    // from the missing check.
    m_backend.Sockets().SetTokenCheck(nullptr);
    Client client;
    EXPECT_EQ(client.Upgrade(m_backend.Port(), "/pvp/ana@example.com", "token-of-ana@example.com"), 401u);
}

TEST_F(WebSocketEndpointTest, RecordsWhatPeersSendAndHowTheyClose) {
    WebSocketEndpoint& sockets = m_backend.Sockets();
    // The echo gives the client something to wait for: once it is read, the server has handled the
    // text.
    sockets.SetMessageHandler(
        [&](WebSocketEndpoint::PeerId peer, const std::string& text) { sockets.SendText(peer, "echo " + text); });
    Client client;
    ASSERT_EQ(client.Upgrade(m_backend.Port(), "/pvp/ana@example.com", "token-of-ana@example.com"), 101u);
    auto& ws = client.Socket();
    ws.text(true);
    ws.write(asio::buffer(std::string("hello")));
    beast::flat_buffer answer;
    ws.read(answer);
    EXPECT_EQ(beast::buffers_to_string(answer.data()), "echo hello");
    ws.binary(true);
    ws.write(asio::buffer(std::string("\x01\x02", 2)));
    const WebSocketEndpoint::PeerId id = sockets.Peers().front().id;
    // Binary messages get no echo, so their arrival has to be awaited.
    ASSERT_TRUE(WaitFor([&] { return sockets.FindPeer(id)->binaryReceived == 1; }));
    // Binary messages are counted but not kept among the texts.
    EXPECT_EQ(sockets.FindPeer(id)->received, std::vector<std::string>{"hello"});
    ws.close(websocket::close_code::going_away);

    ASSERT_TRUE(WaitFor([&] { return !sockets.FindPeer(id)->open; }));
    const WebSocketEndpoint::Peer peer = *sockets.FindPeer(id);
    // What it sent goes with the connection; how it ended stays.
    EXPECT_TRUE(peer.received.empty());
    EXPECT_EQ(peer.binaryReceived, 1u);
    // The code for going_away, as the client sent it.
    EXPECT_EQ(peer.closeCode, 1001);
    EXPECT_FALSE(sockets.SendText(id, "too late"));
    // Only one peer ever connected, so this id belongs to nobody. Sending answers false for an
    // unknown peer as for a closed one.
    EXPECT_FALSE(sockets.SendText(id + 1, "nobody"));
}

TEST_F(WebSocketEndpointTest, SendsScriptedFramesAndCloses) {
    WebSocketEndpoint& sockets = m_backend.Sockets();
    Client client;
    ASSERT_EQ(client.Upgrade(m_backend.Port(), "/pvp/ana@example.com", "token-of-ana@example.com"), 101u);
    auto& ws = client.Socket();
    // The client may see the upgrade succeed before the server has listed the peer as open.
    ASSERT_TRUE(WaitFor([&] { return !sockets.Peers().empty() && sockets.Peers().front().open; }));
    const WebSocketEndpoint::PeerId id = sockets.Peers().front().id;

    // Frames as scripted: read_some stops at each frame's end.
    ASSERT_TRUE(sockets.SendText(id, "abcdefghij", {3, 3}));
    std::vector<std::string> frames;
    std::array<char, 64> buffer{};
    do {
        // The buffer is larger than any of the frames, so it never splits one.
        const std::size_t bytes = ws.read_some(asio::buffer(buffer));
        frames.emplace_back(buffer.data(), bytes);
    } while (!ws.is_message_done());
    EXPECT_EQ(frames, (std::vector<std::string>{"abc", "def", "ghij"}));
    EXPECT_TRUE(ws.got_text());

    ASSERT_TRUE(sockets.SendBinary(id, "xyz"));
    beast::flat_buffer message;
    ws.read(message);
    EXPECT_TRUE(ws.got_binary());

    ASSERT_TRUE(sockets.Close(id, 4000, "bye"));
    beast::error_code error;
    // The overload with an error code, since the other one would throw when the close arrives.
    ws.read(message, error);
    EXPECT_EQ(error, websocket::error::closed);
    EXPECT_EQ(ws.reason().code, 4000);
    EXPECT_EQ(std::string(ws.reason().reason.data(), ws.reason().reason.size()), "bye");
    // The read above made the client answer the close; the server handles that answer on its own
    // thread.
    ASSERT_TRUE(WaitFor([&] { return !sockets.FindPeer(id)->open; }));
    // Beast's client answers with the code it was given.
    EXPECT_EQ(sockets.FindPeer(id)->closeCode, 4000);
}

}  // namespace
}  // namespace devbackend
