#include "devbackend/HttpServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "devbackend/UrlForm.h"
#include "devbackend/WebSocketUpgrade.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// A connection the client keeps open without sending is closed after this.
constexpr std::chrono::seconds k_idleTimeout{60};
// How long a closing connection keeps reading what its client still sends.
constexpr std::chrono::seconds k_lingerTime{2};
// When accepting fails (no descriptor left, no memory), the next try waits this
// long, doubling up to the longest wait, so the loop never spins.
constexpr std::chrono::milliseconds k_firstAcceptRetry{10};
constexpr std::chrono::milliseconds k_longestAcceptRetry{500};
// An answer sent from a file goes out in blocks of this size.
constexpr std::size_t k_fileBlockBytes = 64 * 1024;

void LogWarning(std::string text) { logging::Logger::Instance().Warning("devbackend: " + std::move(text)); }

bool IsFormBody(const ServerRequest& request) {
    const std::string* type = request.Header("Content-Type");
    return type != nullptr && type->starts_with("application/x-www-form-urlencoded");
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, const HttpServer::Dispatcher& dispatcher,
            const HttpServer::UpgradeHandler& upgradeHandler)
        : m_stream(std::move(socket)), m_dispatcher(dispatcher), m_upgradeHandler(upgradeHandler) {}

    void Start() { Read(); }

