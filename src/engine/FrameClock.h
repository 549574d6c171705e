#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

// The engine's time, advanced only by `Engine::Tick`. Nothing in the engine
// reads a real clock except `SystemUtcNow`, the default wall clock.
//
// Times are seconds. Scaled time is game time: it advances by the frame's
// delta times the time scale and stands still at scale 0. Unscaled time
// advances by the real delta whatever the scale.
class FrameClock {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr float k_defaultFixedDeltaTime = 0.02f;
    // The most game time fixed steps catch up on in one frame; beyond it the
    // fixed steps fall behind rather than stall the frame.
    static constexpr float k_maximumFixedCatchUp = 1.f / 3.f;
    // Two times closer than this are equal for waits and timers, so that a
    // whole number of frames reaches a target like 1 s exactly despite the
    // rounding of 1/60 steps.
    static constexpr double k_timeEpsilon = 1e-6;

    FrameClock();

    float Time() const { return static_cast<float>(m_time); }
    double TimeAsDouble() const { return m_time; }
    // Scaled delta of this frame; inside FixedUpdate the fixed step instead.
    float DeltaTime() const { return m_inFixedStep ? m_fixedDeltaTime : m_deltaTime; }
    float UnscaledTime() const { return static_cast<float>(m_unscaledTime); }
    double UnscaledTimeAsDouble() const { return m_unscaledTime; }
    float UnscaledDeltaTime() const { return m_unscaledDeltaTime; }
    // Scaled time at the start of the fixed step being run (or last run).
    float FixedTime() const { return static_cast<float>(m_fixedTime); }
    // Number of the current frame inside Tick, of the last frame outside it; 0
    // before the first.
    std::int64_t FrameCount() const { return m_frameCount; }

    float TimeScale() const { return m_timeScale; }
    // Negative or not-a-number scales are taken as 0.
    void SetTimeScale(float scale);
    float FixedDeltaTime() const { return m_fixedDeltaTime; }
    // Ignored unless positive.
    void SetFixedDeltaTime(float seconds);
    // Frames per second the real-time loop aims at; -1 = as fast as possible.
    int TargetFrameRate() const { return m_targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) { m_targetFrameRate = framesPerSecond; }

    // Wall clock (UTC). Tests install a fake one.
    std::chrono::system_clock::time_point UtcNow() const;
    // Whole Unix seconds of UtcNow.
    std::int64_t UtcNowUnixSeconds() const;
    // An empty clock restores the system clock.
    void SetWallClock(WallClock clock);
    static std::chrono::system_clock::time_point SystemUtcNow();

private:
    friend class Engine;

    void BeginFrame(float unscaledDeltaTime);
    // Number of fixed steps this frame owes; consumes them from the accumulator.
    int TakeFixedSteps();
    void BeginFixedStep();
    void EndFixedStep();

    double m_time = 0.0;
    double m_unscaledTime = 0.0;
    double m_fixedTime = 0.0;
    double m_fixedAccumulator = 0.0;
    float m_deltaTime = 0.f;
    float m_unscaledDeltaTime = 0.f;
    float m_timeScale = 1.f;
    float m_fixedDeltaTime = k_defaultFixedDeltaTime;
    std::int64_t m_frameCount = 0;
    int m_targetFrameRate = 60;
    bool m_inFixedStep = false;
    WallClock m_wallClock;
};

}  // namespace engine
