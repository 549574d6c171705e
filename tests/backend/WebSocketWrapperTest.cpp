/*
 * Exercises the socket wrapper along two roads. The fixture runs it on a real transport against a
 * development backend over loopback: Open starts a connection and yields the server's peer id, the
 * test then acts from either end, and stepped engine frames carry the results into the recorded
 * messages and closes. The scripted transport covers failures instead, with no engine: it queues
 * every completion until the wrapper is polled, so a test decides exactly when a connect, send or
 * close finishes.
 */
#include "backend/WebSocketWrapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "devbackend/DevBackend.h"
#include "devbackend/TestBackend.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"
#include "platform/WebSocketBeastClient.h"

namespace backend {
namespace {

using platform::WebSocketState;
using PeerId = devbackend::WebSocketEndpoint::PeerId;
using Closed = std::pair<int, std::string>;

// The address must keep the email inside one path segment. A raw '/', '?' or '#' would end that
// segment, a raw '%' would read as the start of an escape, and other bytes are escaped one by one,
// so the two UTF-8 bytes of the accented letter become %C3%A9. Characters that a segment may hold,
// '+' and '@' among them, stay as written.
TEST(WebSocketWrapperAddress, PercentEncodesTheEmailAsOnePathSegment) {
    const std::pair<const char*, const char*> rows[] = {
        {"Ana+Pvp@Example.com", "Ana+Pvp@Example.com"},
        {"a.b-c_d~e!$&'()*,;=:@x", "a.b-c_d~e!$&'()*,;=:@x"},
        {"a b/c?d#e%f", "a%20b%2Fc%3Fd%23e%25f"},
        {"jos\xc3\xa9@x.com", "jos%C3%A9@x.com"},
        {"\r\n", "%0D%0A"},
    };
    for (const auto& [email, encoded] : rows) {
        EXPECT_EQ(WebSocketWrapper::ChannelAddress("ws://127.0.0.1:5200/pvp", email),
                  std::string("ws://127.0.0.1:5200/pvp/") + encoded)
            << email;
    }
}

// The wrapper on the real transport against the development backend, driven
// by engine frames.
class WebSocketWrapperTest : public testing::Test {
protected:
    // Real time, not engine time: the sockets answer on the machine's clock however many frames
    // are stepped.
    static constexpr std::chrono::seconds k_networkLimit{20};

    // The token check has to be in place before a test calls Init, since the backend decides on it
    // during the upgrade. It ties each token to one email, which lets a test present a well-formed
    // token that belongs to somebody else.
    void SetUp() override {
        m_backend.Sockets().SetTokenCheck(
            [](const std::string& email, const std::string& token) { return token == "token-of-" + email; });
        // The fixture's tests never poll the wrapper themselves; once it is attached, stepping the
        // harness is what moves it.
        m_wrapper.AttachTo(m_harness.GetEngine());
        m_wrapper.OnReceived.Add([this](const std::string& text) { m_received.push_back(text); });
        m_wrapper.OnClosed.Add([this](int code, const std::string& reason) { m_closed.emplace_back(code, reason); });
    }

    // Frames until `condition` holds. Loopback answers in milliseconds; the real
    // time bound only stops a broken run.
    bool RunUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + k_networkLimit;
        // The condition is tested before the deadline and before any step, so one that already
        // holds returns true without running a frame.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            m_harness.Step();
            std::this_thread::yield();
        }
        return true;
    }

    // The port is read from the running backend, and the email goes through the same encoding that
    // the address test checks.
    std::string Address(const std::string& email) const {
        return WebSocketWrapper::ChannelAddress("ws://127.0.0.1:" + std::to_string(m_backend.Port()) + "/pvp", email);
    }

    // Gives a copy of the peer at that position, or nothing while no such peer has connected, so a
    // wait can ask for a peer before it exists. The copy does not follow later changes; ask again
    // for fresh state.
    std::optional<devbackend::WebSocketEndpoint::Peer> Peer(std::size_t index) {
        const auto peers = m_backend.Sockets().Peers();
        return index < peers.size() ? std::optional(peers[index]) : std::nullopt;
    }

