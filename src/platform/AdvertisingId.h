#pragma once

#include <functional>
#include <string>

namespace platform {

// The platform's advertising-identifier request.
class AdvertisingId {
public:
    // (identifier, tracking enabled, error text); the identifier is empty when the
    // player has limited tracking or the platform refused.
    using Answer = std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;

    virtual ~AdvertisingId() = default;

    // Starts the request; `answer` runs once, later, on the main loop. False when the
    // platform has no advertising identifier: then no answer ever comes.
    virtual bool RequestAdvertisingIdentifierAsync(Answer answer) = 0;
};

}  // namespace platform