private:
    void Read() {
        m_parser.emplace();
        m_parser->header_limit(HttpServer::k_maxHeaderBytes);
        m_parser->body_limit(HttpServer::k_maxBodyBytes);
        m_stream.expires_after(k_idleTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
    }

    void OnRead(beast::error_code error) {
        if (error == http::error::body_limit) {
            Respond(ServerResponse::Error(413, "request body too large"), false);
            return;
        }
        if (error == http::error::header_limit) {
            Respond(ServerResponse::Error(431, "request header too large"), false);
            return;
        }
        // The parser bounds the header but not a chunked body's trailer; the
        // read buffer does (see m_buffer).
        if (error == http::error::buffer_overflow) {
            Respond(ServerResponse::Error(431, "request trailer too large"), false);
            return;
        }
        if (error == http::error::end_of_stream) {
            Close();
            return;
        }
        if (error) {
            return;  // the client went away or sent garbage: drop the connection
        }
        http::request<http::string_body> raw = m_parser->release();
        ServerRequest request;
        request.method = std::string(raw.method_string());
        const std::string_view target(raw.target().data(), raw.target().size());
        const std::size_t question = target.find('?');
        request.path = std::string(target.substr(0, question));
        if (question != std::string_view::npos) {
            request.query = std::string(target.substr(question + 1));
        }
        for (const auto& field : raw) {
            request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        request.body = std::move(raw.body());
        const bool keepAlive = raw.keep_alive();
        if (IsFormBody(request)) {
            std::optional<Fields> form = UrlForm::Decode(request.body);
            if (!form) {
                Respond(ServerResponse::Error(400, "malformed form body"), keepAlive);
                return;
            }
            request.form = std::move(*form);
        }
        if (m_upgradeHandler && beast::websocket::is_upgrade(raw)) {
            Upgrade(request, raw);
            return;
        }
        ServerResponse response;
        try {
            response = m_dispatcher(request);
        } catch (const std::exception& exception) {
            response = ServerResponse::Error(500, std::string("handler failed: ") + exception.what());
        } catch (...) {
            response = ServerResponse::Error(500, "handler failed");
        }
        if (response.silent) {
            Hold();
            return;
        }
        Respond(std::move(response), keepAlive);
    }

    void Upgrade(ServerRequest& request, http::request<http::string_body>& raw) {
        WebSocketUpgrade upgrade{raw, m_stream};
        std::optional<ServerResponse> refusal;
        try {
            refusal = m_upgradeHandler(request, upgrade);
        } catch (const std::exception& exception) {
            refusal = ServerResponse::Error(500, std::string("upgrade failed: ") + exception.what());
        } catch (...) {
            refusal = ServerResponse::Error(500, "upgrade failed");
        }
        if (refusal) {
            // The connection was not taken over; it ends with the refusal.
            Respond(std::move(*refusal), false);
        }
    }

    void Respond(ServerResponse response, bool keepAlive) {
        m_response = {};
        m_response.version(11);
        m_response.result(static_cast<unsigned>(response.status));
        m_response.set(http::field::content_type, response.contentType);
        for (const auto& [name, value] : response.headers) {
            m_response.set(name, value);
        }
        m_response.keep_alive(keepAlive);
        m_bodyFile = std::move(response.bodyFile);
        if (m_bodyFile) {
            // Only the header goes through the message; the file follows it.
            m_response.content_length(m_bodyFile->Size());
        } else {
            m_response.body() = std::move(response.body);
            m_response.prepare_payload();
        }
        http::async_write(m_stream, m_response,
                          [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                              if (!error && self->m_bodyFile) {
                                  self->SendFileFrom(0, keepAlive);
                                  return;
                              }
                              self->Sent(error, keepAlive);
                          });
    }

    void SendFileFrom(std::uint64_t offset, bool keepAlive) {
        const std::uint64_t size = m_bodyFile->Size();
        if (offset == size) {
            Sent({}, keepAlive);
            return;
        }
        if (!m_fileBlock) m_fileBlock = std::make_unique_for_overwrite<char[]>(k_fileBlockBytes);
        const std::ptrdiff_t read = m_bodyFile->ReadAt(
            offset, m_fileBlock.get(), static_cast<std::size_t>(std::min<std::uint64_t>(k_fileBlockBytes, size - offset)));
        if (read <= 0) {
            // Shortened or unreadable since it was opened: the client sees the answer end
            // short of its length, never a different length announced as whole.
            LogWarning("an answer's file could not be read to its end");
            Sent(asio::error::broken_pipe, keepAlive);
            return;
        }
        asio::async_write(m_stream, asio::buffer(m_fileBlock.get(), static_cast<std::size_t>(read)),
                          [self = shared_from_this(), offset, read, keepAlive](beast::error_code error, std::size_t) {
                              if (error) {
                                  self->Sent(error, keepAlive);
                                  return;
                              }
                              self->SendFileFrom(offset + static_cast<std::uint64_t>(read), keepAlive);
                          });
    }

    void Sent(beast::error_code error, bool keepAlive) {
        // A large answer (the game tables) is not kept while the connection waits for its
        // next request. Assigning an empty message would keep the body's storage (a string
        // moved from a short one keeps its own capacity), so the body is swapped out.
        std::string().swap(m_response.body());
        m_response = {};
        m_bodyFile.reset();
        m_fileBlock.reset();
        if (error || !keepAlive) {
            Close();
            return;
        }
        Read();
    }

    // Answer nothing; wait for the client to give up and close.
    void Hold() {
        m_stream.expires_never();
        m_stream.async_read_some(asio::buffer(m_discard), [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (!error) {
                self->Hold();
            }
        });
    }

    void Close() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // A lingering close: what the client still sends (the rest of a refused,
        // oversized body) is read and dropped until it closes its side. Closing with
        // unread bytes would reset the connection, and the client could lose the
        // answer it has not read yet.
        m_stream.expires_after(k_lingerTime);
        Linger();
    }

    void Linger() {
        m_stream.async_read_some(asio::buffer(m_discard), [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (!error) {
                self->Linger();
            }
        });
    }

    beast::tcp_stream m_stream;
    const HttpServer::Dispatcher& m_dispatcher;
    const HttpServer::UpgradeHandler& m_upgradeHandler;
    // Bounded by the header limit: the parser takes body bytes out as they come,
    // but a chunked body's trailer (and a chunk header line) must fit whole, so
    // this holds them to the header limit (a trailer field of 64 KiB would
    // otherwise make the field table throw).
    beast::flat_buffer m_buffer{HttpServer::k_maxHeaderBytes};
    std::optional<http::request_parser<http::string_body>> m_parser;
    http::response<http::string_body> m_response;
    // The file an answer's body is sent from, and the block it is read into.
    std::shared_ptr<const BodyFile> m_bodyFile;
    std::unique_ptr<char[]> m_fileBlock;
    std::array<char, 512> m_discard{};
};

}  // namespace