    // Init as `email` and frames until both ends are open; answers the server's peer.
    PeerId Open(const std::string& email) {
        // The number of peers before Init is the position the new one will take: with one earlier
        // peer, the new one is at index 1. This relies on closed peers staying in the list.
        const std::size_t index = m_backend.Sockets().Peers().size();
        m_wrapper.Init(Address(email), "token-of-" + email);
        // The client can be open before the test sees the peer on the server, so both are awaited.
        // EXPECT is used because ASSERT cannot be used in a function that returns a value; a
        // failed wait goes on to the return below.
        EXPECT_TRUE(RunUntil([&] {
            const auto peer = Peer(index);
            return m_wrapper.State() == WebSocketState::Open && peer && peer->open;
        }));
        const auto peer = Peer(index);
        // Zero stands for no peer, which is why some tests assert that the id is not 0 before
        // using it.
        return peer ? peer->id : 0;
    }

    // Members are destroyed in reverse order, so the wrapper goes while the engine it is attached
    // to and the backend still exist. Keep it declared after both.
    devbackend::TestBackend m_backend;
    engine::TestHarness m_harness;
    WebSocketWrapper m_wrapper{std::make_unique<platform::WebSocketBeastClient>()};
    std::vector<std::string> m_received;
    std::vector<Closed> m_closed;
};

// Each layout must give the same single event. The short text sent behind the long one exposes
// duplicates: had the long message been raised twice, the second entry would not be "next".
TEST_F(WebSocketWrapperTest, RaisesAMessageOnceHoweverItIsFragmented) {
    const PeerId peer = Open("ana@example.com");
    std::string text(16484, ' ');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The 26-letter cycle does not divide the fragment size: 8192 % 26 is 2, so the second
        // 8192-byte piece starts with 'c', not 'a'. Pieces that were swapped or lost therefore
        // change the text.
        text[i] = static_cast<char>('a' + i % 26);
    }
    // The first layout adds up to the full 16484 bytes, the second names no sizes, and the last
    // opens with an empty fragment.
    const std::vector<std::vector<std::size_t>> layouts = {{8192, 8192, 100}, {}, {1, 16383}, {0, 16484}};
    for (const auto& layout : layouts) {
        m_received.clear();
        ASSERT_TRUE(m_backend.Sockets().SendText(peer, text, layout));
        ASSERT_TRUE(m_backend.Sockets().SendText(peer, "next"));
        ASSERT_TRUE(RunUntil([&] { return m_received.size() == 2; })) << layout.size();
        EXPECT_EQ(m_received[0], text) << layout.size();
        EXPECT_EQ(m_received[1], "next");
    }
}

// A missing event cannot be waited for, so a text message follows on the same connection. Messages
// arrive in order, so once "after" is there the binary one has already been handled.
TEST_F(WebSocketWrapperTest, DropsBinaryMessages) {
    const PeerId peer = Open("ana@example.com");
    ASSERT_TRUE(m_backend.Sockets().SendBinary(peer, std::string(20000, '\x01')));
    ASSERT_TRUE(m_backend.Sockets().SendText(peer, "after"));
    ASSERT_TRUE(RunUntil([&] { return !m_received.empty(); }));
    EXPECT_EQ(m_received, std::vector<std::string>{"after"});
}

TEST_F(WebSocketWrapperTest, SendRaisesOnSentThenReachesTheServer) {
    std::vector<std::string> sent;
    m_wrapper.OnSent.Add([&](const std::string& text) { sent.push_back(text); });
    const PeerId peer = Open("ana@example.com");
    const engine::AsyncOperation first = m_wrapper.Send(R"({"type":"playerready"})");
    const engine::AsyncOperation second = m_wrapper.Send("second");
    // Checked before any frame has run, so OnSent must be raised inside Send itself and not when
    // the transport finishes.
    EXPECT_EQ(sent, (std::vector<std::string>{R"({"type":"playerready"})", "second"}));
    ASSERT_TRUE(RunUntil([&] { return m_backend.Sockets().FindPeer(peer)->received.size() == 2; }));
    EXPECT_EQ(m_backend.Sockets().FindPeer(peer)->received,
              (std::vector<std::string>{R"({"type":"playerready"})", "second"}));
    // The server holding both texts does not mean the client has seen its sends complete, so this
    // is awaited separately.
    ASSERT_TRUE(RunUntil([&] { return second.IsDone(); }));
    EXPECT_FALSE(first.Failed());
    EXPECT_FALSE(second.Failed());
}

