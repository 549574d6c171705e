/*
 * Matches sent requests with scripted replies: Send only records and queues, and Poll pairs each
 * queued request with a reply and then runs the completions. Replies are used once, and unmatched
 * requests stay queued in their order.
 */
#include "platform/testing/ScriptedHttpClient.h"

#include <algorithm>

namespace platform {

ScriptedHttpClient::Reply ScriptedHttpClient::Reply::Status(std::int64_t status, std::string body) {
    return {HttpResponse::FromAnswer(status, {}, std::move(body))};
}

ScriptedHttpClient::Reply ScriptedHttpClient::Reply::TimedOut() {
    return {HttpResponse::FromFailure(HttpError::TimedOut, "scripted")};
}

ScriptedHttpClient::Reply ScriptedHttpClient::Reply::Dropped() {
    return {HttpResponse::FromFailure(HttpError::ConnectionLost, "scripted: closed without an answer")};
}

ScriptedHttpClient::Reply ScriptedHttpClient::Reply::Refused() {
    return {HttpResponse::FromFailure(HttpError::CannotConnect, "scripted: connection refused")};
}

HttpRequestId ScriptedHttpClient::Send(HttpRequest request, HttpCompletion completion) {
    const HttpRequestId id = m_nextId++;
    // The URL is copied here before the next line moves the request away.
    m_inFlight.push_back({id, request.url, std::move(completion)});
    m_sent.push_back({id, std::move(request)});
    return id;
}

// With one general reply and one for B scripted, requests to A and B both get answered: A takes
// the general reply and B its own.
std::optional<ScriptedHttpClient::Reply> ScriptedHttpClient::TakeReplyFor(const std::string& url) {
    const auto forUrl =
        std::find_if(m_urlReplies.begin(), m_urlReplies.end(), [&](const UrlReply& entry) { return entry.url == url; });
    if (forUrl != m_urlReplies.end()) {
        Reply reply = std::move(forUrl->reply);
        m_urlReplies.erase(forUrl);
        return reply;
    }
    if (m_replies.empty()) {
        return std::nullopt;
    }
    Reply reply = std::move(m_replies.front());
    m_replies.pop_front();
    return reply;
}

void ScriptedHttpClient::Poll() {
    // Only what was in flight when this Poll began; answered in sending order.
    std::vector<std::pair<HttpCompletion, HttpResponse>> answered;
    std::deque<InFlight> waiting;
    for (InFlight& request : m_inFlight) {
        if (std::optional<Reply> reply = TakeReplyFor(request.url)) {
            answered.emplace_back(std::move(request.completion), std::move(reply->response));
        } else {
            waiting.push_back(std::move(request));
        }
    }
    m_inFlight = std::move(waiting);
    // Completions run only after m_inFlight has been rebuilt, so a Send from inside one joins the
    // new queue and waits for a later Poll.
    for (auto& [completion, response] : answered) {
        // An empty completion still uses up its reply.
        if (completion) {
            completion(std::move(response));
        }
    }
}

}  // namespace platform
