/*
 * Runs WebSocket client connections on one io_context, with plain TCP or TLS beneath. A
 * BeastConnection is the caller's handle; once the address is parsed it creates a BeastSession,
 * which does the work and stays alive through its pending handlers, even after the handle is gone.
 * Connecting goes through resolve, TCP connect, TLS for wss and the upgrade; a failure in one of
 * these steps ends in FailConnect. Texts and closes share one queue, written in order and one at a
 * time, while receives run beside it. Completions run from Poll, not inside the call that asked
 * for them.
 */
#include "platform/WebSocketBeastClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "engine/LifetimeToken.h"
#include "platform/HeaderText.h"
#include "platform/IoContextPoll.h"
#include "platform/TlsClientContext.h"
#include "platform/WebSocketAddress.h"

namespace platform {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using ErrorCode = beast::error_code;

struct WebSocketBeastClient::Impl {
    WebSocketClientOptions options;
    TlsClientContext tls;
    // Declared last and so destroyed first: sessions that die with its queued handlers still find
    // the options and the TLS context they refer to.
    asio::io_context context;

    // Members are initialised in declaration order, so options has to stay ahead of tls, which
    // reads the certificates from it; clientOptions has been moved from by then.
    explicit Impl(WebSocketClientOptions clientOptions)
        : options(std::move(clientOptions)), tls(options.extraTrustedCertificatesPem, "WebSocket client") {}
};

namespace {

bool IsTerminal(WebSocketState state) { return state == WebSocketState::Closed || state == WebSocketState::Aborted; }

// The one place where a Beast, Asio or OpenSSL outcome becomes ours, with the
// close code the transport sent when it failed the connection itself.
struct MappedError {
    WebSocketError error = WebSocketError::Other;
    int closeStatus = 0;
};

// The tests run from the specific to the general, and the first match wins. `connecting` tells the
// road to Open from the time after it, since one error code can mean a different thing in each.
MappedError MapError(const ErrorCode& error, bool connecting) {
    if (error == websocket::error::message_too_big) {
        return {WebSocketError::MessageTooBig, WebSocketCloseStatus::k_messageTooBig};
    }
    // Stands ahead of the broader protocol_violation condition, so that text which is not valid
    // UTF-8 keeps its own close code.
    if (error == websocket::error::bad_frame_payload) {
        return {WebSocketError::ProtocolError, WebSocketCloseStatus::k_invalidPayloadData};
    }
    if (error == websocket::condition::protocol_violation) {
        return {WebSocketError::ProtocolError, WebSocketCloseStatus::k_protocolError};
    }
    if (error == websocket::error::upgrade_declined || error == websocket::condition::handshake_failed) {
        return {WebSocketError::UpgradeRefused};
    }
    if (error == beast::error::timeout || error == asio::error::timed_out) {
        return {WebSocketError::TimedOut};
    }
    // Before Open a TLS error means that no secure channel came about; afterwards the same
    // category only says that a working connection broke. stream_truncated is a peer that closed
    // TCP without ending TLS first.
    if (error.category() == asio::error::get_ssl_category() || error == ssl::error::stream_truncated) {
        return {connecting ? WebSocketError::SecureChannelFailed : WebSocketError::ConnectionLost};
    }
    if (error == asio::error::host_not_found || error == asio::error::host_not_found_try_again ||
        error == asio::error::no_data || error == asio::error::no_recovery) {
        return {WebSocketError::CannotResolve};
    }
    if (error == asio::error::connection_refused || error == asio::error::network_unreachable ||
        error == asio::error::host_unreachable) {
        return {connecting ? WebSocketError::CannotConnect : WebSocketError::ConnectionLost};
    }
    if (error == asio::error::operation_aborted || error == asio::error::eof ||
        error == asio::error::connection_reset || error == asio::error::connection_aborted ||
        error == asio::error::broken_pipe || error == asio::error::bad_descriptor ||
        error == websocket::error::closed || error == beast::http::error::end_of_stream) {
        return {WebSocketError::ConnectionLost};
    }
    return {WebSocketError::Other};
}

// What the handle sees of a session; the stream type stays inside.
class Session {
public:
    virtual ~Session() = default;