TEST_F(WebSocketWrapperTest, ReInitClosesTheOldSocketWith1001First) {
    std::vector<std::size_t> peersSeenAtClose;
    // Notes how many peers the server knew at the moment of the close event, which fixes the order
    // of closing and reconnecting.
    m_wrapper.OnClosed.Add(
        [&](int, const std::string&) { peersSeenAtClose.push_back(m_backend.Sockets().Peers().size()); });
    const PeerId first = Open("ana@example.com");
    const PeerId second = Open("bob@example.com");
    ASSERT_NE(second, 0u);
    // The new connection may open before the server has read the old one's close frame, so the
    // code is awaited rather than read at once.
    ASSERT_TRUE(RunUntil([&] { return m_backend.Sockets().FindPeer(first)->closeCode.has_value(); }));
    EXPECT_EQ(m_backend.Sockets().FindPeer(first)->closeCode, 1001);
    EXPECT_EQ(m_backend.Sockets().FindPeer(second)->email, "bob@example.com");
    EXPECT_EQ(m_closed, (std::vector<Closed>{{1001, ""}}));
    // The old connection is reported closed before the new one is even asked for.
    EXPECT_EQ(peersSeenAtClose, std::vector<std::size_t>{1});
    ASSERT_TRUE(m_backend.Sockets().SendText(second, "to bob"));
    ASSERT_TRUE(RunUntil([&] { return !m_received.empty(); }));
}

TEST_F(WebSocketWrapperTest, ServerCloseIsAnsweredWith1000AndReported) {
    const PeerId peer = Open("ana@example.com");
    ASSERT_TRUE(m_backend.Sockets().Close(peer, 1000));
    ASSERT_TRUE(RunUntil([&] { return !m_closed.empty(); }));
    EXPECT_EQ(m_closed, (std::vector<Closed>{{1000, ""}}));
    EXPECT_EQ(m_wrapper.State(), WebSocketState::Closed);
    // The local report and the server's receipt of the answer are separate events, so the peer's
    // code needs its own wait.
    ASSERT_TRUE(RunUntil([&] { return m_backend.Sockets().FindPeer(peer)->closeCode.has_value(); }));
    EXPECT_EQ(m_backend.Sockets().FindPeer(peer)->closeCode, 1000);

    // Nothing follows a close, and a send now fails after raising OnSent.
    int sentRaised = 0;
    m_wrapper.OnSent.Add([&](const std::string&) { ++sentRaised; });
    const engine::AsyncOperation late = m_wrapper.Send("late");
    EXPECT_EQ(sentRaised, 1);
    EXPECT_TRUE(late.IsDone() && late.Failed());
    // Extra frames give a second close or a stray message the chance to show up before the counts
    // are checked.
    m_harness.RunFrames(10);
    EXPECT_TRUE(m_received.empty());
    EXPECT_EQ(m_closed.size(), 1u);
}

TEST_F(WebSocketWrapperTest, UpgradeWithoutAValidTokenIsRefused) {
    logging::ScopedLogCapture log;
    // No token, an unknown one, and one that is right for a different email: the last shows that
    // the token is matched to the address.
    const std::string tokens[] = {"", "forged", "token-of-bob@example.com"};
    for (const std::string& token : tokens) {
        // Cleared before Init, so the first entry below also shows that starting again after an
        // aborted attempt does not report a 1001 for the dead socket.
        m_closed.clear();
        m_wrapper.Init(Address("ana@example.com"), token);
        ASSERT_TRUE(RunUntil([&] { return !m_closed.empty(); })) << token;
        // 1006 is the code for a connection that ended without a close frame. It is reported
        // locally and never sent, and the HTTP status survives only in the reason text.
        EXPECT_EQ(m_closed.front().first, 1006) << token;
        EXPECT_NE(m_closed.front().second.find("HTTP 401"), std::string::npos) << m_closed.front().second;
        EXPECT_EQ(m_wrapper.State(), WebSocketState::Aborted);
    }
    EXPECT_TRUE(m_backend.Sockets().Peers().empty());
    // The refused tokens stay out of the log.
    for (const std::string& line : log.Texts()) {
        EXPECT_EQ(line.find("forged"), std::string::npos) << line;
        EXPECT_EQ(line.find("token-of-"), std::string::npos) << line;
    }
}

