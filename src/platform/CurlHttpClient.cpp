/*
 * Runs HTTP requests from the caller's own thread on one curl multi handle. Send checks the
 * request, sets up an easy handle owned by a Transfer and queues it; Poll then moves the queued
 * transfers on, collects those that ended and runs their completions. A request that cannot start
 * goes through Refuse into a list that the next Poll empties, so Send reports its failures through
 * the completion too. While a transfer runs, curl calls OnBody and OnHeader with the Transfer's
 * address, which has to stay valid until the easy handle leaves the multi handle.
 */
#include "platform/CurlHttpClient.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <mutex>
#include <optional>
#include <string_view>

#include "logging/Logger.h"
#include "json/Json.h"

namespace platform {
namespace {

constexpr std::size_t k_maxStatusLineBytes = 256;

// The length a "Content-Length:" header line announces (the name in any case);
// nothing for another line or a value that is not a plain decimal number.
std::optional<std::size_t> ContentLength(std::string_view line) {
    constexpr std::string_view k_name = "content-length:";
    if (line.size() < k_name.size()) return std::nullopt;
    for (std::size_t i = 0; i < k_name.size(); ++i) {
        // The cast matters because tolower is undefined for a negative char, which a header byte
        // above 127 can be.
        if (std::tolower(static_cast<unsigned char>(line[i])) != k_name[i]) return std::nullopt;
    }
    std::string_view value = line.substr(k_name.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) {
        value.remove_suffix(1);
    }
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // The number has to fill the whole value: "120" gives 120, while "12a" stops early and an
    // empty or overflowing value fails, so these count as no announced length.
    if (error != std::errc{} || end != value.data() + value.size() || value.empty()) return std::nullopt;
    return length;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool SafeHeaderText(std::string_view text) {
    // A line break would end the header early and turn the rest of the value into another header
    // line; a zero byte would cut the text where it is passed on as a C string.
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool SafeHeaderName(std::string_view name) {
    return !name.empty() && SafeHeaderText(name) &&
           std::none_of(name.begin(), name.end(), [](char c) { return c == ':' || c == ' ' || c == '\t'; });
}

// The one place where curl's outcome becomes ours.
HttpError MapCurlCode(CURLcode code) {
    switch (code) {
        case CURLE_OK: return HttpError::None;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return HttpError::InvalidRequest;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST: return HttpError::CannotResolve;
        case CURLE_COULDNT_CONNECT: return HttpError::CannotConnect;
        case CURLE_OPERATION_TIMEDOUT: return HttpError::TimedOut;
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: return HttpError::ConnectionLost;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE: return HttpError::SecureChannelFailed;
        case CURLE_FILESIZE_EXCEEDED: return HttpError::ResponseTooLarge;
        default: return HttpError::Other;
    }
}

}  // namespace

// Holds what one request needs while curl works on it. curl keeps raw pointers to the header list,
// the request body, the error buffer and the object itself, so it lives on the heap behind a
// unique_ptr and must not be copied or moved while in use.
struct CurlHttpClient::Transfer {
    HttpRequestId id = 0;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, ListDeleter> headers;
    std::string requestBody;
    std::string responseBody;
    std::string statusLine;
    std::size_t maxResponseBytes = 0;
    bool tooLarge = false;
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};
    HttpCompletion completion;

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        // The sum may equal the limit but not pass it: with a limit of 1000 and 900 bytes held, a
        // chunk of 100 is taken and one of 200 is dropped whole.
        if (transfer.responseBody.size() + bytes > transfer.maxResponseBytes) {
            transfer.tooLarge = true;
            return 0;  // makes curl stop with a write error
        }
        transfer.responseBody.append(data, bytes);
        return bytes;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        const std::string_view line(data, bytes);
        // Each answer (an interim 1xx one included) starts with its status line.
        if (line.starts_with("HTTP/")) {
            transfer.statusLine.assign(line.substr(0, std::min(line.size(), k_maxStatusLineBytes)));
        } else if (const std::optional<std::size_t> length = ContentLength(line)) {
            // A large body (the game tables) then grows in place instead of by doubling;
            // never more than the answer may hold, whatever the header claims. The room
            // past its end lets the JSON reader parse it where it stands, without a copy.
            transfer.responseBody.reserve(std::min(*length, transfer.maxResponseBytes) + json::k_inPlacePadding);
        }
        return bytes;
    }

