#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "platform/HttpClient.h"

namespace platform {

// HttpClient on libcurl's multi interface: every transfer of this client shares
// one multi handle (and its connection cache), moved on by Poll without
// blocking. Only http and https are spoken and redirects are not followed (a 3xx
// answer is handed back as it is), so an address checked by the caller is the
// address contacted. Not thread-safe: one thread sends and polls.
class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpClientOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpRequestId Send(HttpRequest request, HttpCompletion completion) override;
    void Poll() override;
    std::size_t PendingCount() const override;

    // Blocks until a transfer's socket is ready or `maxWait` passes, whichever is
    // first; answers at once when nothing is in flight or Poll has work already.
    // For headless tools and tests that have no frame loop to pace them; the game
    // never calls it.
    void WaitForActivity(std::chrono::milliseconds maxWait);

    const HttpClientOptions& Options() const { return m_options; }

private:
    struct Transfer;
    struct MultiDeleter {
        void operator()(CURLM* multi) const;
    };
    using Finished = std::vector<std::pair<HttpCompletion, HttpResponse>>;

    void Refuse(HttpCompletion completion, HttpResponse response);

    HttpClientOptions m_options;
    std::unique_ptr<CURLM, MultiDeleter> m_multi;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    // Requests refused in Send, completed by the next Poll.
    Finished m_refused;
    HttpRequestId m_nextId = 1;
};

}  // namespace platform
