#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devbackend/ServerRequest.h"
#include "devbackend/ServerResponse.h"

namespace devbackend {

struct WebSocketUpgrade;

// The PvP channel's end in the development backend: WebSocket upgrades of
// "/pvp/{e-mail}" whose "X-Access-Token" header the token check accepts for that
// e-mail (percent-decoded from the path); everything else is refused with an
// HTTP error before any upgrade. Until the lockstep server exists, what it sends
// is scripted: a test (or the message handler) sends texts, fragmented texts,
// binary messages and closes to a peer, and reads what each peer sent.
//
// Peers run on the HTTP server's I/O thread; every method here may be called
// from any thread. Sends are queued on that thread, in call order per peer.
class WebSocketEndpoint {
public:
    static constexpr std::string_view k_pathPrefix = "/pvp/";
    static constexpr std::size_t k_maxMessageBytes = 1u << 20;
    // What the endpoint keeps of the text messages peers sent, across all peers:
    // beyond either bound the oldest kept message is dropped (and counted in its
    // peer's receivedDropped). A peer's messages are dropped when it closes.
    static constexpr std::size_t k_maxReceivedBytes = 8u << 20;
    static constexpr std::size_t k_maxReceivedMessages = 4096;
    // Closed peers stay listed (with how they closed) up to this many, oldest
    // dropped first.
    static constexpr std::size_t k_maxClosedPeers = 256;

    using PeerId = std::uint64_t;
    // (e-mail from the path, token) -> may this token open that e-mail's channel.
    using TokenCheck = std::function<bool(const std::string& email, const std::string& token)>;
    // Every text message a peer sends, on the I/O thread, after it is recorded.
    using MessageHandler = std::function<void(PeerId peer, const std::string& text)>;
    // A peer upgraded (with the e-mail of its path) or its connection ended, on the I/O
    // thread, once each per peer, outside the endpoint's lock (a handler may send).
    using OpenHandler = std::function<void(PeerId peer, const std::string& email)>;
    using CloseHandler = std::function<void(PeerId peer)>;

    struct Peer {
        PeerId id = 0;
        // As sent, not decoded.
        std::string path;
        std::string email;
        // Upgraded and not closed yet.
        bool open = false;
        // Text messages received while it is open, in order (within the bounds above).
        std::vector<std::string> received;
        // Text messages no longer in `received` because of the bounds.
        std::size_t receivedDropped = 0;
        std::size_t binaryReceived = 0;
        // From the client's close frame (its own close, or its answer to ours).
        std::optional<int> closeCode;
        std::string closeReason;
    };

    WebSocketEndpoint();
    ~WebSocketEndpoint();
    WebSocketEndpoint(const WebSocketEndpoint&) = delete;
    WebSocketEndpoint& operator=(const WebSocketEndpoint&) = delete;

    // Without a check every upgrade is refused: there is no valid token.
    void SetTokenCheck(TokenCheck check);
    void SetMessageHandler(MessageHandler handler);
    void SetOpenHandler(OpenHandler handler);
    void SetCloseHandler(CloseHandler handler);

    // Every peer that passed the token check and is open or among the latest
    // closed ones, oldest first.
    std::vector<Peer> Peers() const;
    std::optional<Peer> FindPeer(PeerId id) const;

    // False when the peer is unknown or its connection is gone. `fragmentSizes`
    // splits the text into frames of those sizes (the rest, if any, goes in a last
    // frame); empty sends one frame.
    bool SendText(PeerId id, std::string text, std::vector<std::size_t> fragmentSizes = {});
    bool SendBinary(PeerId id, std::string bytes);
    bool Close(PeerId id, int code, std::string reason = {});

    // The HTTP server's upgrade hook (I/O thread): takes the connection over, or
    // answers the refusal (404 for another path, 400 for a bad escape in the
    // e-mail, 401 for a missing or refused token).
    std::optional<ServerResponse> Accept(const ServerRequest& request, WebSocketUpgrade& upgrade);

    // "Ana+1@x.com" from "Ana%2B1@x.com" and "Ana+1@x.com"; none for a bad escape.
    static std::optional<std::string> DecodePathSegment(std::string_view segment);

    // What the I/O thread's peers and this object share; it lives as long as the
    // longest of them.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

}  // namespace devbackend
