#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/Engine.h"
#include "engine/testing/EventRecorder.h"

namespace engine {

// What a bounded run reached.
struct RunResult {
    bool reached = false;
    std::int64_t frames = 0;  // frames run
    double seconds = 0.0;     // unscaled seconds run
    explicit operator bool() const { return reached; }
};

// A fresh engine on a fake clock for one test: frames of a fixed delta, a
// wall clock that starts at a fixed UTC time and advances with unscaled time,
// and an event recorder. Nothing here reads a real clock or sleeps.
class TestHarness {
public:
    static constexpr float k_frameTime = 1.f / 60.f;
    // 2024-01-01T00:00:00Z.
    static constexpr std::int64_t k_defaultWallStartUnixSeconds = 1704067200;

    TestHarness();
    TestHarness(const TestHarness&) = delete;
    TestHarness& operator=(const TestHarness&) = delete;

    Engine& GetEngine() { return m_engine; }
    Engine* operator->() { return &m_engine; }
    EventRecorder& Recorder() { return m_recorder; }

    void Step(float deltaSeconds = k_frameTime) { m_engine.Tick(deltaSeconds); }
    void RunFrames(int count, float deltaSeconds = k_frameTime);
    // Whole frames covering `seconds` (1 s at 1/60 is exactly 60 frames).
    void RunFor(double seconds, float deltaSeconds = k_frameTime);
    // Runs frames until `condition` holds (checked before the first frame and
    // after each). When `limitSeconds` pass first, logs the failure and
    // answers a result that reads false.
    RunResult RunUntil(const std::function<bool()>& condition, double limitSeconds, float deltaSeconds = k_frameTime);

    // The fake wall clock reads `now` at this moment and advances with unscaled time.
    void SetWallClock(std::chrono::system_clock::time_point now);
    void SetWallClockUnixSeconds(std::int64_t unixSeconds);

private:
    // Before the engine: its shutdown hooks may still record.
    EventRecorder m_recorder;
    Engine m_engine;
    std::chrono::system_clock::time_point m_wallBase;
    double m_unscaledAtBase = 0.0;
};

}  // namespace engine