// The limit is inclusive: a message of exactly k_maxMessageBytes is raised, and one byte more
// closes the connection.
TEST_F(WebSocketWrapperTest, OversizedMessageClosesWith1009) {
    const PeerId peer = Open("ana@example.com");
    ASSERT_TRUE(m_backend.Sockets().SendText(peer, std::string(WebSocketWrapper::k_maxMessageBytes, 'a')));
    ASSERT_TRUE(RunUntil([&] { return m_received.size() == 1; }));
    EXPECT_EQ(m_received.front().size(), WebSocketWrapper::k_maxMessageBytes);
    // The limit is per message: the next one starts from nothing.
    ASSERT_TRUE(m_backend.Sockets().SendText(peer, "after the largest"));
    ASSERT_TRUE(RunUntil([&] { return m_received.size() == 2; }));

    ASSERT_TRUE(m_backend.Sockets().SendText(peer, std::string(WebSocketWrapper::k_maxMessageBytes + 1, 'a')));
    ASSERT_TRUE(RunUntil([&] { return !m_closed.empty(); }));
    EXPECT_EQ(m_closed.front().first, 1009);
    // Still two: no part of the oversized message was raised.
    EXPECT_EQ(m_received.size(), 2u);
    ASSERT_TRUE(RunUntil([&] { return m_backend.Sockets().FindPeer(peer)->closeCode.has_value(); }));
    EXPECT_EQ(m_backend.Sockets().FindPeer(peer)->closeCode, 1009);
}

// Guards against '+' being decoded as a space and against the case being folded; either would also
// make the token check fail, since it compares with the email as received.
TEST_F(WebSocketWrapperTest, EmailWithPlusAndCapitalsReachesTheBackendAsWritten) {
    const PeerId peer = Open("Ana+Pvp@Example.com");
    ASSERT_NE(peer, 0u);
    EXPECT_EQ(m_backend.Sockets().FindPeer(peer)->path, "/pvp/Ana+Pvp@Example.com");
    EXPECT_EQ(m_backend.Sockets().FindPeer(peer)->email, "Ana+Pvp@Example.com");
    const auto log = m_backend.RequestLog();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_NE(log.front().Header("X-Access-Token"), nullptr);
    EXPECT_EQ(*log.front().Header("X-Access-Token"), "token-of-Ana+Pvp@Example.com");
}

TEST_F(WebSocketWrapperTest, ThrowingHandlerIsLoggedAndTheNextMessageStillArrives) {
    logging::ScopedLogCapture log;
    // Joins the recording handler from SetUp, so one event has both a working and a throwing
    // listener.
    m_wrapper.OnReceived.Add([](const std::string& text) {
        if (text == "first") {
            throw std::runtime_error("listener broke");
        }
    });
    const PeerId peer = Open("ana@example.com");
    ASSERT_TRUE(m_backend.Sockets().SendText(peer, "first"));
    ASSERT_TRUE(m_backend.Sockets().SendText(peer, "second"));
    ASSERT_TRUE(RunUntil([&] { return m_received.size() == 2; }));
    EXPECT_EQ(m_wrapper.State(), WebSocketState::Open);
    EXPECT_TRUE(log.Contains("WebSocket: a message handler failed: listener broke"));
}

