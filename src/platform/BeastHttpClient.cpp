#include "platform/BeastHttpClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <deque>
#include <optional>
#include <type_traits>
#include <utility>

#include "json/Json.h"
#include "json/PaddedText.h"
#include "platform/HeaderText.h"
#include "platform/IoContextPoll.h"
#include "platform/ServerAddress.h"
#include "platform/TlsClientContext.h"

namespace platform {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using ErrorCode = beast::error_code;

struct BeastHttpClient::Impl {
    explicit Impl(const HttpClientOptions& options) : tls(options.extraTrustedCertificatesPem, "HTTP client") {}

    TlsClientContext tls;
    // Finished transfers and requests refused in Send, in the order their
    // completions run on the next Poll.
    std::deque<std::pair<HttpCompletion, HttpResponse>> finished;
    // Transfers started whose outcome is not in `finished` yet.
    std::size_t inFlight = 0;
    HttpRequestId nextId = 1;
    // Last, so that it goes first: destroying it destroys the handlers still queued,
    // and with them the transfers they keep alive, their sockets and completions.
    asio::io_context context;
};

namespace {

// Far above what the backend sends; bounds what a broken peer can make us hold.
constexpr std::uint32_t k_maxHeaderBytes = 64u << 10;
constexpr std::size_t k_readBufferBytes = 64u << 10;

// The answer body: a string that reserves what Content-Length announces plus room
// past its end, so a large body (the game tables) grows in place instead of by
// doubling and the JSON reader can parse it where it stands, without a copy. An
// announced length over the limit is refused before anything is reserved, and
// no more than the limit is accepted whatever the header claimed.
struct ReceivedBody {
    struct value_type {
        std::string bytes;
        std::size_t limit = 0;
    };

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& body) : m_body(body) {}

        void init(const boost::optional<std::uint64_t>& length, ErrorCode& error) {
            error = {};
            if (length && *length > m_body.limit) {
                error = http::error::body_limit;  // refused before a byte of it arrives
                return;
            }
            if (length) {
                m_body.bytes.reserve(static_cast<std::size_t>(*length) + json::k_inPlacePadding);
                json::PrefaultPages(m_body.bytes.data(), m_body.bytes.capacity());
            }
        }

        template <class Buffers>
        std::size_t put(const Buffers& buffers, ErrorCode& error) {
            error = {};
            const std::size_t bytes = asio::buffer_size(buffers);
            if (m_body.bytes.size() + bytes > m_body.limit) {
                error = http::error::body_limit;
                return 0;
            }
            for (const auto buffer : beast::buffers_range_ref(buffers)) {
                m_body.bytes.append(static_cast<const char*>(buffer.data()), buffer.size());
            }
            return bytes;
        }

        void finish(ErrorCode& error) { error = {}; }

    private:
        value_type& m_body;
    };
};

enum class Phase { Resolving, Connecting, Securing, Exchanging };

// The one place where a Beast, Asio or OpenSSL outcome becomes ours.
HttpError MapError(const ErrorCode& error, Phase phase) {
    switch (phase) {
        case Phase::Resolving: return HttpError::CannotResolve;
        case Phase::Connecting: return HttpError::CannotConnect;
        case Phase::Securing: return HttpError::SecureChannelFailed;
        case Phase::Exchanging: break;
    }
    if (error == http::error::body_limit) {
        return HttpError::ResponseTooLarge;
    }
    if (error == http::error::end_of_stream || error == http::error::partial_message || error == asio::error::eof ||
        error == asio::error::connection_reset || error == asio::error::connection_aborted ||
        error == asio::error::broken_pipe || error == ssl::error::stream_truncated ||
        error.category() == asio::error::get_ssl_category()) {
        return HttpError::ConnectionLost;
    }
    return HttpError::Other;
}

