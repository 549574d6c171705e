/*
 * Takes over upgraded connections as WebSocket peers that the backend can script and inspect.
 * Accept checks the path and token, lists a record and starts a PeerSession, which then reads and
 * writes through asio callbacks. Shared holds the records and handlers under one mutex, and is
 * owned by the endpoint and its sessions together, so a late callback still finds it. A record
 * holds its session only weakly: the session lives as long as pending callbacks hold it. Outgoing
 * messages pass through QueueFor into the session's queue, while received texts land in the peer's
 * record.
 */
#include "devbackend/WebSocketEndpoint.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <deque>
#include <mutex>

#include "devbackend/UrlForm.h"
#include "devbackend/WebSocketUpgrade.h"

namespace devbackend {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class PeerSession;

struct Outgoing {
    enum class Kind { Text, Binary, Close };
    Kind kind = Kind::Text;
    std::string bytes;
    std::vector<std::size_t> fragmentSizes;
    int code = 0;
};

}  // namespace

// Each kept text has one entry in receivedOrder and its size in receivedBytes. KeepReceived and
// EndLocked change all three together, or the limits would drift from what is really held.
struct WebSocketEndpoint::Shared {
    struct Record {
        Peer peer;
        std::weak_ptr<PeerSession> session;
    };

    mutable std::mutex mutex;
    std::vector<Record> records;
    TokenCheck tokenCheck;
    MessageHandler messageHandler;
    OpenHandler openHandler;
    CloseHandler closeHandler;
    PeerId nextId = 1;
    // The peer of every kept text message, oldest first, and their bytes.
    std::deque<PeerId> receivedOrder;
    std::size_t receivedBytes = 0;

    // Runs `change` on the peer's record under the lock.
    template <class Change>
    void Update(PeerId id, Change change) {
        std::lock_guard lock(mutex);
        if (Peer* peer = FindLocked(id)) {
            change(*peer);
        }
    }

    // The caller must hold `mutex`. The pointer goes stale once records grows or shrinks, so it
    // must not be kept past the lock.
    Peer* FindLocked(PeerId id) {
        for (Record& record : records) {
            if (record.peer.id == id) {
                return &record.peer;
            }
        }
        return nullptr;
    }

    void KeepReceived(PeerId id, std::string text) {
        std::lock_guard lock(mutex);
        Peer* peer = FindLocked(id);
        if (peer == nullptr) {
            return;
        }
        receivedBytes += text.size();
        peer->received.push_back(std::move(text));
        receivedOrder.push_back(id);
        // The limits span all peers, so a busy peer can push out a quiet one's texts;
        // receivedDropped counts the loss on the peer that had the text. With room for three and
        // the order 1, 2, 1, a new text from peer 2 drops the first of peer 1.
        while (receivedBytes > k_maxReceivedBytes || receivedOrder.size() > k_maxReceivedMessages) {
            // Messages are kept in arrival order everywhere, so the oldest one
            // overall is the first of its peer's.
            Peer* owner = FindLocked(receivedOrder.front());
            receivedOrder.pop_front();
            if (owner != nullptr && !owner->received.empty()) {
                receivedBytes -= owner->received.front().size();
                owner->received.erase(owner->received.begin());
                ++owner->receivedDropped;
            }
        }
    }

    // The peer's connection is over: its messages go, and the oldest closed
    // peers beyond the bound are forgotten.
    void End(PeerId id, std::optional<int> closeCode, std::string closeReason) {
        // Copied under the lock but called after it is released: a handler that asks for Peers()
        // would otherwise lock the same non-recursive mutex twice.
        CloseHandler handler;
        {
            std::lock_guard lock(mutex);
            Peer* peer = FindLocked(id);
            if (peer == nullptr) {
                return;
            }
            // Only a peer that was open was announced, so only its end is.
            if (peer->open) {
                handler = closeHandler;
            }
            EndLocked(*peer, std::move(closeCode), std::move(closeReason));
        }
        if (handler) {
            handler(id);
        }
    }

