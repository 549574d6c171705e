/*
 * Runs frames until the stop condition holds, sleeping towards absolute deadlines so that one
 * slightly late frame does not push back the ones after it.
 */
#include "platform/RealTimeLoop.h"

#include <chrono>
#include <thread>

#include "engine/Engine.h"

namespace platform {

void RealTimeLoop::Run(const engine::Engine& engine, const StopCondition& stop, const Frame& frame) {
    using Clock = std::chrono::steady_clock;
    constexpr auto k_stall = std::chrono::milliseconds(250);
    Clock::time_point last = Clock::now();
    Clock::time_point next = last;
    while (!stop()) {
        const int rate = engine.Clock().TargetFrameRate();
        if (rate > 0) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
            std::this_thread::sleep_until(next);
        }
        const Clock::time_point now = Clock::now();
        // Without a target rate next stands still, so this also keeps it close to now for when
        // pacing resumes.
        if (now - next > k_stall) next = now;
        frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

}  // namespace platform