// Without a connection, Send still raises OnSent but hands back a failed operation, and Close is
// done at once without reporting a close that never happened.
TEST_F(WebSocketWrapperTest, NothingBeforeTheFirstInit) {
    EXPECT_EQ(m_wrapper.State(), WebSocketState::Closed);
    int sentRaised = 0;
    m_wrapper.OnSent.Add([&](const std::string&) { ++sentRaised; });
    const engine::AsyncOperation sent = m_wrapper.Send("nobody");
    EXPECT_EQ(sentRaised, 1);
    EXPECT_TRUE(sent.Failed());
    EXPECT_TRUE(m_wrapper.Close().IsDone());
    m_harness.RunFrames(3);
    EXPECT_TRUE(m_closed.empty());
}

// --- failure roads a real server cannot be made to take on cue ---

// A transport whose connections do what the test scripts; completions run on Poll.
class ScriptedSocketClient final : public platform::WebSocketClient {
public:
    // The outcome every connect and every send will get. A default result counts as success, so an
    // empty script connects normally.
    struct Script {
        platform::WebSocketResult connect;
        platform::WebSocketResult send;
    };
    // Held by shared pointer, so a test can still read what happened to a connection after the
    // wrapper has destroyed it.
    struct Record {
        WebSocketState state = WebSocketState::None;
        std::vector<int> closes;
        bool aborted = false;
    };

    explicit ScriptedSocketClient(Script script) : m_script(std::move(script)) {}

    // Records are added in order of creation, so their count is the number of connections the
    // wrapper asked for.
    std::unique_ptr<platform::WebSocketConnection> CreateConnection() override {
        m_records.push_back(std::make_shared<Record>());
        return std::make_unique<Connection>(*this, m_records.back());
    }
    void Poll() override {
        // The queue is taken out first, so work queued by a completion waits for the next Poll and
        // the loop does not walk a container that is growing.
        std::deque<std::function<void()>> due = std::move(m_due);
        m_due.clear();
        for (const auto& run : due) {
            run();
        }
    }

    const std::vector<std::shared_ptr<Record>>& Records() const { return m_records; }

private:
    class Connection final : public platform::WebSocketConnection {
    public:
        Connection(ScriptedSocketClient& client, std::shared_ptr<Record> record)
            : m_client(client), m_record(std::move(record)) {}

        WebSocketState State() const override { return m_record->state; }
        void Connect(platform::WebSocketConnectRequest, platform::WebSocketCompletion done) override {
            m_record->state = WebSocketState::Connecting;
            // The result is chosen when the completion runs, not when Connect is called. An Abort
            // in between thus turns a scripted success into a failure and keeps the state at
            // Aborted.
            Later([this, done] {
                const platform::WebSocketResult result =
                    m_record->aborted
                        ? platform::WebSocketResult::Failure(platform::WebSocketError::ConnectionLost, "aborted")
                        : m_client.m_script.connect;
                if (!m_record->aborted) {
                    m_record->state = result.Failed() ? WebSocketState::Aborted : WebSocketState::Open;
                }
                done(result);
            });
        }
        void Receive(std::size_t, platform::WebSocketReceiveCompletion) override {}  // the server stays silent
        void SendText(std::string, platform::WebSocketCompletion done) override {
            Later([this, done] { done(m_client.m_script.send); });
        }
        // The status is recorded at once, but the state becomes Closed only on a later Poll.
        void Close(int status, std::string, platform::WebSocketCompletion done) override {
            m_record->closes.push_back(status);
            Later([this, done] {
                m_record->state = WebSocketState::Closed;
                done({});
            });
        }
        void Abort() override {
            m_record->aborted = true;
            m_record->state = WebSocketState::Aborted;
        }

    private:
        // Like a real transport, a destroyed connection's completions never run.
        void Later(std::function<void()> work) {
            // The queued work captures a raw connection pointer. The connection holds the only
            // lasting strong reference to the flag, so after its destruction the lock fails and
            // the work is skipped instead of touching freed memory.
            m_client.m_due.push_back([alive = std::weak_ptr<bool>(m_alive), work = std::move(work)] {
                if (alive.lock()) {
                    work();
                }
            });
        }

        ScriptedSocketClient& m_client;
        std::shared_ptr<Record> m_record;
        std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    };

