// What a local process can send the development backend on loopback, row by
// row: each attack is bounded in count and time, and afterwards the backend
// still answers, its memory stayed within a stated bound, and nothing aborted
// the process (a row that did would end this whole test program).

#include "devbackend/DevBackend.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "logging/Logger.h"

// Present only under AddressSanitizer: drains its quarantine of freed blocks,
// which would otherwise hide whether memory was given back.
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

namespace devbackend {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Loopback answers come in milliseconds; the limit only stops a broken server.
constexpr std::chrono::seconds k_networkLimit{20};

// Growth of this process's resident memory over one attack that the backend
// may keep: its request log and its PvP messages at their bounds, plus 16 MiB
// for the allocator. Each attack sends well above it.
constexpr std::size_t k_residentBoundKiB =
    (DevBackend::k_maxLoggedBytes + WebSocketEndpoint::k_maxReceivedBytes + (16u << 20)) / 1024;

// VmRSS from /proc/self/status, after the allocators gave back what they can.
std::size_t ResidentKiB() {
    if (__sanitizer_purge_allocator != nullptr) {
        __sanitizer_purge_allocator();
    }
    ::malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoul(line.substr(6));
        }
    }
    return 0;
}

// CPU seconds this process has used, all threads together.
double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string Request(const std::string& method, const std::string& target, const std::string& body,
                    const std::string& extraHeaders = {}) {
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string FormRequest(const std::string& target, const std::string& body) {
    return Request("POST", target, body, "Content-Type: application/x-www-form-urlencoded\r\n");
}

// One keep-alive connection that writes raw bytes and reads one answer each
// time, every step bounded by the network limit.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port) {
        beast::error_code error;
        m_stream.socket().connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), error);
    }

    // The status of the answer; none when the connection ended first.
    std::optional<unsigned> Send(const std::string& bytes) {
        std::optional<unsigned> status;
        http::response_parser<http::string_body> parser;
        parser.body_limit(64u << 20);
        m_stream.expires_after(k_networkLimit);
        asio::async_write(m_stream, asio::buffer(bytes), [&](beast::error_code error, std::size_t) {
            if (error) {
                return;
            }
            m_stream.expires_after(k_networkLimit);
            http::async_read(m_stream, m_buffer, parser, [&](beast::error_code readError, std::size_t) {
                if (!readError) {
                    status = parser.get().result_int();
                }
            });
        });
        m_context.run();
        m_context.restart();
        return status;
    }

private:
    asio::io_context m_context;
    beast::tcp_stream m_stream{m_context};
    beast::flat_buffer m_buffer;
};

// A PvP channel opened with the seeded account's token.
class PvpPeer {
public:
    explicit PvpPeer(std::uint16_t port) : m_ws(tcp::socket(m_context)) {
        m_ws.next_layer().connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
        m_ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set("X-Access-Token", "token-of-peer"); }));
        m_ws.handshake("127.0.0.1", "/pvp/peer@example.com");
        m_ws.text(true);
    }

    websocket::stream<tcp::socket>& Socket() { return m_ws; }

private:
    asio::io_context m_context;
    websocket::stream<tcp::socket> m_ws;
};

template <class Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + k_networkLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// ----- the attacks ------------------------------------------------------------------------

void LongTrailer(DevBackend& backend) {
    const std::string head =
        "POST /props-version HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n";
    // A short trailer is an ordinary request.
    EXPECT_EQ(RawConnection(backend.Port()).Send(head + "X-Note: short\r\n\r\n"), 200u);
    // One field of 65,535 bytes, longer than the header limit: refused, or the
    // connection dropped while the refusal was on its way, but never more.
    const std::optional<unsigned> status =
        RawConnection(backend.Port()).Send(head + "X-Long: " + std::string(65'535, 'a') + "\r\n\r\n");
    EXPECT_TRUE(!status || *status == 431u) << status.value_or(0);
}

void ManyLargeBodies(DevBackend& backend) {
    // 32 bodies of 2 MiB on one connection: 64 MiB, four times the log's bound.
    RawConnection connection(backend.Port());
    const std::string request =
        Request("POST", "/hostile", std::string(2u << 20, 'b'), "Content-Type: application/octet-stream\r\n");
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(connection.Send(request), 404u) << "body " << i;
    }
    const std::vector<ServerRequest> log = backend.RequestLog();
    std::size_t bytes = 0;
    for (const ServerRequest& logged : log) {
        bytes += logged.body.size();
    }
    EXPECT_LE(bytes, DevBackend::k_maxLoggedBytes);
    EXPECT_LT(log.size(), 32u);
    EXPECT_EQ(log.back().path, "/hostile");
}

void ManyPinRequests(DevBackend& backend) {
    RawConnection connection(backend.Port());
    const auto address = [](std::size_t i) { return "player" + std::to_string(i) + "@example.com"; };
    const std::size_t count = AccountStore::k_maxPendingPins + 100;
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(connection.Send(FormRequest("/ask-pin", "email=" + address(i))), 200u) << i;
    }
    // The PINs that waited longest made room; the latest still wait.
    EXPECT_EQ(backend.Accounts().PendingPin(address(0)), std::nullopt);
    EXPECT_NE(backend.Accounts().PendingPin(address(count - 1)), std::nullopt);
    // Addresses no mail path allows are refused, however many come.
    const std::string longAddress = std::string(1u << 20, 'x') + "@example.com";
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(connection.Send(FormRequest("/ask-pin", "email=" + std::to_string(i) + longAddress)), 400u);
    }
    EXPECT_EQ(backend.Accounts().PendingPin("0" + longAddress), std::nullopt);
}