    WebSocketState State() const { return m_state; }

    virtual void Connect(WebSocketAddress address, WebSocketConnectRequest request, WebSocketCompletion done) = 0;
    virtual void Receive(std::size_t maxBytes, WebSocketReceiveCompletion done) = 0;
    virtual void SendText(std::string bytes, WebSocketCompletion done) = 0;
    virtual void Close(int status, std::string description, WebSocketCompletion done) = 0;
    virtual void Abort() = 0;
    // The handle is gone: no completion runs any more, and the connection is dropped.
    virtual void Detach() = 0;

protected:
    WebSocketState m_state = WebSocketState::None;
};

template <bool Secure>
class BeastSession final : public Session, public std::enable_shared_from_this<BeastSession<Secure>> {
public:
    using NextLayer = std::conditional_t<Secure, ssl::stream<tcp::socket>, tcp::socket>;

    // Prepare has to run before Context, which dereferences the optional it fills. A failed set-up
    // still leaves a context to build the stream on, so the constructor goes through and Connect
    // reports the error.
    explicit BeastSession(WebSocketBeastClient::Impl& client)
        : m_client(client), m_resolver(client.context), m_connectTimer(client.context) {
        if constexpr (Secure) {
            client.tls.Prepare();
            m_ws.emplace(client.context, client.tls.Context());
        } else {
            m_ws.emplace(client.context);
        }
    }

    // Checks the request, then starts the deadline and the name resolution; the On... handlers
    // carry on from there. The state leaves None before the checks, so a refused request uses the
    // session up as well.
    void Connect(WebSocketAddress address, WebSocketConnectRequest request, WebSocketCompletion done) override {
        if (m_state != WebSocketState::None) {
            Post(std::move(done), WebSocketResult::Failure(WebSocketError::InvalidState, "already connected once"));
            return;
        }
        m_state = WebSocketState::Connecting;
        m_connectDone = std::move(done);
        m_address = std::move(address);
        m_headers = std::move(request.headers);
        // Checked before any network step, so a refused header costs no traffic and the peer sees
        // nothing of the request.
        for (const auto& [name, value] : m_headers) {
            if (!SafeHeaderName(name) || !SafeHeaderText(value)) {
                PostConnectFailure(WebSocketError::InvalidRequest, "bad upgrade header");
                return;
            }
        }
        if constexpr (Secure) {
            if (const std::string& tlsError = m_client.tls.Prepare(); !tlsError.empty()) {
                PostConnectFailure(WebSocketError::SecureChannelFailed, tlsError);
                return;
            }
        }
        // The limit is kept here, not by Beast: a connection Beast fails itself is torn
        // down after a single read, with the rest of the message unread, and a socket
        // closed on unread bytes sends a reset that can end the peer's side before it has
        // read our close frame. Ours closes with the handshake, which reads the rest away.
        m_maxMessageBytes = request.maxMessageBytes;
        m_ws->read_message_max(0);
        // One deadline for the whole road to Open; on expiry the socket is closed,
        // which fails whichever step is running.
        m_connectTimer.expires_after(m_client.options.connectTimeout);
        m_connectTimer.async_wait([self = Self()](const ErrorCode& error) {
            // A cancelled timer arrives with an error. The state test covers an expiry that was
            // already queued when the connection opened or was aborted. m_timedOut lets
            // FailConnect report TimedOut, as the closed socket itself only yields
            // operation_aborted.
            if (!error && self->m_state == WebSocketState::Connecting) {
                self->m_timedOut = true;
                self->DropSocket();
            }
        });
        m_resolver.async_resolve(m_address.host, std::to_string(m_address.port),
                                 [self = Self()](const ErrorCode& error, tcp::resolver::results_type results) {
                                     self->OnResolved(error, std::move(results));
                                 });
    }