    Script m_script;
    std::vector<std::shared_ptr<Record>> m_records;
    std::deque<std::function<void()>> m_due;
};

// The wrapper takes ownership of the client, so the plain pointer is good only while the wrapper
// lives. The close handler captures this object's address, so it must not be copied or moved after
// construction.
struct ScriptedWrapper {
    explicit ScriptedWrapper(ScriptedSocketClient::Script script) {
        auto owned = std::make_unique<ScriptedSocketClient>(std::move(script));
        client = owned.get();
        wrapper = std::make_unique<WebSocketWrapper>(std::move(owned));
        wrapper->OnClosed.Add([this](int code, const std::string& reason) { closed.emplace_back(code, reason); });
    }
    // With no engine attached, one Poll plays the part of one frame.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            wrapper->Poll();
        }
    }

    ScriptedSocketClient* client = nullptr;
    std::unique_ptr<WebSocketWrapper> wrapper;
    std::vector<Closed> closed;
};

// Two codes are involved: the socket is closed with 1000, while the listener gets 1006 with the
// text of the failed send.
TEST(WebSocketWrapperFailures, FailedSendClosesWith1000AndIsReported) {
    logging::ScopedLogCapture log;
    ScriptedWrapper scripted(
        {{}, platform::WebSocketResult::Failure(platform::WebSocketError::ConnectionLost, "send: broken pipe")});
    std::vector<std::string> sent;
    scripted.wrapper->OnSent.Add([&](const std::string& text) { sent.push_back(text); });
    scripted.wrapper->Init("ws://pvp.test/pvp/ana@example.com", "token");
    scripted.Frames(1);
    ASSERT_EQ(scripted.wrapper->State(), WebSocketState::Open);

    const engine::AsyncOperation operation = scripted.wrapper->Send("move");
    EXPECT_EQ(sent, std::vector<std::string>{"move"});
    // The send's failure and the completion of the close it causes fall on different Polls, so a
    // single frame would not be enough.
    scripted.Frames(3);
    EXPECT_TRUE(operation.IsDone() && operation.Failed());
    EXPECT_EQ(operation.Error(), "send: broken pipe");
    EXPECT_EQ(scripted.client->Records().front()->closes, std::vector<int>{1000});
    EXPECT_EQ(scripted.closed, (std::vector<Closed>{{1006, "send: broken pipe"}}));
    EXPECT_TRUE(log.Contains("WebSocket error: send: broken pipe"));
}

TEST(WebSocketWrapperFailures, FailedConnectIsLoggedAndReported) {
    logging::ScopedLogCapture log;
    ScriptedWrapper scripted(
        {platform::WebSocketResult::Failure(platform::WebSocketError::CannotConnect, "connect: refused"), {}});
    scripted.wrapper->Init("ws://pvp.test/pvp/ana@example.com", "token");
    scripted.Frames(3);
    EXPECT_EQ(scripted.wrapper->State(), WebSocketState::Aborted);
    EXPECT_EQ(scripted.closed, (std::vector<Closed>{{1006, "connect: refused"}}));
    EXPECT_TRUE(log.Contains("WebSocket error: connect: refused"));
}

// Three Inits with no frame between them make only two connections and one close report, so an
// Init replaced while it is still waiting never opens a socket.
TEST(WebSocketWrapperFailures, OnlyTheLastOfSeveralInitsConnects) {
    ScriptedWrapper scripted({});
    scripted.wrapper->Init("ws://pvp.test/pvp/a", "token");
    scripted.wrapper->Init("ws://pvp.test/pvp/b", "token");
    scripted.wrapper->Init("ws://pvp.test/pvp/c", "token");
    scripted.Frames(5);
    const auto& records = scripted.client->Records();
    ASSERT_EQ(records.size(), 2u);
    // The first was still connecting: dropped, not left to open beside the new one.
    EXPECT_TRUE(records[0]->aborted);
    EXPECT_EQ(records[1]->state, WebSocketState::Open);
    EXPECT_EQ(scripted.closed, (std::vector<Closed>{{1001, ""}}));
}

}  // namespace
}  // namespace backend
