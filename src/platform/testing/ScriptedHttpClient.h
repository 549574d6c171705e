#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace platform {

// Test double for the failure roads: every request is recorded, and answered
// only from Poll with the next scripted reply (those scripted for its exact URL
// first, then the general ones, each list in order). A request with no reply
// waiting stays in flight, so a test decides when an answer arrives. Requests
// sent from a completion are answered on a later Poll, as a real transport does.
class ScriptedHttpClient final : public HttpClient {
public:
    struct Reply {
        HttpResponse response;

        static Reply Status(std::int64_t status, std::string body = {});
        static Reply Ok(std::string body) { return Status(200, std::move(body)); }
        static Reply TimedOut();
        // The server closed the connection without answering.
        static Reply Dropped();
        static Reply Refused();
    };

    struct Sent {
        HttpRequestId id = 0;
        HttpRequest request;
    };

    HttpRequestId Send(HttpRequest request, HttpCompletion completion) override;
    void Poll() override;
    std::size_t PendingCount() const override { return m_inFlight.size(); }

    void Script(Reply reply) { m_replies.push_back(std::move(reply)); }
    void ScriptFor(std::string url, Reply reply) { m_urlReplies.push_back({std::move(url), std::move(reply)}); }

    // Every request sent, in order.
    const std::vector<Sent>& Requests() const { return m_sent; }
    const HttpRequest& LastRequest() const { return m_sent.back().request; }

private:
    struct InFlight {
        HttpRequestId id = 0;
        std::string url;
        HttpCompletion completion;
    };
    struct UrlReply {
        std::string url;
        Reply reply;
    };

    std::optional<Reply> TakeReplyFor(const std::string& url);

    std::vector<Sent> m_sent;
    std::deque<InFlight> m_inFlight;
    std::deque<Reply> m_replies;
    std::vector<UrlReply> m_urlReplies;
    HttpRequestId m_nextId = 1;
};

}  // namespace platform
