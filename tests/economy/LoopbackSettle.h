#pragma once

#include <chrono>
#include <functional>

#include "backend/CommandManager.h"
#include "engine/testing/TestHarness.h"
#include "platform/BeastHttpClient.h"

namespace economy {

// Runs frames over real sockets until nothing is in flight, the command queue is idle
// and `condition` holds; false when that never happens within about 100 s.
inline bool SettleLoopback(engine::TestHarness& harness, platform::BeastHttpClient& http,
                           const backend::CommandManager& commands, const std::function<bool()>& condition) {
    for (int guard = 0; guard < 5'000; ++guard) {
        if (http.PendingCount() == 0 && !commands.IsBusy() && commands.GetQueue().empty() && condition()) {
            return true;
        }
        http.WaitForActivity(std::chrono::milliseconds(20));
        harness.Step();
    }
    return false;
}

}  // namespace economy