    void Receive(std::size_t maxBytes, WebSocketReceiveCompletion done) override {
        // One receive at a time: a second would resize m_readBuffer while Beast is still reading
        // into it.
        if (m_receiveDone || m_state != WebSocketState::Open) {
            WebSocketReceiveResult refused;
            refused.error = WebSocketError::InvalidState;
            refused.errorText = m_receiveDone ? "a receive is outstanding already"
                                              : "not open (" + std::string(WebSocketStateName(m_state)) + ")";
            Post(std::move(done), std::move(refused));
            return;
        }
        m_receiveDone = std::move(done);
        // A read into an empty buffer could make no progress, so 0 counts as 1. A message longer
        // than the buffer comes in parts: 2500 bytes with maxBytes 1000 take at least three
        // receives, and only the last has endOfMessage set.
        m_readBuffer.resize(std::max<std::size_t>(1, maxBytes));
        m_ws->async_read_some(asio::buffer(m_readBuffer), [self = Self()](const ErrorCode& error, std::size_t bytes) {
            self->OnRead(error, bytes);
        });
    }

    void SendText(std::string bytes, WebSocketCompletion done) override {
        if (m_state != WebSocketState::Open) {
            Post(std::move(done),
                 WebSocketResult::Failure(WebSocketError::InvalidState,
                                          "not open (" + std::string(WebSocketStateName(m_state)) + ")"));
            return;
        }
        // Success is reported once Beast has written the message, which says nothing about the
        // peer having read it.
        m_outgoing.push_back({false, std::move(bytes), 0, {}, std::move(done)});
        PumpWrites();
    }

    // Closing is accepted in each state. Without an open connection it succeeds at once, though
    // the completion is still posted.
    void Close(int status, std::string description, WebSocketCompletion done) override {
        switch (m_state) {
            // An unfinished connect has no WebSocket to close, so it is aborted. Its own
            // completion then reports the failure, while this close counts as a success.
            case WebSocketState::Connecting: Abort(); [[fallthrough]];
            case WebSocketState::None:
            case WebSocketState::Closed:
            case WebSocketState::Aborted: Post(std::move(done), WebSocketResult{}); return;
            // A close is already under way: this one shares its outcome, and its own status and
            // description are dropped.
            case WebSocketState::CloseSent: m_closeWaiters.push_back(std::move(done)); return;
            case WebSocketState::Open:
            case WebSocketState::CloseReceived:
                // The state changes now, though the frame waits behind the texts already queued.
                // From here on SendText refuses, so no text can land behind the close.
                m_state = WebSocketState::CloseSent;
                m_outgoing.push_back({true, {}, status, std::move(description), std::move(done)});
                PumpWrites();
                return;
        }
    }

    void Abort() override {
        if (IsTerminal(m_state)) {
            return;
        }
        // The state changes at once; the operations cut off by DropSocket report their failure
        // later, through their handlers.
        m_state = WebSocketState::Aborted;
        DropSocket();
    }

    void Detach() override {
        // The flag stops completions that are already posted, since those sit in a queued handler
        // and not in a member. The members are emptied too, which frees whatever the completions
        // captured without waiting for the last handler.
        m_detached = true;
        m_connectDone = nullptr;
        m_receiveDone = nullptr;
        for (Outgoing& outgoing : m_outgoing) {
            outgoing.done = nullptr;
        }
        m_closeWaiters.clear();
        Abort();
    }

private:
    // One entry of the write queue: a text message uses `bytes`, a close uses `status` and
    // `description`. It owns the data because asio::buffer only points at it until the write's
    // handler has run.
    struct Outgoing {
        bool close = false;
        std::string bytes;
        int status = 0;
        std::string description;
        WebSocketCompletion done;
    };

    // Each asynchronous handler captures this, so the session outlives its pending operations. It
    // needs a shared_ptr owner to exist already, which is why the constructor starts nothing.
    std::shared_ptr<BeastSession> Self() { return this->shared_from_this(); }

    // Runs a completion on a later turn of the context, so that a refusal does not call back while
    // the caller is still inside Connect, Receive, SendText or Close.
    template <class Completion, class Result>
    void Post(Completion done, Result result) {
        asio::post(m_client.context, [self = Self(), done = std::move(done), result = std::move(result)]() mutable {
            self->Deliver(done, std::move(result));
        });
    }

