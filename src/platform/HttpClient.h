#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/HttpRequest.h"
#include "platform/HttpResponse.h"

namespace platform {

struct Settings;

using HttpRequestId = std::uint64_t;
using HttpCompletion = std::function<void(HttpResponse response)>;

struct HttpClientOptions {
    static constexpr std::size_t k_defaultMaxResponseBytes = 32u << 20;

    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    // Answers above this are refused with ResponseTooLarge.
    std::size_t maxResponseBytes = k_defaultMaxResponseBytes;
    // PEM certificates trusted for https besides the system's store; empty in the
    // game. A test's own certificate authority goes here.
    std::string extraTrustedCertificatesPem;

    static HttpClientOptions FromSettings(const Settings& settings);
};

// The device's HTTP transport, pumped by the main loop. Nothing happens on a
// thread of its own: Send only queues the request, and Poll (once per frame)
// moves every transfer on and runs the completions of those that finished, on
// the calling thread. A completion therefore never runs inside the Send that
// started it, and runs exactly once, unless the client is destroyed first (then
// never). Completions may send new requests; those complete on a later Poll.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual HttpRequestId Send(HttpRequest request, HttpCompletion completion) = 0;
    virtual void Poll() = 0;
    // Requests sent whose completion has not run yet.
    virtual std::size_t PendingCount() const = 0;
};

}  // namespace platform
