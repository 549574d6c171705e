#pragma once

#include <functional>
#include <string>

namespace economy {

// The road of a purchase report to the backend: the command queue queues it as a
// purchase command (endpoint "/v1/purchase-command", no profile hash) and answers it.
class PurchaseCommandSender {
public:
    // (error flag, reply or error text, HTTP status). Runs exactly once, on the main
    // loop, never inside the PurchaseCommand call.
    using Completion = std::function<void(bool error, const std::string& text, int status)>;

    virtual ~PurchaseCommandSender() = default;

    // `argumentsJson` carries a receipt: it must never be logged.
    virtual void PurchaseCommand(const std::string& command, const std::string& argumentsJson,
                                 const std::string& eventText, Completion onComplete) = 0;
};

}  // namespace economy