    // Moves the completion out first: it may start the next operation of this
    // connection, or destroy the handle.
    template <class Completion, class Result>
    void Deliver(Completion& done, Result result) {
        Completion call = std::move(done);
        // A moved-from completion is not sure to test as empty, and Receive takes a non-empty
        // m_receiveDone to mean that a receive is outstanding.
        done = nullptr;
        if (call && !m_detached) {
            call(std::move(result));
        }
    }

    // The first terminal state stays: a handler that runs after Abort cannot turn Aborted into
    // Closed.
    void SetTerminal(WebSocketState terminal) {
        if (!IsTerminal(m_state)) {
            m_state = terminal;
        }
    }

    // Cuts the connection without a close frame or a TLS shutdown. Pending resolve, timer, read
    // and write operations end with an error, and their handlers still run.
    void DropSocket() {
        ErrorCode ignored;
        m_resolver.cancel();
        m_connectTimer.cancel();
        beast::get_lowest_layer(*m_ws).close(ignored);
    }

    // For refusals inside Connect, before the timer and the resolver have started, so there is
    // nothing to cancel. The completion is posted because the caller is still in the call.
    void PostConnectFailure(WebSocketError error, std::string text) {
        SetTerminal(WebSocketState::Aborted);
        Post(std::move(m_connectDone), WebSocketResult::Failure(error, std::move(text)));
    }

    // The common end of the asynchronous connect steps. A passed deadline takes precedence over an
    // abort, and an abort over the step's own error. A deadline that expires during the upgrade,
    // with no answer read, gives "upgrade: timed out (no HTTP answer)".
    void FailConnect(const ErrorCode& error, std::string_view step, std::string detail = {}) {
        m_connectTimer.cancel();
        // Has to be read before SetTerminal, after which the state is Aborted whatever the cause
        // was.
        const bool aborted = m_state == WebSocketState::Aborted && !m_timedOut;
        SetTerminal(WebSocketState::Aborted);
        ErrorCode ignored;
        beast::get_lowest_layer(*m_ws).close(ignored);
        WebSocketResult result;
        if (m_timedOut) {
            result = WebSocketResult::Failure(WebSocketError::TimedOut, std::string(step) + ": timed out");
        } else if (aborted) {
            result = WebSocketResult::Failure(WebSocketError::ConnectionLost, std::string(step) + ": aborted");
        } else {
            result = WebSocketResult::Failure(MapError(error, true).error, std::string(step) + ": " + error.message());
        }
        if (!detail.empty()) {
            result.errorText += " (" + detail + ")";
        }
        Deliver(m_connectDone, std::move(result));
    }

    bool StillConnecting() const { return m_state == WebSocketState::Connecting; }

    void OnResolved(const ErrorCode& error, tcp::resolver::results_type results) {
        // A step can succeed and have its handler queued just before Abort is called. The state
        // test catches that and treats the success as operation_aborted; the later steps do the
        // same.
        if (error || !StillConnecting()) {
            FailConnect(error ? error : asio::error::operation_aborted, "resolve " + m_address.host);
            return;
        }
        // Tries the resolved endpoints in turn until one accepts, so an error here means that none
        // did.
        asio::async_connect(
            beast::get_lowest_layer(*m_ws), results,
            [self = Self()](const ErrorCode& connectError, const tcp::endpoint&) { self->OnConnected(connectError); });
    }

    void OnConnected(const ErrorCode& error) {
        if (error || !StillConnecting()) {
            FailConnect(error ? error : asio::error::operation_aborted, "connect");
            return;
        }
        ErrorCode ignored;
        // Turns off Nagle's algorithm, so small messages leave without waiting for earlier ones to
        // be acknowledged. A failure costs only latency and is ignored.
        beast::get_lowest_layer(*m_ws).set_option(tcp::no_delay(true), ignored);
        if constexpr (Secure) {
            SSL* handle = m_ws->next_layer().native_handle();
            // Has to come before the handshake: SNI travels in its first message, and the
            // certificate is checked while it runs.
            const bool configured = TlsClientContext::ExpectPeer(handle, m_address.host, m_address.HostIsIpLiteral());
            if (!configured) {
                FailConnect(asio::error::invalid_argument, "TLS set-up", "cannot check the host name");
                return;
            }
            m_ws->next_layer().async_handshake(
                ssl::stream_base::client, [self = Self()](const ErrorCode& tlsError) { self->OnTlsDone(tlsError); });
        } else {
            Upgrade();
        }
    }

