#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Event.h"
#include "platform/WebSocketClient.h"

namespace engine {
class Engine;
}

namespace backend {

// The client end of the PvP channel: one WebSocket connection at a time that
// carries text messages both ways. It joins the pieces of each incoming text
// message and raises OnReceived once per message, drops binary messages, raises
// OnSent just before each message it sends, and raises OnClosed once for every
// connection it started, whatever ended it. It knows nothing of the messages'
// content. One instance lives for the whole run.
//
// Everything runs on the main loop: the transport is polled once per frame
// (Poll, or AttachTo an engine's input stage), and every handler runs from
// there, one message at a time, in arrival order.
class WebSocketWrapper {
public:
    static constexpr std::size_t k_receiveBufferBytes = 8192;
    // A bigger incoming message closes the connection with 1009.
    static constexpr std::size_t k_maxMessageBytes = 1u << 20;
    static constexpr std::string_view k_accessTokenHeader = "X-Access-Token";

    explicit WebSocketWrapper(std::unique_ptr<platform::WebSocketClient> client);
    ~WebSocketWrapper();
    WebSocketWrapper(const WebSocketWrapper&) = delete;
    WebSocketWrapper& operator=(const WebSocketWrapper&) = delete;

    // Polls the transport at the input stage of every frame of `engine`, which
    // must outlive this object (or see it detached by another AttachTo).
    void AttachTo(engine::Engine& engine);
    void Poll();

    // The channel of an account: the PvP base address, "/", and the e-mail
    // percent-encoded as one path segment.
    static std::string ChannelAddress(std::string_view pvpBase, std::string_view email);
    // Letters, digits and "-._~!$&'()*+,;=:@" stay as they are (RFC 3986 allows
    // them in a path segment); every other byte becomes %XX, upper-case hex.
    static std::string EncodePathSegment(std::string_view text);

    // Closes the current connection (and waits for that), then connects to
    // `address`, sending `accessToken` in the "X-Access-Token" header of the
    // upgrade request, and receives until the connection ends. The caller does not
    // wait. Of several calls in a row only the last one connects.
    void Init(std::string address, std::string accessToken);
    // Closes the current connection with 1001 and an empty description; done when
    // it has ended. Errors while closing are ignored.
    engine::AsyncOperation Close();
    // Raises OnSent, then sends one text message. Fails (with the reason) when there
    // is no open connection or the send fails; a failed send closes the
    // connection with 1000.
    engine::AsyncOperation Send(std::string text);
    // The current connection's state; Closed when there never was one.
    platform::WebSocketState State() const;

    // Handlers that throw are logged and do not stop the others' next message.
    engine::Event<const std::string&> OnReceived;
    engine::Event<const std::string&> OnSent;
    // (close code, reason): the peer's code and reason when it closed first; 1001
    // and "" after Close or a new Init; 1009 when a message above the limit came
    // in; 1006 and the error's text when connecting failed or the connection
    // broke, a failed send included (after which 1000 is sent).
    engine::Event<int, const std::string&> OnClosed;
    // Inside an OnClosed handler: whether a later Init ended that connection to
    // connect again (a replaced connection, not a lost one).
    bool ClosingReplacedConnection() const { return m_closingReplaced; }

private:
    struct Link;

    void CloseCurrent(std::function<void()> then);
    void Connect(std::string address, std::string accessToken);
    void OnConnected(Link& link, const platform::WebSocketResult& result);
    void ReceiveNext(Link& link);
    void OnFragment(Link& link, platform::WebSocketReceiveResult fragment);
    void OnCloseDone(Link& link);
    void CheckEnded(Link& link);
    void EndLink(Link& link);
    static void RecordEnd(Link& link, int code, std::string reason);
    void Raise(std::string_view what, const std::function<void()>& raise);

    std::unique_ptr<platform::WebSocketClient> m_client;
    // Each connection's completions point at its link; a link replaced inside
    // one of them waits here until the next Poll before it goes.
    std::unique_ptr<Link> m_link;
    std::vector<std::unique_ptr<Link>> m_retired;
    // Links found over outside a completion, reported on the next Poll.
    std::vector<Link*> m_deferredEnds;
    std::uint64_t m_initGeneration = 0;
    engine::Engine* m_engine = nullptr;
    engine::EventToken m_pollToken;
    bool m_closingReplaced = false;
};

}  // namespace backend
