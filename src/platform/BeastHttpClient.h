#pragma once

#include <chrono>
#include <memory>

#include "platform/HttpClient.h"

namespace platform {

// HttpClient on Boost.Beast over Boost.Asio, with OpenSSL for https (TLS 1.2 or
// later, the peer's chain checked against the system's trusted roots and its
// name against the address's host, SNI sent for host names). Every transfer of
// this client runs on one io_context that Poll runs without blocking; each one
// opens its own connection and closes it after the answer. Only http and https
// are spoken and redirects are not followed (a 3xx answer is handed back as it
// is), so an address checked by the caller is the address contacted. Not
// thread-safe: one thread sends and polls.
class BeastHttpClient final : public HttpClient {
public:
    explicit BeastHttpClient(HttpClientOptions options = {});
    ~BeastHttpClient() override;
    BeastHttpClient(const BeastHttpClient&) = delete;
    BeastHttpClient& operator=(const BeastHttpClient&) = delete;

    HttpRequestId Send(HttpRequest request, HttpCompletion completion) override;
    void Poll() override;
    std::size_t PendingCount() const override;

    // Blocks, moving the transfers on, until one has finished or `maxWait` passes,
    // whichever is first; answers at once when nothing is in flight or Poll has work
    // already. Completions still run in Poll only. For headless tools and tests that have no
    // frame loop to pace them; the game never calls it.
    void WaitForActivity(std::chrono::milliseconds maxWait);

    const HttpClientOptions& Options() const { return m_options; }

    // Whether the TLS context (and with it the system's trust store) has been set
    // up, which the first https request does.
    bool SecureContextReady() const;

    struct Impl;

private:
    HttpClientOptions m_options;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