    void OnTlsDone([[maybe_unused]] const ErrorCode& error) {
        if constexpr (Secure) {
            if (error || !StillConnecting()) {
                std::string detail;
                if (error) {
                    // The error's own message does not say why a certificate was refused; this
                    // adds the reason in brackets. It stays empty when the handshake broke for
                    // another cause.
                    detail = TlsClientContext::VerifyFailure(m_ws->next_layer().native_handle());
                }
                FailConnect(error ? error : asio::error::operation_aborted, "TLS handshake", std::move(detail));
                return;
            }
            Upgrade();
        }
    }

    void Upgrade() {
        // The decorator takes its own copy of the headers. set replaces a field of the same name,
        // so of two headers with one name the last counts.
        m_ws->set_option(websocket::stream_base::decorator([headers = m_headers](websocket::request_type& request) {
            for (const auto& [name, value] : headers) {
                request.set(name, value);
            }
        }));
        // Status 0 until an answer is read: Beast leaves the response untouched
        // when none came, and a default response would read as "200".
        m_upgradeResponse = {};
        m_upgradeResponse.result(0u);
        m_ws->async_handshake(m_upgradeResponse, m_address.HostHeader(), m_address.target,
                              [self = Self()](const ErrorCode& error) { self->OnUpgraded(error); });
    }

    void OnUpgraded(const ErrorCode& error) {
        if (error || !StillConnecting()) {
            std::string detail;
            if (error) {
                // A server that answers the upgrade with 403 gives "HTTP 403"; status 0 means that
                // the connection failed before an answer was read.
                detail = m_upgradeResponse.result_int() != 0 ? "HTTP " + std::to_string(m_upgradeResponse.result_int())
                                                             : std::string("no HTTP answer");
            }
            FailConnect(error ? error : asio::error::operation_aborted, "upgrade", std::move(detail));
            return;
        }
        m_connectTimer.cancel();
        m_state = WebSocketState::Open;
        // From now on the stream's own timer bounds the close handshake; an idle
        // connection is fine.
        websocket::stream_base::timeout timeouts{};
        // Beast applies this timeout to the opening handshake as well, so it is set only now;
        // until here connectTimeout was the one limit.
        timeouts.handshake_timeout = m_client.options.closeTimeout;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        m_ws->set_option(timeouts);
        // The state is Open already, so the completion may call Receive or SendText straight away.
        Deliver(m_connectDone, WebSocketResult{});
    }

    void OnRead(const ErrorCode& error, std::size_t bytes) {
        if (error == asio::error::operation_aborted && (m_closing || m_closeOutcome)) {
            // Beast reads the answer to our close itself and cancels the receive;
            // the receive reports that answer once the close is done.
            if (m_closing) {
                // The two handlers can run in either order. Here the close is still running, so
                // m_receiveDone is kept for OnCloseDone; in the other branch the stored outcome is
                // ready to report.
                m_receiveAwaitsClose = true;
            } else {
                Deliver(m_receiveDone, CloseResult(*m_closeOutcome));
            }
            return;
        }
        WebSocketReceiveResult result;
        if (!error) {
            // Counts the whole message, not one read. With a limit of 10 and reads of 4 bytes the
            // sum goes 4, 8, 12: the first two parts are delivered and the third closes the
            // connection. A message of exactly 10 bytes passes.
            m_messageBytes += bytes;
            if (m_maxMessageBytes != 0 && m_messageBytes > m_maxMessageBytes) {
                CloseTooBig();
                return;
            }
            result.kind = m_ws->got_text() ? WebSocketMessageKind::Text : WebSocketMessageKind::Binary;
            result.bytes.assign(m_readBuffer.data(), bytes);
            result.endOfMessage = m_ws->is_message_done();
            if (result.endOfMessage) {
                m_messageBytes = 0;
            }
        } else if (error == websocket::error::closed) {
            // Beast has answered the peer's close (or the peer has answered ours).
            SetTerminal(WebSocketState::Closed);
            // The empty outcome stands for a close that succeeded, so the result carries the
            // peer's code and description.
            result = CloseResult({});
        } else {
            SetTerminal(WebSocketState::Aborted);
            const MappedError mapped = MapError(error, false);
            result.error = mapped.error;
            result.closeStatus = mapped.closeStatus;
            result.errorText = "receive: " + error.message();
        }
        Deliver(m_receiveDone, std::move(result));
    }

