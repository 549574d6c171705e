#pragma once

#include <string>

#include "json/Record.h"

namespace engine {
class Engine;
}
namespace platform {
class HttpClient;
}

namespace backend {

// The body of a push-token registration, members in this order.
struct PushTokenRegistration {
    std::string id;
    std::string provider;
    std::string token;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("id", &PushTokenRegistration::id),
            json::Member("provider", &PushTokenRegistration::provider),
            json::Member("token", &PushTokenRegistration::token),
        };
    }
};

// Registers push tokens with the push-token service. Fire and forget: nobody
// waits for the answer and failures are not observed (the next start sends the
// tokens again).
class Messaging {
public:
    // The push-token service (a setting) and the transport (by default the
    // request helper's client), one per engine.
    struct Config {
        std::string serviceAddress;
        platform::HttpClient* client = nullptr;
    };
    static Config& ConfigOf(engine::Engine& engine);

    // POSTs {"id", "provider", "token"} as JSON to the service + "/update-token";
    // false (logged) when there is no service address or transport.
    static bool SendToken(const std::string& id, const std::string& provider, const std::string& token);
};

}  // namespace backend