    // The caller must hold `mutex`. endedPeer lives inside records, and the erasing at the end can
    // move or destroy it, so it must not be used after that.
    void EndLocked(Peer& endedPeer, std::optional<int> closeCode, std::string closeReason) {
        const PeerId id = endedPeer.id;
        Peer* peer = &endedPeer;
        peer->open = false;
        if (closeCode) {
            peer->closeCode = closeCode;
            peer->closeReason = std::move(closeReason);
        }
        for (const std::string& text : peer->received) {
            receivedBytes -= text.size();
        }
        peer->received.clear();
        std::erase(receivedOrder, id);
        std::size_t closed = 0;
        for (const Record& record : records) {
            closed += record.peer.open ? 0 : 1;
        }
        // Records stand in the order their ids were given, so the oldest go first. The count
        // includes peers whose upgrade is still under way, and the expired() test spares them. It
        // also spares a peer whose session is just ending; a later call can remove that one. With
        // a bound of 2 and four peers long gone, the first two are erased.
        for (auto record = records.begin(); closed > k_maxClosedPeers && record != records.end();) {
            if (!record->peer.open && record->session.expired()) {
                record = records.erase(record);
                --closed;
            } else {
                ++record;
            }
        }
    }
};

namespace {

// One connection, driven by a read loop (Read, OnRead) and a write chain (WriteNext, Done). Its
// members have no lock: after Start they are used from the stream's callbacks and from work posted
// to its executor. It must be owned by a shared_ptr before Start, which calls shared_from_this.
class PeerSession : public std::enable_shared_from_this<PeerSession> {
public:
    PeerSession(tcp::socket socket, std::shared_ptr<WebSocketEndpoint::Shared> shared, WebSocketEndpoint::PeerId id)
        : m_ws(std::move(socket)), m_shared(std::move(shared)), m_id(id) {}
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;
    // Also the end of a connection whose handler threw: its handlers, and with
    // them this session, were dropped on the way out.
    ~PeerSession() { RecordEnd(); }

    void Start(http::request<http::string_body> request) {
        m_request = std::move(request);
        m_ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        m_ws.read_message_max(WebSocketEndpoint::k_maxMessageBytes);
        // Each scripted frame goes out as written.
        m_ws.auto_fragment(false);
        m_ws.async_accept(m_request, [self = shared_from_this()](beast::error_code error) { self->OnAccepted(error); });
    }

    // A peer is listed, and can be sent to, while its upgrade answer is still being
    // written; what is queued before the upgrade is done waits for it, since a stream
    // takes one write at a time.
    void Queue(Outgoing outgoing) {
        m_outgoing.push_back(std::move(outgoing));
        // A size of 1 means no write was under way, so this starts one; otherwise Done reaches the
        // new item in its turn.
        if (m_accepted && m_outgoing.size() == 1) {
            WriteNext(0);
        }
    }

    asio::any_io_executor Executor() { return m_ws.get_executor(); }

private:
    void OnAccepted(beast::error_code error) {
        // No further operation is started, so the session is released and its destructor records
        // the end. The peer was never marked open, so no close handler runs.
        if (error) {
            return;
        }
        WebSocketEndpoint::OpenHandler handler;
        std::string email;
        {
            std::lock_guard lock(m_shared->mutex);
            if (WebSocketEndpoint::Peer* peer = m_shared->FindLocked(m_id)) {
                peer->open = true;
                email = peer->email;
                handler = m_shared->openHandler;
            }
        }
        Read();
        m_accepted = true;
        // Starts what was queued during the upgrade. Queue starts a write only when it adds the
        // first item, so a queue that is already waiting would otherwise stall.
        WriteNext(0);
        if (handler) {
            handler(m_id, email);
        }
    }

