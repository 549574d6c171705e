#pragma once

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/BeastHttpClient.h"

namespace devbackend {

// Sends one request over real loopback sockets and pumps the client until its
// completion has run. Every request ends by the client's total time-out at the
// latest, so the loop always finishes; the guard only stops a broken client.
inline platform::HttpResponse Exchange(platform::BeastHttpClient& client, platform::HttpRequest request) {
    std::optional<platform::HttpResponse> answer;
    client.Send(std::move(request), [&](platform::HttpResponse response) { answer = std::move(response); });
    for (int guard = 0; !answer && guard < 100'000; ++guard) {
        client.WaitForActivity(std::chrono::milliseconds(50));
        client.Poll();
    }
    return answer.value_or(platform::HttpResponse::FromFailure(platform::HttpError::Other, "never completed"));
}

// A file of tests/fixtures as bytes; empty when it cannot be read.
inline std::string FixtureText(const std::string& relative) {
    std::ifstream file(std::string(KARVO_FIXTURES_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace devbackend