// One request on a connection of its own, from resolving to the closed socket.
// Kept alive by the handlers it has queued.
template <bool Secure>
class Transfer final : public std::enable_shared_from_this<Transfer<Secure>> {
public:
    using Stream = std::conditional_t<Secure, ssl::stream<tcp::socket>, tcp::socket>;
    using Request = http::request<http::string_body>;

    Transfer(BeastHttpClient::Impl& client, ServerAddress address, Request request, std::size_t maxResponseBytes,
             HttpCompletion completion)
        : m_client(client),
          m_address(std::move(address)),
          m_request(std::move(request)),
          m_maxResponseBytes(maxResponseBytes),
          m_completion(std::move(completion)),
          m_resolver(client.context),
          m_connectTimer(client.context),
          m_totalTimer(client.context) {
        if constexpr (Secure) {
            m_stream.emplace(client.context, client.tls.Context());
        } else {
            m_stream.emplace(client.context);
        }
    }

    void Start(const HttpClientOptions& options) {
        ++m_client.inFlight;
        const auto connectTimeout = std::max(options.connectTimeout, std::chrono::milliseconds(1));
        const auto totalTimeout = std::max(options.totalTimeout, std::chrono::milliseconds(1));
        // On expiry the socket is closed, which fails whichever step is running.
        m_connectTimer.expires_after(connectTimeout);
        m_connectTimer.async_wait([self = Self(), connectTimeout](const ErrorCode& error) {
            if (!error && self->m_phase != Phase::Exchanging) {
                self->Expire("no connection after " + std::to_string(connectTimeout.count()) + " ms");
            }
        });
        m_totalTimer.expires_after(totalTimeout);
        m_totalTimer.async_wait([self = Self(), totalTimeout](const ErrorCode& error) {
            if (!error) {
                self->Expire("no answer after " + std::to_string(totalTimeout.count()) + " ms");
            }
        });
        // An address literal needs no trip through the resolver's thread.
        ErrorCode notLiteral;
        const asio::ip::address literal = asio::ip::make_address(m_address.host, notLiteral);
        if (!notLiteral) {
            m_phase = Phase::Connecting;
            Socket().async_connect(tcp::endpoint(literal, m_address.port),
                                   [self = Self()](const ErrorCode& error) { self->OnConnected(error); });
            return;
        }
        m_resolver.async_resolve(m_address.host, std::to_string(m_address.port),
                                 [self = Self()](const ErrorCode& error, tcp::resolver::results_type results) {
                                     self->OnResolved(error, std::move(results));
                                 });
    }

private:
    std::shared_ptr<Transfer> Self() { return this->shared_from_this(); }

    tcp::socket& Socket() {
        if constexpr (Secure) {
            return m_stream->next_layer();
        } else {
            return *m_stream;
        }
    }

    void Expire(std::string why) {
        if (m_done) return;
        m_timedOut = true;
        m_timeoutText = std::move(why);
        ErrorCode ignored;
        m_resolver.cancel();
        Socket().close(ignored);
    }

    void OnResolved(const ErrorCode& error, tcp::resolver::results_type results) {
        if (error) {
            Fail(error, "resolve " + m_address.host);
            return;
        }
        m_phase = Phase::Connecting;
        asio::async_connect(Socket(), results, [self = Self()](const ErrorCode& connectError, const tcp::endpoint&) {
            self->OnConnected(connectError);
        });
    }

    void OnConnected(const ErrorCode& error) {
        if (error) {
            Fail(error, "connect");
            return;
        }
        ErrorCode ignored;
        Socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (Secure) {
            m_phase = Phase::Securing;
            if (!TlsClientContext::ExpectPeer(m_stream->native_handle(), m_address.host, m_address.HostIsIpLiteral())) {
                Fail(asio::error::invalid_argument, "TLS set-up: cannot check the host name");
                return;
            }
            m_stream->async_handshake(ssl::stream_base::client,
                                      [self = Self()](const ErrorCode& tlsError) { self->OnSecured(tlsError); });
        } else {
            Exchange();
        }
    }

