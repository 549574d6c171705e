/*
 * Runs an engine by explicit ticks and gives it a wall clock computed from a base time plus the
 * unscaled time passed since that base was set. The run methods differ only in when they stop:
 * after a frame count, a duration or a condition.
 */
#include "engine/testing/TestHarness.h"

#include <cmath>

#include "logging/Logger.h"

namespace engine {

TestHarness::TestHarness() {
    SetWallClockUnixSeconds(k_defaultWallStartUnixSeconds);
    m_engine.Clock().SetWallClock([this] {
        const double elapsed = m_engine.Clock().UnscaledTimeAsDouble() - m_unscaledAtBase;
        return m_wallBase + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(elapsed));
    });
}

void TestHarness::RunFrames(int count, float deltaSeconds) {
    for (int i = 0; i < count; ++i) {
        m_engine.Tick(deltaSeconds);
    }
}

void TestHarness::RunFor(double seconds, float deltaSeconds) {
    // Written as negated comparisons so that NaN also returns without running a frame.
    if (!(deltaSeconds > 0.f) || !(seconds > 0.0)) {
        return;
    }
    // Part frames round up: 0.04 s at 1/60 is 2.4 frames, so 3 run. The small subtraction stops a
    // rounding error just above a whole number from adding a frame.
    const auto frames = static_cast<std::int64_t>(std::ceil(seconds / deltaSeconds - 1e-6));
    for (std::int64_t i = 0; i < frames; ++i) {
        m_engine.Tick(deltaSeconds);
    }
}

RunResult TestHarness::RunUntil(const std::function<bool()>& condition, double limitSeconds, float deltaSeconds) {
    RunResult result;
    if (condition()) {
        result.reached = true;
        return result;
    }
    // A delta that is not positive allows no frames, so the call goes straight to the error below.
    const auto maximumFrames = deltaSeconds > 0.f ? static_cast<std::int64_t>(std::ceil(limitSeconds / deltaSeconds - 1e-6)) : 0;
    while (result.frames < maximumFrames) {
        m_engine.Tick(deltaSeconds);
        ++result.frames;
        result.seconds += deltaSeconds;
        if (condition()) {
            result.reached = true;
            return result;
        }
    }
    logging::Logger::Instance().Error("RunUntil: the condition did not hold within " + std::to_string(limitSeconds) + " s (" +
                                      std::to_string(result.frames) + " frames)");
    return result;
}

void TestHarness::SetWallClock(std::chrono::system_clock::time_point now) {
    // Both values must change together, as the clock adds the time elapsed since m_unscaledAtBase
    // to m_wallBase.
    m_wallBase = now;
    m_unscaledAtBase = m_engine.Clock().UnscaledTimeAsDouble();
}

void TestHarness::SetWallClockUnixSeconds(std::int64_t unixSeconds) {
    SetWallClock(std::chrono::system_clock::time_point(std::chrono::seconds(unixSeconds)));
}

}  // namespace engine