void PvpPeerSendsManyLargeMessages(DevBackend& backend) {
    PvpPeer peer(backend.Port());
    // 128 messages of 512 KiB: 64 MiB, eight times what the endpoint keeps.
    constexpr std::size_t k_messages = 128;
    const std::string message(512u << 10, 'm');
    for (std::size_t i = 0; i < k_messages; ++i) {
        peer.Socket().write(asio::buffer(message));
    }
    WebSocketEndpoint& sockets = backend.Sockets();
    const WebSocketEndpoint::PeerId id = sockets.Peers().back().id;
    ASSERT_TRUE(WaitFor([&] {
        const std::optional<WebSocketEndpoint::Peer> found = sockets.FindPeer(id);
        return found->received.size() + found->receivedDropped == k_messages;
    }));
    const WebSocketEndpoint::Peer received = *sockets.FindPeer(id);
    EXPECT_LE(received.received.size() * message.size(), WebSocketEndpoint::k_maxReceivedBytes);
    EXPECT_GT(received.receivedDropped, 0u);

    peer.Socket().close(websocket::close_code::normal);
    ASSERT_TRUE(WaitFor([&] { return !sockets.FindPeer(id)->open; }));
    EXPECT_TRUE(sockets.FindPeer(id)->received.empty());
}

void PvpMessageHandlerThrows(DevBackend& backend) {
    WebSocketEndpoint& sockets = backend.Sockets();
    sockets.SetMessageHandler([](WebSocketEndpoint::PeerId, const std::string& text) {
        if (text == "throw") {
            throw std::runtime_error("scripted handler failure");
        }
    });
    logging::ScopedLogCapture log;
    PvpPeer peer(backend.Port());
    peer.Socket().write(asio::buffer(std::string("throw")));
    // The server drops this connection: the next read ends.
    beast::flat_buffer buffer;
    beast::error_code error;
    peer.Socket().read(buffer, error);
    EXPECT_TRUE(error);
    const WebSocketEndpoint::PeerId id = sockets.Peers().back().id;
    EXPECT_TRUE(WaitFor([&] { return !sockets.FindPeer(id)->open; }));
    // The session is marked closed while the exception unwinds, before the I/O
    // thread's catch writes its line.
    EXPECT_TRUE(WaitFor([&] {
        return log.Contains("devbackend: a connection failed on the I/O thread and was closed: scripted handler failure");
    }));
    sockets.SetMessageHandler(nullptr);
}

// A descriptor-filling neighbour: while no descriptor is left, the pending
// connection cannot be accepted; the listener must wait, not spin, and take it
// once descriptors are free again.
void DescriptorsExhausted(DevBackend& backend) {
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    // A low limit keeps the filling small.
    rlimit lowered = original;
    lowered.rlim_cur = std::min<rlim_t>(original.rlim_cur, static_cast<rlim_t>(client) + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> fillers;
    for (int fd = ::dup(client); fd >= 0 && fillers.size() < 100'000; fd = ::dup(client)) {
        fillers.push_back(fd);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(backend.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;

    const double cpuBefore = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpuSpent = CpuSeconds() - cpuBefore;

    for (const int fd : fillers) {
        ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &original);
    EXPECT_TRUE(connected);
    EXPECT_FALSE(fillers.empty());
    // A spinning accept loop burns the whole second.
    EXPECT_LT(cpuSpent, 0.3) << "CPU seconds spent while no descriptor was free";

    const std::string request = Request("POST", "/props-version", "", "Connection: close\r\n");
    EXPECT_EQ(::write(client, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    std::string answer;
    pollfd readable{client, POLLIN, 0};
    char chunk[4096];
    while (::poll(&readable, 1, static_cast<int>(k_networkLimit.count() * 1000)) == 1) {
        const ssize_t got = ::read(client, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(client);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 64);
}

struct HostileRow {
    const char* name;
    void (*attack)(DevBackend& backend);
};

class HostileRequestsTest : public testing::TestWithParam<HostileRow> {
protected:
    HostileRequestsTest() {
        EXPECT_EQ(m_backend.Start(), "");
        m_backend.Accounts().SeedAccount("peer-1", "token-of-peer", "peer@example.com");
    }

    // The plainest request there is, on a new connection.
    std::optional<unsigned> Ask() { return RawConnection(m_backend.Port()).Send(FormRequest("/props-version", "")); }

    DevBackend m_backend{DevBackendOptions{KARVO_FIXTURES_DIR, 0}};
};

TEST_P(HostileRequestsTest, LeaveTheBackendAnsweringWithinItsMemoryBound) {
    ASSERT_EQ(Ask(), 200u);
    const std::size_t before = ResidentKiB();
    GetParam().attack(m_backend);
    const std::size_t after = ResidentKiB();
    EXPECT_EQ(Ask(), 200u);
    EXPECT_LT(after, before + k_residentBoundKiB) << "resident KiB before " << before << ", after " << after;
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileRequestsTest,
                         testing::Values(HostileRow{"LongTrailer", &LongTrailer},
                                         HostileRow{"ManyLargeBodies", &ManyLargeBodies},
                                         HostileRow{"ManyPinRequests", &ManyPinRequests},
                                         HostileRow{"PvpPeerSendsManyLargeMessages", &PvpPeerSendsManyLargeMessages},
                                         HostileRow{"PvpMessageHandlerThrows", &PvpMessageHandlerThrows},
                                         HostileRow{"DescriptorsExhausted", &DescriptorsExhausted}),
                         [](const testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace devbackend
