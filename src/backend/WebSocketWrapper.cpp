/*
 * Keeps one current WebSocket connection and turns its pieces into whole text messages and a
 * single close report. Init and Close both go through CloseCurrent, which runs its continuation at
 * once when nothing is live and otherwise after the link has ended. Once connected, ReceiveNext
 * and OnFragment call each other in a loop, one piece at a time, driven by Poll in the input
 * stage. RecordEnd stores why a link ends, and EndLink reports it and releases those who wait. A
 * replaced link stays in m_retired until the next Poll, because callbacks still refer to it.
 */
#include "backend/WebSocketWrapper.h"

#include <exception>

#include "engine/Engine.h"
#include "logging/Logger.h"

namespace backend {

using platform::WebSocketCloseStatus;
using platform::WebSocketState;

namespace {

// CloseSent and CloseReceived do not count: there the closing handshake is still going on.
bool IsTerminal(WebSocketState state) { return state == WebSocketState::Closed || state == WebSocketState::Aborted; }

// These are the characters that RFC 3986 allows unescaped in a path segment. "/" and "%" are not
// among them, so neither can split the segment or pass for an escape.
bool StaysInPathSegment(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

void LogError(std::string text) { logging::Logger::Instance().Error("WebSocket error: " + std::move(text)); }

}  // namespace

// Lives on the heap, so its address stays the same when the pointer moves from m_link to
// m_retired. The transport callbacks depend on this, as they hold the address.
struct WebSocketWrapper::Link {
    std::unique_ptr<platform::WebSocketConnection> connection;
    // The text message being joined from its pieces.
    std::string message;
    // Set by EndLink and never cleared; late callbacks test it and return without doing anything.
    bool ended = false;
    // How the connection ended; the first cause found wins.
    bool endRecorded = false;
    // This code and reason are reported when a link is found closed without a recorded cause, as
    // CheckEnded may do.
    int closeCode = WebSocketCloseStatus::k_abnormalClosure;
    std::string closeReason = "connection ended";
    // A later Init closed it to connect again.
    bool replaced = false;
    // Run once the link has ended (waiting closes, a pending Init).
    std::vector<std::function<void()>> onEnded;