struct HttpServer::State {
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    asio::steady_timer acceptRetry{context};
    // Zero while accepting works.
    std::chrono::milliseconds acceptBackoff{0};

    void Accept(const Dispatcher& dispatcher, const UpgradeHandler& upgradeHandler) {
        acceptor.async_accept([this, &dispatcher, &upgradeHandler](beast::error_code error, tcp::socket socket) {
            if (error == asio::error::operation_aborted || !acceptor.is_open()) {
                return;
            }
            if (error) {
                // The connection stays in the listen queue; it is taken once a
                // descriptor is free again. Logged once per run of failures.
                if (acceptBackoff.count() == 0) {
                    LogWarning("cannot accept a connection (" + error.message() + "); retrying with a back-off");
                    acceptBackoff = k_firstAcceptRetry;
                } else {
                    acceptBackoff = std::min(acceptBackoff * 2, k_longestAcceptRetry);
                }
                acceptRetry.expires_after(acceptBackoff);
                acceptRetry.async_wait([this, &dispatcher, &upgradeHandler](beast::error_code waitError) {
                    if (!waitError && acceptor.is_open()) {
                        Accept(dispatcher, upgradeHandler);
                    }
                });
                return;
            }
            if (acceptBackoff.count() != 0) {
                LogWarning("accepting connections again");
                acceptBackoff = std::chrono::milliseconds{0};
            }
            std::make_shared<Session>(std::move(socket), dispatcher, upgradeHandler)->Start();
            Accept(dispatcher, upgradeHandler);
        });
    }

    // A handler that throws unwinds out of run(); the connection it served goes
    // with it (its handlers held the last references), and the others carry on.
    void Run() {
        while (true) {
            try {
                context.run();
                return;
            } catch (const std::exception& exception) {
                LogWarning(std::string("a connection failed on the I/O thread and was closed: ") + exception.what());
            } catch (...) {
                LogWarning("a connection failed on the I/O thread and was closed");
            }
        }
    }
};

HttpServer::HttpServer(Dispatcher dispatcher, UpgradeHandler upgradeHandler)
    : m_dispatcher(std::move(dispatcher)), m_upgradeHandler(std::move(upgradeHandler)) {}

HttpServer::~HttpServer() { Stop(); }

std::string HttpServer::Start(std::uint16_t port) {
    if (Running()) {
        return "already running";
    }
    auto state = std::make_unique<State>();
    beast::error_code error;
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    state->acceptor.open(endpoint.protocol(), error);
    if (!error) {
        state->acceptor.set_option(asio::socket_base::reuse_address(true), error);
    }
    if (!error) {
        state->acceptor.bind(endpoint, error);
    }
    if (!error) {
        state->acceptor.listen(asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        return "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + error.message();
    }
    m_port = state->acceptor.local_endpoint().port();
    m_state = std::move(state);
    m_state->Accept(m_dispatcher, m_upgradeHandler);
    m_thread = std::thread([state = m_state.get()] { state->Run(); });
    return {};
}

void HttpServer::Stop() {
    if (!m_state) {
        return;
    }
    asio::post(m_state->context, [state = m_state.get()] {
        beast::error_code ignored;
        state->acceptor.close(ignored);
        state->context.stop();
    });
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Destroying the context destroys the handlers still queued, and with them
    // the sessions they keep alive and their sockets.
    m_state.reset();
}

}  // namespace devbackend