    // A message over the limit ends the connection with 1009. The receive reports it
    // once the close handshake is over (or has failed), so the connection is done by then.
    void CloseTooBig() {
        WebSocketReceiveResult tooBig;
        tooBig.error = WebSocketError::MessageTooBig;
        tooBig.closeStatus = WebSocketCloseStatus::k_messageTooBig;
        tooBig.errorText = "receive: a message is over the limit of " + std::to_string(m_maxMessageBytes) + " bytes";
        Outgoing close;
        close.close = true;
        close.status = WebSocketCloseStatus::k_messageTooBig;
        // Ignores how the close went: the receive reports MessageTooBig whether or not the peer
        // answered. The entry holds the session that owns the queue, a cycle that ends when
        // FinishWrite pops the entry or Detach empties its completion.
        close.done = [self = Self(), tooBig = std::move(tooBig)](const WebSocketResult&) mutable {
            self->SetTerminal(WebSocketState::Aborted);
            self->Deliver(self->m_receiveDone, std::move(tooBig));
        };
        m_state = WebSocketState::CloseSent;
        m_outgoing.push_back(std::move(close));
        PumpWrites();
    }

    // The peer's close as a receive reports it, or the failure of our close.
    WebSocketReceiveResult CloseResult(const WebSocketResult& closeOutcome) const {
        WebSocketReceiveResult result;
        // After a failed close there may be no answer from the peer to read, so the failure is
        // reported in place of a reason.
        if (closeOutcome.Failed()) {
            result.error = closeOutcome.error;
            result.errorText = closeOutcome.errorText;
            return result;
        }
        result.kind = WebSocketMessageKind::Close;
        const websocket::close_reason& reason = m_ws->reason();
        // A close frame may carry no code at all, which Beast shows as none.
        result.closeStatus = reason.code == websocket::close_code::none ? WebSocketCloseStatus::k_noStatusReceived
                                                                        : static_cast<int>(reason.code);
        result.closeDescription.assign(reason.reason.data(), reason.reason.size());
        return result;
    }

    // Starts the next queued write unless one is running, as a Beast stream allows one write at a
    // time. The entry stays at the front until its handler has run, and adding to the back of a
    // deque does not move it, so its buffer remains valid.
    void PumpWrites() {
        if (m_writing || m_outgoing.empty()) {
            return;
        }
        Outgoing& next = m_outgoing.front();
        // The connection ended before this close had its turn, for example because a text ahead of
        // it failed. There is nothing left to close, so it counts as done.
        if (next.close && IsTerminal(m_state)) {
            FinishClose({});
            return;
        }
        m_writing = true;
        // Set before async_close starts, because OnRead uses it to tell a receive cancelled by our
        // close from one that was cut off.
        m_closing = next.close;
        if (next.close) {
            // A close frame has room for 123 bytes of description.
            const beast::string_view description(next.description.data(),
                                                 std::min<std::size_t>(next.description.size(), 123));
            m_ws->async_close(websocket::close_reason(static_cast<websocket::close_code>(next.status), description),
                              [self = Self()](const ErrorCode& error) { self->OnCloseDone(error); });
        } else {
            m_ws->text(true);
            m_ws->async_write(asio::buffer(next.bytes),
                              [self = Self()](const ErrorCode& error, std::size_t) { self->OnWritten(error); });
        }
    }