    WebSocketState State() const { return connection->State(); }
};

WebSocketWrapper::WebSocketWrapper(std::unique_ptr<platform::WebSocketClient> client) : m_client(std::move(client)) {}

WebSocketWrapper::~WebSocketWrapper() {
    // The stage handler captures `this` and must not outlive it. The engine has to live at least
    // as long as this object while attached.
    if (m_engine != nullptr) {
        m_engine->RemoveStageHandler(m_pollToken);
    }
}

void WebSocketWrapper::AttachTo(engine::Engine& engine) {
    // Attaching again removes the earlier handler first; otherwise Poll would run twice per frame.
    if (m_engine != nullptr) {
        m_engine->RemoveStageHandler(m_pollToken);
    }
    m_engine = &engine;
    m_pollToken = engine.AddStageHandler(engine::FrameStage::Input, [this] { Poll(); });
}

void WebSocketWrapper::Poll() {
    // Before the retired links go: a link ended here may retire itself.
    std::vector<Link*> ends = std::move(m_deferredEnds);
    // The loop works on a local list because a close handler may call Close or Init and add to
    // m_deferredEnds. Such additions wait for the next Poll.
    m_deferredEnds.clear();
    for (Link* link : ends) {
        CheckEnded(*link);
    }
    // Old links are freed here and not in Connect, since Connect can run from EndLink of the very
    // link it replaces.
    m_retired.clear();
    m_client->Poll();
}

// Works byte by byte: "a b/c" becomes "a%20b%2Fc", and a UTF-8 letter of two bytes becomes two
// escapes.
std::string WebSocketWrapper::EncodePathSegment(std::string_view text) {
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // With a signed char, bytes from 0x80 up would be negative and the shift below would give
        // a bad index into k_hex.
        const auto byte = static_cast<unsigned char>(c);
        if (StaysInPathSegment(byte)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(k_hex[byte >> 4]);
            encoded.push_back(k_hex[byte & 0x0f]);
        }
    }
    return encoded;
}

std::string WebSocketWrapper::ChannelAddress(std::string_view pvpBase, std::string_view email) {
    // An "@" stays as it is, while a "/" in the email is escaped, so exactly one segment is added
    // to the base.
    return std::string(pvpBase) + "/" + EncodePathSegment(email);
}

WebSocketState WebSocketWrapper::State() const { return m_link ? m_link->State() : WebSocketState::Closed; }

void WebSocketWrapper::Init(std::string address, std::string accessToken) {
    // Only the newest Init connects. If two calls take numbers 5 and 6 while the old link is
    // closing, both continuations run at its end, but 5 no longer matches the counter and does
    // nothing.
    const std::uint64_t generation = ++m_initGeneration;
    if (m_link != nullptr && !m_link->ended) m_link->replaced = true;
    CloseCurrent([this, generation, address = std::move(address), accessToken = std::move(accessToken)]() mutable {
        if (generation == m_initGeneration) {
            Connect(std::move(address), std::move(accessToken));
        }
    });
}

engine::AsyncOperation WebSocketWrapper::Close() {
    engine::AsyncOperation operation = engine::AsyncOperation::MakeRunning();
    CloseCurrent([operation] { operation.Complete(); });
    return operation;
}

void WebSocketWrapper::CloseCurrent(std::function<void()> then) {
    Link* link = m_link.get();
    if (link == nullptr || link->ended) {
        then();
        return;
    }
    // Stored before the connection is touched, so it is in place should the end be reported within
    // the calls below.
    link->onEnded.push_back(std::move(then));
    switch (link->State()) {
        case WebSocketState::Connecting:
            // No handshake to close yet: dropping it ends the connect with an error.
            RecordEnd(*link, WebSocketCloseStatus::k_endpointUnavailable, "");
            // The connect then completes with a failure, and OnConnected ends the link. The cause
            // recorded above keeps that failure out of the error log.
            link->connection->Abort();
            break;
        case WebSocketState::None:
            // Never started, so no completion is coming to end it.
            link->connection->Abort();
            m_deferredEnds.push_back(link);
            break;
        case WebSocketState::Open:
        case WebSocketState::CloseReceived:
            RecordEnd(*link, WebSocketCloseStatus::k_endpointUnavailable, "");
            link->connection->Close(WebSocketCloseStatus::k_endpointUnavailable, "",
                                    [this, link](const platform::WebSocketResult&) { OnCloseDone(*link); });
            break;
        case WebSocketState::CloseSent: break;  // a close is under way; its end runs `then`
        case WebSocketState::Closed:
        case WebSocketState::Aborted:
            // Over, but not reported yet: that happens on the next Poll, not inside this call.
            m_deferredEnds.push_back(link);
            break;
    }
}

void WebSocketWrapper::Connect(std::string address, std::string accessToken) {
    if (m_link) {
        // Still needed: the caller further up the stack may be working with this link.
        m_retired.push_back(std::move(m_link));
    }
    m_link = std::make_unique<Link>();
    Link& link = *m_link;
    link.connection = m_client->CreateConnection();
    platform::WebSocketConnectRequest request;
    request.url = std::move(address);
    request.headers.emplace_back(std::string(k_accessTokenHeader), std::move(accessToken));
    request.maxMessageBytes = k_maxMessageBytes;
    link.connection->Connect(std::move(request),
                             [this, &link](const platform::WebSocketResult& result) { OnConnected(link, result); });
}

void WebSocketWrapper::OnConnected(Link& link, const platform::WebSocketResult& result) {
    if (link.ended) {
        return;
    }
    if (result.Failed()) {
        // A connect we dropped ourselves (a new Init) is no error.
        if (!link.endRecorded) {
            LogError(result.errorText);
        }
        // Has no effect when CloseCurrent dropped the connect, because its cause was recorded
        // first.
        RecordEnd(link, WebSocketCloseStatus::k_abnormalClosure, result.errorText);
        EndLink(link);
        return;
    }
    logging::Logger::Instance().Info("WebSocket state: " + std::string(platform::WebSocketStateName(link.State())));
    if (link.State() == WebSocketState::Open) {
        ReceiveNext(link);
    } else {
        // The connection may already be closing again. A terminal state ends the link now;
        // otherwise the completion of that close does it.
        CheckEnded(link);
    }
}

void WebSocketWrapper::ReceiveNext(Link& link) {
    link.connection->Receive(k_receiveBufferBytes, [this, &link](platform::WebSocketReceiveResult fragment) {
        OnFragment(link, std::move(fragment));
    });
}

void WebSocketWrapper::OnFragment(Link& link, platform::WebSocketReceiveResult fragment) {
    if (link.ended) {
        return;
    }
    if (fragment.Failed()) {
        LogError(fragment.errorText);
        // A close status of 0 means none was given, so the abnormal code stands in for it.
        RecordEnd(link, fragment.closeStatus != 0 ? fragment.closeStatus : WebSocketCloseStatus::k_abnormalClosure,
                  fragment.errorText);
        if (!IsTerminal(link.State())) {
            link.connection->Abort();
        }
        EndLink(link);
        return;
    }
    switch (fragment.kind) {
        case platform::WebSocketMessageKind::Close:
            // The peer's code and description are what OnClosed reports, unless a cause was
            // recorded before. The code sent in the answer below does not change that.
            RecordEnd(link, fragment.closeStatus, fragment.closeDescription);
            if (IsTerminal(link.State())) {
                EndLink(link);  // the transport has answered the close already
            } else {
                link.connection->Close(WebSocketCloseStatus::k_normalClosure, "",
                                       [this, &link](const platform::WebSocketResult&) { OnCloseDone(link); });
            }
            return;
        case platform::WebSocketMessageKind::Text:
            // Pieces "ab" and "c", the second marked as the end, give one OnReceived call with
            // "abc".
            link.message += fragment.bytes;
            if (fragment.endOfMessage) {
                // Moved to a local first, since a handler may end the link and EndLink clears the
                // message.
                const std::string text = std::move(link.message);
                link.message.clear();
                Raise("a message handler", [&] { OnReceived.Invoke(text); });
            }
            break;
        case platform::WebSocketMessageKind::Binary: break;  // dropped: the channel carries text only
    }
    // A handler may have closed the connection meanwhile.
    if (!link.ended && link.State() == WebSocketState::Open) {
        ReceiveNext(link);
    } else {
        CheckEnded(link);
    }
}

engine::AsyncOperation WebSocketWrapper::Send(std::string text) {
    engine::AsyncOperation operation = engine::AsyncOperation::MakeRunning();
    // Runs before the connection is checked, so handlers also see texts that then fail to go out.
    // m_link is read only afterwards, because a handler may have replaced it.
    Raise("a sent-message handler", [&] { OnSent.Invoke(text); });
    Link* link = m_link.get();
    if (link == nullptr) {
        operation.Fail("not sent: no connection");
        return operation;
    }
    if (link->ended || link->State() != WebSocketState::Open) {
        operation.Fail("not sent: the connection is " + std::string(platform::WebSocketStateName(link->State())));
        return operation;
    }
    link->connection->SendText(std::move(text), [this, link, operation](const platform::WebSocketResult& result) {
        if (!result.Failed()) {
            operation.Complete();
            return;
        }
        LogError(result.errorText);
        operation.Fail(result.errorText);
        if (link->ended) {
            return;
        }
        // Recorded before the close starts, so OnClosed reports the send error and not the result
        // of this close.
        RecordEnd(*link, WebSocketCloseStatus::k_abnormalClosure, result.errorText);
        link->connection->Close(WebSocketCloseStatus::k_normalClosure, "",
                                [this, link](const platform::WebSocketResult&) { OnCloseDone(*link); });
    });
    return operation;
}

void WebSocketWrapper::OnCloseDone(Link& link) {
    if (link.ended) {
        return;
    }
    // A failed close still ends the connection; nothing more can be done with it.
    if (!IsTerminal(link.State())) {
        link.connection->Abort();
    }
    EndLink(link);
}

void WebSocketWrapper::CheckEnded(Link& link) {
    if (!link.ended && IsTerminal(link.State())) {
        EndLink(link);
    }
}

void WebSocketWrapper::EndLink(Link& link) {
    // Set before the handlers run: a handler that calls Init or Close then finds the link over,
    // and its continuation runs at once.
    link.ended = true;
    link.message.clear();
    const int code = link.closeCode;
    const std::string reason = link.closeReason;
    m_closingReplaced = link.replaced;
    Raise("a close handler", [&] { OnClosed.Invoke(code, reason); });
    // Always reached, because Raise lets no exception through; the flag is true only while the
    // handlers of a replaced link run.
    m_closingReplaced = false;
    std::vector<std::function<void()>> waiting = std::move(link.onEnded);
    link.onEnded.clear();
    // These run after OnClosed, so a waiting Init connects only once the old link's end has been
    // reported.
    for (const auto& then : waiting) {
        then();
    }
}

// If Close has recorded its code and a failed receive follows, the second call changes nothing and
// OnClosed gets the first code.
void WebSocketWrapper::RecordEnd(Link& link, int code, std::string reason) {
    if (!link.endRecorded) {
        link.endRecorded = true;
        link.closeCode = code;
        link.closeReason = std::move(reason);
    }
}

// Handlers run inside the transport's callbacks; catching here lets the receive loop and EndLink
// carry on after one throws.
void WebSocketWrapper::Raise(std::string_view what, const std::function<void()>& raise) {
    try {
        raise();
    } catch (const std::exception& exception) {
        logging::Logger::Instance().Exception("WebSocket: " + std::string(what) + " failed: " + exception.what());
    } catch (...) {
        logging::Logger::Instance().Exception("WebSocket: " + std::string(what) + " failed");
    }
}

}  // namespace backend