    void OnSecured([[maybe_unused]] const ErrorCode& error) {
        if constexpr (Secure) {
            if (error) {
                const std::string why = TlsClientContext::VerifyFailure(m_stream->native_handle());
                Fail(error, why.empty() ? "TLS handshake" : "TLS handshake: " + why);
                return;
            }
            Exchange();
        }
    }

    void Exchange() {
        m_phase = Phase::Exchanging;
        m_connectTimer.cancel();
        http::async_write(*m_stream, m_request,
                          [self = Self()](const ErrorCode& error, std::size_t) { self->OnWritten(error); });
    }

    void OnWritten(const ErrorCode& error) {
        if (error) {
            Fail(error, "send");
            return;
        }
        ReadAnswer();
    }

    void ReadAnswer() {
        // Beast reads as much as the buffer has room for, and no less than 512 bytes:
        // without room, a tables download of megabytes takes ten thousand reads.
        m_buffer.reserve(k_readBufferBytes);
        m_parser.emplace();
        m_parser->header_limit(k_maxHeaderBytes);
        m_parser->body_limit(m_maxResponseBytes);
        m_parser->get().body().limit = m_maxResponseBytes;
        http::async_read(*m_stream, m_buffer, *m_parser,
                         [self = Self()](const ErrorCode& error, std::size_t) { self->OnRead(error); });
    }

    void OnRead(const ErrorCode& error) {
        if (error) {
            Fail(error, "receive");
            return;
        }
        auto& answer = m_parser->get();
        const unsigned status = answer.result_int();
        if (status >= 100 && status < 200 && status != 101) {
            ReadAnswer();  // an interim answer; the real one follows
            return;
        }
        std::string statusLine = "HTTP/" + std::to_string(answer.version() / 10) + "." +
                                 std::to_string(answer.version() % 10) + " " + std::to_string(status);
        if (!answer.reason().empty()) {
            statusLine += " " + std::string(answer.reason());
        }
        Finish(HttpResponse::FromAnswer(status, statusLine, std::move(answer.body().bytes)));
    }

    void Fail(const ErrorCode& error, const std::string& step) {
        if (m_timedOut) {
            Finish(HttpResponse::FromFailure(HttpError::TimedOut, m_timeoutText));
            return;
        }
        const HttpError mapped = MapError(error, m_phase);
        if (mapped == HttpError::ResponseTooLarge) {
            Finish(HttpResponse::FromFailure(mapped, "over " + std::to_string(m_maxResponseBytes) + " bytes"));
            return;
        }
        Finish(HttpResponse::FromFailure(mapped, step + ": " + error.message()));
    }

    void Finish(HttpResponse response) {
        if (m_done) return;
        m_done = true;
        m_connectTimer.cancel();
        m_totalTimer.cancel();
        m_resolver.cancel();
        ErrorCode ignored;
        Socket().close(ignored);
        --m_client.inFlight;
        m_client.finished.emplace_back(std::move(m_completion), std::move(response));
    }

    BeastHttpClient::Impl& m_client;
    ServerAddress m_address;
    Request m_request;
    std::size_t m_maxResponseBytes = 0;
    HttpCompletion m_completion;
    tcp::resolver m_resolver;
    asio::steady_timer m_connectTimer;
    asio::steady_timer m_totalTimer;
    std::optional<Stream> m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::response_parser<ReceivedBody>> m_parser;
    Phase m_phase = Phase::Resolving;
    bool m_timedOut = false;
    std::string m_timeoutText;
    bool m_done = false;
};

}  // namespace

BeastHttpClient::BeastHttpClient(HttpClientOptions options)
    : m_options(std::move(options)), m_impl(std::make_unique<Impl>(m_options)) {}

BeastHttpClient::~BeastHttpClient() = default;