    void OnWritten(const ErrorCode& error) {
        WebSocketResult result;
        if (error) {
            // A failed write leaves the stream unusable, so one failed send ends the whole
            // connection.
            SetTerminal(WebSocketState::Aborted);
            result = WebSocketResult::Failure(MapError(error, false).error, "send: " + error.message());
        }
        FinishWrite(std::move(result));
    }

    void OnCloseDone(const ErrorCode& error) {
        m_closing = false;
        WebSocketResult result;
        // error::closed says that the WebSocket was already closed in the orderly way, so it
        // counts as a success.
        if (!error || error == websocket::error::closed) {
            SetTerminal(WebSocketState::Closed);
        } else {
            SetTerminal(WebSocketState::Aborted);
            result = WebSocketResult::Failure(MapError(error, false).error, "close: " + error.message());
        }
        // Stored before any completion runs, for a cancelled receive whose handler is still to
        // come.
        m_closeOutcome = result;
        if (m_receiveAwaitsClose) {
            m_receiveAwaitsClose = false;
            Deliver(m_receiveDone, CloseResult(result));
        }
        FinishClose(std::move(result));
    }

    void FinishClose(WebSocketResult result) {
        // Taken into a local first: a waiter may destroy the handle, and Detach then clears
        // m_closeWaiters while this loop is running. The later Close calls complete before the one
        // that sent the frame.
        std::vector<WebSocketCompletion> waiters = std::move(m_closeWaiters);
        m_closeWaiters.clear();
        for (WebSocketCompletion& waiter : waiters) {
            Deliver(waiter, result);
        }
        FinishWrite(std::move(result));
    }

    // Needs the finished entry at the front of the queue. The entry is removed and m_writing
    // cleared before the completion runs, because the completion may call SendText, which starts
    // the next write itself; the PumpWrites at the end then finds m_writing set and returns.
    void FinishWrite(WebSocketResult result) {
        Outgoing done = std::move(m_outgoing.front());
        m_outgoing.pop_front();
        m_writing = false;
        // Writes queued behind a failure fail in turn (the stream is closed).
        Deliver(done.done, std::move(result));
        PumpWrites();
    }

    // A plain reference, so the client has to outlive the use of its connections.
    WebSocketBeastClient::Impl& m_client;
    tcp::resolver m_resolver;
    asio::steady_timer m_connectTimer;
    std::optional<websocket::stream<NextLayer>> m_ws;
    WebSocketAddress m_address;
    WebSocketHeaders m_headers;
    websocket::response_type m_upgradeResponse;
    std::vector<char> m_readBuffer;
    // No limit when 0.
    std::size_t m_maxMessageBytes = 0;
    // Of the message being received.
    std::size_t m_messageBytes = 0;
    WebSocketCompletion m_connectDone;
    // Non-empty exactly while a receive is outstanding, including the time it waits for a close to
    // finish.
    WebSocketReceiveCompletion m_receiveDone;
    std::deque<Outgoing> m_outgoing;
    std::vector<WebSocketCompletion> m_closeWaiters;
    bool m_writing = false;
    // A close is being written or waits for the peer's answer.
    bool m_closing = false;
    bool m_receiveAwaitsClose = false;
    // Empty until our close has ended, with success or failure.
    std::optional<WebSocketResult> m_closeOutcome;
    bool m_timedOut = false;
    bool m_detached = false;
};

// The handle the caller owns. The stream type depends on the address, so the session is created
// only in Connect; until then, and after a bad address, the state is kept in
// m_stateWithoutSession.
class BeastConnection final : public WebSocketConnection {
public:
    explicit BeastConnection(WebSocketBeastClient::Impl& client) : m_client(client) {}
    ~BeastConnection() override {
        // Silences the refusals still queued from this handle; Detach does the same for the
        // session's completions.
        m_lifetime.End();
        if (m_session) {
            m_session->Detach();
        }
    }
    BeastConnection(const BeastConnection&) = delete;
    BeastConnection& operator=(const BeastConnection&) = delete;

