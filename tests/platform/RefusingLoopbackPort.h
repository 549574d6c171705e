#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace platform {

// A loopback port bound but not listening: connections to it are refused, and it
// stays ours (no other process takes it) while the object lives.
class RefusingLoopbackPort {
public:
    RefusingLoopbackPort() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0) return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~RefusingLoopbackPort() {
        if (m_socket >= 0) ::close(m_socket);
    }
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

    // 0 when no port could be bound.
    std::uint16_t Port() const { return m_port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_socket = -1;
    std::uint16_t m_port = 0;
};

}  // namespace platform