    void Read() {
        m_ws.async_read(m_buffer,
                        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
    }

    void OnRead(beast::error_code error) {
        if (error) {
            // Any read error ends the loop, an orderly close by the client included; with no new
            // read pending, the session can be released.
            RecordEnd();
            return;
        }
        if (m_ws.got_text()) {
            std::string text = beast::buffers_to_string(m_buffer.data());
            WebSocketEndpoint::MessageHandler handler;
            m_shared->KeepReceived(m_id, text);
            {
                std::lock_guard lock(m_shared->mutex);
                handler = m_shared->messageHandler;
            }
            if (handler) {
                handler(m_id, text);
            }
        } else {
            m_shared->Update(m_id, [](WebSocketEndpoint::Peer& peer) { ++peer.binaryReceived; });
        }
        // async_read appends to the buffer, so without this the next message would begin with the
        // bytes of this one.
        m_buffer.consume(m_buffer.size());
        Read();
    }

    // The connection is over; the client's close frame, if one came, says how.
    // Only the first call counts.
    void RecordEnd() {
        if (m_ended) {
            return;
        }
        m_ended = true;
        const websocket::close_reason& reason = m_ws.reason();
        std::optional<int> code;
        // Without a close frame the code stays empty, which lets a reader of the peer tell a
        // dropped connection from a closed one.
        if (reason.code != websocket::close_code::none) {
            code = static_cast<int>(reason.code);
        }
        m_shared->End(m_id, code, std::string(reason.reason.data(), reason.reason.size()));
    }

    // Writes frame number `frame` of the front message.
    void WriteNext(std::size_t frame) {
        if (m_outgoing.empty()) {
            return;
        }
        // The write below uses these bytes without copying them. They stay in place because the
        // item is popped only in Done, and push_back on a deque does not move the elements already
        // there.
        Outgoing& next = m_outgoing.front();
        const auto self = shared_from_this();
        if (next.kind == Outgoing::Kind::Close) {
            m_ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(next.code),
                                                     beast::string_view(next.bytes.data(), next.bytes.size())),
                             [self](beast::error_code) {
                                 self->RecordEnd();
                                 self->Done();
                             });
            return;
        }
        // A frame starts where the sizes before it add up to, cut to the message's length. "hello"
        // with sizes {2, 2} goes out as "he", "ll" and "o": frame 2 starts at 4 and, being past
        // the list, takes the rest.
        std::size_t offset = 0;
        for (std::size_t i = 0; i < frame && i < next.fragmentSizes.size(); ++i) {
            offset += next.fragmentSizes[i];
        }
        offset = std::min(offset, next.bytes.size());
        std::size_t size = next.bytes.size() - offset;
        if (frame < next.fragmentSizes.size()) {
            size = std::min(size, next.fragmentSizes[frame]);
        }
        // Both conditions matter: all bytes are sent and all listed sizes are used. "hello" with
        // sizes {5, 0} sends five bytes with `last` false, then an empty final frame.
        const bool last = offset + size == next.bytes.size() && frame + 1 >= next.fragmentSizes.size();
        // The first frame fixes whether a message is text or binary; the frames after it are
        // continuations.
        if (frame == 0) {
            m_ws.text(next.kind == Outgoing::Kind::Text);
        }
        m_ws.async_write_some(last, asio::buffer(next.bytes.data() + offset, size),
                              [self, frame, last](beast::error_code error, std::size_t) {
                                  if (error || last) {
                                      self->Done();
                                  } else {
                                      self->WriteNext(frame + 1);
                                  }
                              });
    }

    void Done() {
        m_outgoing.pop_front();
        WriteNext(0);
    }

    websocket::stream<beast::tcp_stream> m_ws;
    std::shared_ptr<WebSocketEndpoint::Shared> m_shared;
    WebSocketEndpoint::PeerId m_id;
    http::request<http::string_body> m_request;
    beast::flat_buffer m_buffer;
    std::deque<Outgoing> m_outgoing;
    bool m_accepted = false;
    bool m_ended = false;
};

// True means the item was handed to a live session, not that it was delivered; false means the id
// is unknown or its session is gone.
bool QueueFor(WebSocketEndpoint::Shared& shared, WebSocketEndpoint::PeerId id, Outgoing outgoing) {
    // Declared outside the locked block: if this turns out to be the last owner, the session's
    // destructor calls End, which takes the same mutex and would deadlock inside the block.
    std::shared_ptr<PeerSession> session;
    {
        std::lock_guard lock(shared.mutex);
        for (const auto& record : shared.records) {
            if (record.peer.id == id) {
                session = record.session.lock();
            }
        }
    }
    if (!session) {
        return false;
    }
    // Senders may be on any thread and m_outgoing has no lock, so the item is queued from the
    // session's own executor.
    asio::post(session->Executor(),
               [session, outgoing = std::move(outgoing)]() mutable { session->Queue(std::move(outgoing)); });
    return true;
}

}  // namespace

WebSocketEndpoint::WebSocketEndpoint() : m_shared(std::make_shared<Shared>()) {}

WebSocketEndpoint::~WebSocketEndpoint() = default;

void WebSocketEndpoint::SetTokenCheck(TokenCheck check) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->tokenCheck = std::move(check);
}

