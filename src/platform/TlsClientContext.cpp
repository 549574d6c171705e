/*
 * Builds one OpenSSL client context on demand and keeps the outcome as a text, empty for success.
 * Prepare does the set-up once; ExpectPeer and VerifyFailure use no shared state and serve a
 * single session, the first before its handshake, the second after it.
 */
#include "platform/TlsClientContext.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <utility>

#include "logging/Logger.h"

namespace platform {

namespace ssl = boost::asio::ssl;

TlsClientContext::TlsClientContext(std::string extraTrustedCertificatesPem, std::string user)
    : m_extraTrustedCertificatesPem(std::move(extraTrustedCertificatesPem)), m_user(std::move(user)) {}

const std::string& TlsClientContext::Prepare() {
    // The context exists even after a failed step, so a failure is neither retried nor logged
    // twice; later calls return the same text.
    if (m_context) return m_error;
    m_context.emplace(ssl::context::tls_client);
    boost::system::error_code error;
    if (SSL_CTX_set_min_proto_version(m_context->native_handle(), TLS1_2_VERSION) != 1) {
        m_error = "cannot require TLS 1.2";
    }
    m_context->set_verify_mode(ssl::verify_peer, error);
    if (!error) {
        m_context->set_default_verify_paths(error);
    }
    if (!error && !m_extraTrustedCertificatesPem.empty()) {
        m_context->add_certificate_authority(boost::asio::buffer(m_extraTrustedCertificatesPem), error);
    }
    if (error) {
        m_error = "TLS set-up failed: " + error.message();
    }
    if (!m_error.empty()) {
        logging::Logger::Instance().Error(m_user + ": " + m_error + "; secure connections will fail");
    }
    return m_error;
}

bool TlsClientContext::ExpectPeer(SSL* session, const std::string& host, bool hostIsIpLiteral) {
    if (hostIsIpLiteral) {
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), host.c_str()) == 1;
    }
    const bool configured =
        SSL_set_tlsext_host_name(session, host.c_str()) == 1 && SSL_set1_host(session, host.c_str()) == 1;
    // A wildcard has to stand for a whole label: *.example.com can match, w*.example.com cannot.
    SSL_set_hostflags(session, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return configured;
}

std::string TlsClientContext::VerifyFailure(SSL* session) {
    const long verify = SSL_get_verify_result(session);
    return verify == X509_V_OK ? std::string() : X509_verify_cert_error_string(verify);
}

}  // namespace platform
