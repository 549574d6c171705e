#pragma once

#include <string>

#include "engine/Event.h"

namespace shell {

// The command queue's notices that the shell follows, raised on the main loop.
// One set per engine (`engine.Services().Get<CommandQueueEvents>()`): the
// command queue raises them, the input blocker listens.
struct CommandQueueEvents {
    // A server-decided, friends or mail-list command was sent / has completed
    // (after its completion callback, success or failure). Every start is
    // followed by exactly one end.
    engine::Event<> OnBlockingCommandStarted;
    engine::Event<> OnBlockingCommandEnded;
    engine::Event<> OnPurchaseStarted;
    engine::Event<> OnPurchaseFailed;
    // The reply's meta text.
    engine::Event<const std::string&> OnPurchaseSuccess;
    // A login or account-linking request started / its answer was handled.
    engine::Event<> OnLoginCommandStarted;
    engine::Event<> OnLoginCommandEnded;
};

}  // namespace shell
