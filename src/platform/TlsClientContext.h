#pragma once

#include <boost/asio/ssl/context.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The TLS settings every secure client connection of one client shares: TLS 1.2
// or later, the peer's chain checked against the system's trusted roots (plus
// extra PEM certificates, for a test's own authority). Loading the system's
// store parses the whole bundle, some tens of milliseconds and about 2 MB, so
// it happens before the first secure connection, never at start-up: a game that
// only speaks plain http never sets TLS up at all. Main thread only.
class TlsClientContext {
public:
    // `user` names the client in the log ("HTTP client").
    TlsClientContext(std::string extraTrustedCertificatesPem, std::string user);

    // Sets the context up on the first call. Empty when secure connections can be
    // made; otherwise why every one of them will fail.
    const std::string& Prepare();
    bool Prepared() const { return m_context.has_value(); }
    // Only after Prepare.
    boost::asio::ssl::context& Context() { return *m_context; }

    // Makes a session check the certificate against `host` and, for a host name,
    // send it as SNI (an address literal gets no SNI, RFC 6066; its certificate
    // must name the IP). False when OpenSSL refused the name.
    static bool ExpectPeer(SSL* session, const std::string& host, bool hostIsIpLiteral);
    // Why the peer's certificate was refused, empty when it was not.
    static std::string VerifyFailure(SSL* session);

private:
    std::string m_extraTrustedCertificatesPem;
    std::string m_user;
    std::optional<boost::asio::ssl::context> m_context;
    std::string m_error;
};

}  // namespace platform