HttpRequestId BeastHttpClient::Send(HttpRequest request, HttpCompletion completion) {
    const HttpRequestId id = m_impl->nextId++;
    const auto refuse = [&](HttpError error, std::string_view text) {
        m_impl->finished.emplace_back(std::move(completion), HttpResponse::FromFailure(error, text));
        return id;
    };
    for (const auto& [name, value] : request.headers) {
        if (!SafeHeaderName(name) || !SafeHeaderText(value)) {
            return refuse(HttpError::InvalidRequest, "bad header");
        }
    }
    if (!SafeHeaderText(request.contentType) || request.url.find('\0') != std::string::npos) {
        return refuse(HttpError::InvalidRequest, "bad address");
    }
    // A fragment names a place in the answer and is never sent.
    const std::string_view url = std::string_view(request.url).substr(0, request.url.find('#'));
    std::string why;
    std::optional<ServerAddress> address = ServerAddress::Parse(url, {"http", "https"}, &why);
    if (!address) {
        return refuse(HttpError::InvalidRequest, "bad address: " + why);
    }

    const bool post = request.method == HttpMethod::Post;
    http::request<http::string_body> message{post ? http::verb::post : http::verb::get, address->target, 11};
    if (request.FindHeader("Host") == nullptr) {
        message.set(http::field::host, address->HostHeader());
    }
    if (request.FindHeader("Accept") == nullptr) {
        message.set(http::field::accept, "*/*");
    }
    for (const auto& [name, value] : request.headers) {
        message.insert(name, value);
    }
    if (post) {
        if (request.FindHeader("Content-Type") == nullptr) {
            // A body without a type is sent as a form, as browsers and curl do.
            message.set(http::field::content_type,
                        request.contentType.empty() ? "application/x-www-form-urlencoded" : request.contentType);
        }
        message.body() = std::move(request.body);
    }
    message.prepare_payload();
    // Every transfer has a connection of its own.
    message.set(http::field::connection, "close");

    const std::size_t maxResponseBytes =
        request.maxResponseBytes != 0 ? request.maxResponseBytes : m_options.maxResponseBytes;
    if (address->secure) {
        if (const std::string& tlsError = m_impl->tls.Prepare(); !tlsError.empty()) {
            return refuse(HttpError::SecureChannelFailed, tlsError);
        }
        std::make_shared<Transfer<true>>(*m_impl, std::move(*address), std::move(message), maxResponseBytes,
                                         std::move(completion))
            ->Start(m_options);
    } else {
        std::make_shared<Transfer<false>>(*m_impl, std::move(*address), std::move(message), maxResponseBytes,
                                          std::move(completion))
            ->Start(m_options);
    }
    return id;
}

void BeastHttpClient::Poll() {
    PollIoContext(m_impl->context, "HTTP client");
    // Every finished transfer is out of the books before any completion runs, so a
    // completion may send again (its request completes on a later Poll).
    std::deque<std::pair<HttpCompletion, HttpResponse>> finished = std::move(m_impl->finished);
    m_impl->finished.clear();
    for (auto& [completion, response] : finished) {
        if (completion) {
            completion(std::move(response));
        }
    }
}

std::size_t BeastHttpClient::PendingCount() const { return m_impl->inFlight + m_impl->finished.size(); }

void BeastHttpClient::WaitForActivity(std::chrono::milliseconds maxWait) {
    if (!m_impl->finished.empty() || m_impl->inFlight == 0) {
        return;  // Poll has work already, or nothing could wake the wait
    }
    // The transfers' own handlers run here (a large answer is dozens of reads), until
    // one transfer has finished; its completion waits for Poll.
    const auto deadline = std::chrono::steady_clock::now() + maxWait;
    while (m_impl->finished.empty() && m_impl->inFlight != 0) {
        if (RunOneIoContextHandler(m_impl->context, deadline, "HTTP client") == 0) {
            return;
        }
    }
}

bool BeastHttpClient::SecureContextReady() const { return m_impl->tls.Prepared(); }

}  // namespace platform