void WebSocketEndpoint::SetMessageHandler(MessageHandler handler) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->messageHandler = std::move(handler);
}

void WebSocketEndpoint::SetOpenHandler(OpenHandler handler) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->openHandler = std::move(handler);
}

void WebSocketEndpoint::SetCloseHandler(CloseHandler handler) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->closeHandler = std::move(handler);
}

std::vector<WebSocketEndpoint::Peer> WebSocketEndpoint::Peers() const {
    std::lock_guard lock(m_shared->mutex);
    std::vector<Peer> peers;
    peers.reserve(m_shared->records.size());
    for (const auto& record : m_shared->records) {
        peers.push_back(record.peer);
    }
    return peers;
}

std::optional<WebSocketEndpoint::Peer> WebSocketEndpoint::FindPeer(PeerId id) const {
    std::lock_guard lock(m_shared->mutex);
    for (const auto& record : m_shared->records) {
        if (record.peer.id == id) {
            return record.peer;
        }
    }
    return std::nullopt;
}

bool WebSocketEndpoint::SendText(PeerId id, std::string text, std::vector<std::size_t> fragmentSizes) {
    return QueueFor(*m_shared, id, {Outgoing::Kind::Text, std::move(text), std::move(fragmentSizes), 0});
}

bool WebSocketEndpoint::SendBinary(PeerId id, std::string bytes) {
    return QueueFor(*m_shared, id, {Outgoing::Kind::Binary, std::move(bytes), {}, 0});
}

// Queued like a message, so the close frame goes out after everything queued before it.
bool WebSocketEndpoint::Close(PeerId id, int code, std::string reason) {
    // A close frame has room for 123 bytes of reason.
    reason.resize(std::min<std::size_t>(reason.size(), 123));
    return QueueFor(*m_shared, id, {Outgoing::Kind::Close, std::move(reason), {}, code});
}

// A response means the upgrade is refused and the stream is untouched, so the caller can still
// answer on it. nullopt means the socket now belongs to a session and the caller must not use it.
std::optional<ServerResponse> WebSocketEndpoint::Accept(const ServerRequest& request, WebSocketUpgrade& upgrade) {
    if (!request.path.starts_with(k_pathPrefix)) {
        return ServerResponse::Error(404, "no WebSocket endpoint at " + request.path);
    }
    const std::string_view segment = std::string_view(request.path).substr(k_pathPrefix.size());
    if (segment.empty() || segment.find('/') != std::string_view::npos) {
        return ServerResponse::Error(404, "no WebSocket endpoint at " + request.path);
    }
    std::optional<std::string> email = DecodePathSegment(segment);
    if (!email) {
        return ServerResponse::Error(400, "bad escape in the e-mail");
    }
    const std::string* token = request.Header("X-Access-Token");
    if (token == nullptr || token->empty()) {
        return ServerResponse::Error(401, "missing access token");
    }
    TokenCheck check;
    {
        std::lock_guard lock(m_shared->mutex);
        check = m_shared->tokenCheck;
    }
    // With no check set, every token is refused.
    if (!check || !check(*email, *token)) {
        return ServerResponse::Error(401, "invalid access token");
    }

    auto socket = upgrade.stream.release_socket();
    std::shared_ptr<PeerSession> session;
    {
        std::lock_guard lock(m_shared->mutex);
        const PeerId id = m_shared->nextId++;
        session = std::make_shared<PeerSession>(std::move(socket), m_shared, id);
        Peer peer;
        peer.id = id;
        peer.path = request.path;
        peer.email = std::move(*email);
        // Listed before Start, because OnAccepted looks the record up to mark the peer open and to
        // find its e-mail for the open handler.
        m_shared->records.push_back({std::move(peer), session});
    }
    session->Start(std::move(upgrade.request));
    return std::nullopt;
}

std::optional<std::string> WebSocketEndpoint::DecodePathSegment(std::string_view segment) {
    // A path keeps '+' as it is; the form decoder would read it as a space.
    std::string escaped;
    escaped.reserve(segment.size());
    // "x+y%20z" becomes "x%2By%20z", which decodes to "x+y z".
    for (const char c : segment) {
        if (c == '+') {
            escaped += "%2B";
        } else {
            escaped += c;
        }
    }
    return UrlForm::DecodeComponent(escaped);
}

}  // namespace devbackend