    HttpResponse Finish(CURLcode code) {
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // Tested before the curl code, because a stop from OnBody comes back as a general write
        // error, which MapCurlCode would turn into Other.
        if (tooLarge) {
            return HttpResponse::FromFailure(HttpError::ResponseTooLarge,
                                             "over " + std::to_string(maxResponseBytes) + " bytes");
        }
        if (code != CURLE_OK) {
            // curl fills the buffer only when it has details for this transfer; with the buffer
            // still empty, the general text for the code is used.
            return HttpResponse::FromFailure(MapCurlCode(code), errorBuffer[0] != '\0' ? errorBuffer.data()
                                                                                       : curl_easy_strerror(code));
        }
        return HttpResponse::FromAnswer(status, statusLine, std::move(responseBody));
    }
};

void CurlHttpClient::MultiDeleter::operator()(CURLM* multi) const { curl_multi_cleanup(multi); }

CurlHttpClient::CurlHttpClient(HttpClientOptions options) : m_options(options) {
    InitialiseCurlOnce();
    m_multi.reset(curl_multi_init());
    // The client still answers without a multi handle: Send refuses with "no transport", and Poll
    // goes on to run those completions.
    if (!m_multi) {
        logging::Logger::Instance().Error("HTTP client: curl_multi_init failed; every request will fail");
    }
}

CurlHttpClient::~CurlHttpClient() {
    // Transfers leave the multi handle before either is cleaned up; their
    // completions are dropped with them.
    for (const auto& transfer : m_transfers) {
        curl_multi_remove_handle(m_multi.get(), transfer->easy.get());
    }
    m_transfers.clear();
}

// Parks the outcome for the next Poll instead of running the completion here, so a caller never
// has its completion run inside Send.
void CurlHttpClient::Refuse(HttpCompletion completion, HttpResponse response) {
    m_refused.emplace_back(std::move(completion), std::move(response));
}

HttpRequestId CurlHttpClient::Send(HttpRequest request, HttpCompletion completion) {
    const HttpRequestId id = m_nextId++;
    if (!m_multi) {
        Refuse(std::move(completion), HttpResponse::FromFailure(HttpError::Other, "no transport"));
        return id;
    }
    for (const auto& [name, value] : request.headers) {
        if (!SafeHeaderName(name) || !SafeHeaderText(value)) {
            Refuse(std::move(completion), HttpResponse::FromFailure(HttpError::InvalidRequest, "bad header"));
            return id;
        }
    }
    if (!SafeHeaderText(request.contentType) || request.url.find('\0') != std::string::npos) {
        Refuse(std::move(completion), HttpResponse::FromFailure(HttpError::InvalidRequest, "bad address"));
        return id;
    }

    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->easy.reset(curl_easy_init());
    if (!transfer->easy) {
        Refuse(std::move(completion), HttpResponse::FromFailure(HttpError::Other, "curl_easy_init failed"));
        return id;
    }
    transfer->maxResponseBytes = request.maxResponseBytes != 0 ? request.maxResponseBytes : m_options.maxResponseBytes;
    transfer->requestBody = std::move(request.body);
    transfer->completion = std::move(completion);

    curl_slist* headers = nullptr;
    const auto addHeader = [&](const std::string& line) {
        // curl_slist_append answers null on failure and leaves the old list as it was, so the head
        // is replaced only on success and the lines added so far can still be freed.
        if (curl_slist* grown = curl_slist_append(headers, line.c_str())) {
            headers = grown;
            return true;
        }
        return false;
    };
    bool headersOk = true;
    for (const auto& [name, value] : request.headers) {
        // "Name;" is curl's way of sending a header whose value is empty.
        headersOk = headersOk && addHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    if (request.method == HttpMethod::Post) {
        // With no type given by either route, curl adds its own default for a POST,
        // application/x-www-form-urlencoded.
        if (!request.contentType.empty() && request.FindHeader("Content-Type") == nullptr) {
            headersOk = headersOk && addHeader("Content-Type: " + request.contentType);
        }
        // No "Expect: 100-continue" round trip before larger bodies.
        headersOk = headersOk && addHeader("Expect:");
    }
    // Ownership passes before the check, so a partly built list is freed with the transfer when a
    // line could not be added.
    transfer->headers.reset(headers);
    if (!headersOk) {
        Refuse(std::move(transfer->completion), HttpResponse::FromFailure(HttpError::Other, "out of memory"));
        return id;
    }

    CURL* easy = transfer->easy.get();
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    // A 3xx answer is therefore handed back as it is, and the caller decides whether to request
    // the new address.
    ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // At least 1 ms, because curl reads 0 as its own default connect timeout; for the total limit
    // below, 0 would mean no limit at all.
    ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                                std::max<long>(1, static_cast<long>(m_options.connectTimeout.count()))) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max<long>(1, static_cast<long>(m_options.totalTimeout.count()))) ==
                   CURLE_OK;
    // Lets curl refuse an answer by its announced size before the body arrives; OnBody does the
    // counting when no length was announced.
    ok = ok && curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                static_cast<curl_off_t>(transfer->maxResponseBytes)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers.get()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer.data()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get()) == CURLE_OK;
    if (request.method == HttpMethod::Post) {
        ok = ok && curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK;
        // The explicit size lets the body hold zero bytes; without it curl would measure the body
        // with strlen.
        ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                    static_cast<curl_off_t>(transfer->requestBody.size())) == CURLE_OK;
        // Points into the transfer, which outlives the exchange.
        ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->requestBody.data()) == CURLE_OK;
    } else {
        ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    }
    if (!ok) {
        Refuse(std::move(transfer->completion), HttpResponse::FromFailure(HttpError::InvalidRequest, "not accepted"));
        return id;
    }
    if (curl_multi_add_handle(m_multi.get(), easy) != CURLM_OK) {
        Refuse(std::move(transfer->completion), HttpResponse::FromFailure(HttpError::Other, "not queued"));
        return id;
    }
    // Moving the pointer leaves the Transfer itself in place, so the addresses handed to curl
    // above stay right.
    m_transfers.push_back(std::move(transfer));
    return id;
}

