/*
 * Advances scaled, unscaled and fixed time from the delta handed in for each frame. BeginFrame
 * adds scaled time to an accumulator, TakeFixedSteps turns that into whole steps, and
 * BeginFixedStep and EndFixedStep bracket the running of one.
 */
#include "engine/FrameClock.h"

#include <cmath>

namespace engine {

FrameClock::FrameClock() : m_wallClock(&FrameClock::SystemUtcNow) {}

void FrameClock::SetTimeScale(float scale) { m_timeScale = (std::isnan(scale) || scale < 0.f) ? 0.f : scale; }

void FrameClock::SetFixedDeltaTime(float seconds) {
    if (seconds > 0.f && std::isfinite(seconds)) {
        m_fixedDeltaTime = seconds;
    }
}

std::chrono::system_clock::time_point FrameClock::UtcNow() const { return m_wallClock(); }

std::int64_t FrameClock::UtcNowUnixSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(UtcNow().time_since_epoch()).count();
}

void FrameClock::SetWallClock(WallClock clock) { m_wallClock = clock ? std::move(clock) : WallClock(&FrameClock::SystemUtcNow); }

std::chrono::system_clock::time_point FrameClock::SystemUtcNow() { return std::chrono::system_clock::now(); }

void FrameClock::BeginFrame(float unscaledDeltaTime) {
    ++m_frameCount;
    m_unscaledDeltaTime = unscaledDeltaTime;
    m_deltaTime = unscaledDeltaTime * m_timeScale;
    m_unscaledTime += unscaledDeltaTime;
    m_time += m_deltaTime;
    // Time beyond the cap is dropped, not owed later: from an empty accumulator and a step of
    // 0.02, a 1 s frame yields 16 steps and leaves about 0.013.
    const double catchUp = std::fmin(static_cast<double>(m_deltaTime), static_cast<double>(k_maximumFixedCatchUp));
    m_fixedAccumulator += catchUp;
}

int FrameClock::TakeFixedSteps() {
    int steps = 0;
    while (m_fixedAccumulator + k_timeEpsilon >= m_fixedDeltaTime) {
        m_fixedAccumulator -= m_fixedDeltaTime;
        ++steps;
    }
    // The tolerance can let a step go slightly early, which leaves a tiny negative rest.
    if (m_fixedAccumulator < 0.0) {
        m_fixedAccumulator = 0.0;
    }
    return steps;
}

void FrameClock::BeginFixedStep() { m_inFixedStep = true; }

void FrameClock::EndFixedStep() {
    m_inFixedStep = false;
    m_fixedTime += m_fixedDeltaTime;
}

}  // namespace engine
