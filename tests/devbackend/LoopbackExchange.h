#pragma once

#include <chrono>
#include <optional>

#include "platform/CurlHttpClient.h"

namespace devbackend {

// Sends one request over real loopback sockets and pumps the client until its
// completion has run. Every request ends by the client's total time-out at the
// latest, so the loop always finishes; the guard only stops a broken client.
inline platform::HttpResponse Exchange(platform::CurlHttpClient& client, platform::HttpRequest request) {
    std::optional<platform::HttpResponse> answer;
    client.Send(std::move(request), [&](platform::HttpResponse response) { answer = std::move(response); });
    for (int guard = 0; !answer && guard < 100'000; ++guard) {
        client.WaitForActivity(std::chrono::milliseconds(50));
        client.Poll();
    }
    return answer.value_or(platform::HttpResponse::FromFailure(platform::HttpError::Other, "never completed"));
}

}  // namespace devbackend