void CurlHttpClient::Poll() {
    // Taking the list first puts refusals ahead of transfers that finish in this call, and
    // whatever completions add to m_refused waits for the next Poll.
    Finished finished = std::move(m_refused);
    m_refused.clear();
    if (m_multi) {
        int running = 0;
        curl_multi_perform(m_multi.get(), &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;  // read before the message goes away
            // The easy handle has to leave the multi handle before the Transfer that owns it is
            // destroyed.
            curl_multi_remove_handle(m_multi.get(), easy);
            const auto found = std::find_if(m_transfers.begin(), m_transfers.end(),
                                            [&](const auto& transfer) { return transfer->easy.get() == easy; });
            if (found == m_transfers.end()) {
                continue;
            }
            std::unique_ptr<Transfer> transfer = std::move(*found);
            m_transfers.erase(found);
            finished.emplace_back(std::move(transfer->completion), transfer->Finish(code));
        }
    }
    // Every finished transfer is out of the books before any completion runs, so
    // a completion may send again (its request completes on a later Poll).
    for (auto& [completion, response] : finished) {
        if (completion) {
            completion(std::move(response));
        }
    }
}

// Refused requests count until the Poll that hands out their outcome, so a caller waiting for zero
// does not miss them.
std::size_t CurlHttpClient::PendingCount() const { return m_transfers.size() + m_refused.size(); }

void CurlHttpClient::WaitForActivity(std::chrono::milliseconds maxWait) {
    if (!m_multi || !m_refused.empty() || m_transfers.empty()) {
        return;  // Poll has work already, or nothing could wake the wait
    }
    // Waits for socket activity or the time limit without moving a transfer on, so a Poll has to
    // follow. curl may return sooner when one of its own timers is due.
    curl_multi_poll(m_multi.get(), nullptr, 0, static_cast<int>(maxWait.count()), nullptr);
}

}  // namespace platform
