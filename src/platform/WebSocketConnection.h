#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Connection states with the numbers the PvP status label shows.
enum class WebSocketState {
    None = 0,
    Connecting = 1,
    Open = 2,
    CloseSent = 3,
    CloseReceived = 4,
    Closed = 5,
    Aborted = 6,
};

// "None", "Connecting", "Open", "CloseSent", "CloseReceived", "Closed", "Aborted".
std::string_view WebSocketStateName(WebSocketState state);

// Close status codes (RFC 6455, section 7.4.1).
struct WebSocketCloseStatus {
    static constexpr int k_normalClosure = 1000;
    // "Going away"; the PvP client's name for it is EndpointUnavailable.
    static constexpr int k_endpointUnavailable = 1001;
    static constexpr int k_protocolError = 1002;
    // The peer's close frame carried no code. Never sent on the wire.
    static constexpr int k_noStatusReceived = 1005;
    // The connection ended without a close handshake. Never sent on the wire.
    static constexpr int k_abnormalClosure = 1006;
    static constexpr int k_invalidPayloadData = 1007;
    static constexpr int k_messageTooBig = 1009;
};

// The closed set of ways a WebSocket operation can fail.
enum class WebSocketError {
    None,
    // Not a ws:// or wss:// address we can use, or a header that would break the upgrade.
    InvalidRequest,
    // The call does not fit the connection's state (a send before it is open, a
    // second outstanding receive, ...).
    InvalidState,
    CannotResolve,
    CannotConnect,
    TimedOut,
    SecureChannelFailed,
    // The server answered the upgrade request with something other than 101.
    UpgradeRefused,
    // The connection broke, or was aborted, without a close handshake.
    ConnectionLost,
    // The peer sent a message above the limit; the transport closed with 1009.
    MessageTooBig,
    // The peer broke the protocol (bad frame, invalid UTF-8 in a text message); the
    // transport closed with 1002 or 1007.
    ProtocolError,
    Other,
};

struct WebSocketResult {
    WebSocketError error = WebSocketError::None;
    std::string errorText;

    bool Failed() const { return error != WebSocketError::None; }
    static WebSocketResult Failure(WebSocketError error, std::string text) { return {error, std::move(text)}; }
};

enum class WebSocketMessageKind { Text, Binary, Close };

// One piece of an incoming message, or the peer's close.
struct WebSocketReceiveResult {
    WebSocketError error = WebSocketError::None;
    std::string errorText;
    WebSocketMessageKind kind = WebSocketMessageKind::Text;
    // Text and Binary: this piece's bytes (at most the size asked for).
    std::string bytes;
    // Text and Binary: this piece ends its message.
    bool endOfMessage = false;
    // Close: the peer's code (k_noStatusReceived when it gave none). On a failure:
    // the code the transport closed with when it failed the connection itself
    // (1002, 1007, 1009), else 0.
    int closeStatus = 0;
    std::string closeDescription;

    bool Failed() const { return error != WebSocketError::None; }
};

using WebSocketHeaders = std::vector<std::pair<std::string, std::string>>;

struct WebSocketConnectRequest {
    static constexpr std::size_t k_defaultMaxMessageBytes = 1u << 20;

    // "ws://host[:port]/path" or "wss://...".
    std::string url;
    // Sent with the upgrade request, in order.
    WebSocketHeaders headers;
    // An incoming message above this many bytes fails the connection with 1009.
    std::size_t maxMessageBytes = k_defaultMaxMessageBytes;
};

using WebSocketCompletion = std::function<void(WebSocketResult result)>;
using WebSocketReceiveCompletion = std::function<void(WebSocketReceiveResult result)>;

// One client WebSocket connection, made by a WebSocketClient. Every completion
// runs from the client's Poll, never inside the call that started the work, and
// exactly once, unless the connection is destroyed first: destroying it aborts the
// connection and drops every completion still due. The client must outlive it.
class WebSocketConnection {
public:
    virtual ~WebSocketConnection() = default;

    virtual WebSocketState State() const = 0;

    // Once per connection: resolves, connects, sets up TLS for wss (certificate
    // chain and host name checked, SNI sent) and upgrades. Open on success,
    // Aborted on failure.
    virtual void Connect(WebSocketConnectRequest request, WebSocketCompletion done) = 0;
    // The next piece of the incoming stream, at most `maxBytes` of it; at most one
    // outstanding, and only while Open. Pings are answered inside. A close from the
    // peer is answered (echoing its code) before it is reported; the state is then
    // Closed.
    virtual void Receive(std::size_t maxBytes, WebSocketReceiveCompletion done) = 0;
    // One complete text message, sent after those sent before it. Only while Open.
    virtual void SendText(std::string bytes, WebSocketCompletion done) = 0;
    // Sends a close (CloseSent) after the messages already queued and completes when
    // the peer has answered (Closed) or the close handshake failed or timed out
    // (Aborted). Still connecting: aborts. Already closing: completes with that
    // close. Ended or never connected: completes at once, with nothing sent.
    virtual void Close(int status, std::string description, WebSocketCompletion done) = 0;
    // Drops the connection at once, without a close handshake: Aborted. The
    // completions still due report ConnectionLost.
    virtual void Abort() = 0;
};

}  // namespace platform