    WebSocketState State() const override { return m_session ? m_session->State() : m_stateWithoutSession; }

    void Connect(WebSocketConnectRequest request, WebSocketCompletion done) override {
        // A session is kept after it fails or closes, so a handle connects at most once. Abort
        // before Connect uses it up too.
        if (m_session || m_stateWithoutSession != WebSocketState::None) {
            Refuse(std::move(done), WebSocketError::InvalidState, "already connected once");
            return;
        }
        std::string why;
        std::optional<WebSocketAddress> address = WebSocketAddress::Parse(request.url, &why);
        if (!address) {
            m_stateWithoutSession = WebSocketState::Aborted;
            Refuse(std::move(done), WebSocketError::InvalidRequest, "bad address: " + why);
            return;
        }
        if (address->secure) {
            // Building the first secure session sets TLS up, unless TlsError has already done so,
            // and that cost falls inside this call.
            m_session = std::make_shared<BeastSession<true>>(m_client);
        } else {
            m_session = std::make_shared<BeastSession<false>>(m_client);
        }
        m_session->Connect(std::move(*address), std::move(request), std::move(done));
    }

    void Receive(std::size_t maxBytes, WebSocketReceiveCompletion done) override {
        if (m_session) {
            m_session->Receive(maxBytes, std::move(done));
            return;
        }
        PostUnlessGone([done = std::move(done)]() mutable {
            WebSocketReceiveResult refused;
            refused.error = WebSocketError::InvalidState;
            refused.errorText = "not connected";
            done(std::move(refused));
        });
    }

    void SendText(std::string bytes, WebSocketCompletion done) override {
        if (m_session) {
            m_session->SendText(std::move(bytes), std::move(done));
            return;
        }
        Refuse(std::move(done), WebSocketError::InvalidState, "not connected");
    }

    void Close(int status, std::string description, WebSocketCompletion done) override {
        if (m_session) {
            m_session->Close(status, std::move(description), std::move(done));
            return;
        }
        // With no session there is nothing to close: it succeeds and leaves the state alone, so a
        // handle that is still unused can connect afterwards.
        PostUnlessGone([done = std::move(done)] { done({}); });
    }

    void Abort() override {
        if (m_session) {
            m_session->Abort();
        } else if (m_stateWithoutSession == WebSocketState::None) {
            m_stateWithoutSession = WebSocketState::Aborted;
        }
    }

private:
    template <class Work>
    void PostUnlessGone(Work work) {
        // The work refers to no session that could keep itself alive, so the token tells it
        // whether the handle still exists when its turn comes.
        asio::post(m_client.context, [alive = m_lifetime.Watch(), work = std::move(work)]() mutable {
            if (alive.Alive()) {
                work();
            }
        });
    }

    void Refuse(WebSocketCompletion done, WebSocketError error, std::string text) {
        PostUnlessGone([done = std::move(done), error, text = std::move(text)]() mutable {
            done(WebSocketResult::Failure(error, std::move(text)));
        });
    }

    WebSocketBeastClient::Impl& m_client;
    std::shared_ptr<Session> m_session;
    WebSocketState m_stateWithoutSession = WebSocketState::None;
    engine::LifetimeToken m_lifetime;
};

}  // namespace

WebSocketBeastClient::WebSocketBeastClient(WebSocketClientOptions options)
    : m_impl(std::make_unique<Impl>(std::move(options))) {}

// Destroying the io_context destroys the handlers still queued, and with them
// the sessions they keep alive and their sockets.
WebSocketBeastClient::~WebSocketBeastClient() = default;

std::unique_ptr<WebSocketConnection> WebSocketBeastClient::CreateConnection() {
    return std::make_unique<BeastConnection>(*m_impl);
}

void WebSocketBeastClient::Poll() { PollIoContext(m_impl->context, "WebSocket client"); }

// Sets TLS up if that has not happened yet, so the first call can be slow; an empty text means
// success.
const std::string& WebSocketBeastClient::TlsError() const { return m_impl->tls.Prepare(); }

}  // namespace platform
