/*
 * Checks that the harness stops waiting at its time limit and that its fake wall clock advances
 * with unscaled frame time.
 */
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include "logging/Logger.h"

namespace {

using engine::TestHarness;

TEST(TestHarness, RunUntilReportsWhenTheLimitComesFirst) {
    TestHarness h;
    logging::ScopedLogCapture log;
    const engine::RunResult reached = h.RunUntil([&] { return h->Clock().FrameCount() == 30; }, 1.0);
    EXPECT_TRUE(reached);
    EXPECT_EQ(reached.frames, 30);
    const engine::RunResult missed = h.RunUntil([] { return false; }, 0.5);
    EXPECT_FALSE(missed);
    // Frames are counted per call, not from the start: 0.5 s at 60 frames a second is 30.
    EXPECT_EQ(missed.frames, 30);
    EXPECT_TRUE(log.Contains("RunUntil: the condition did not hold within 0.500000 s (30 frames)"));
}

TEST(TestHarness, WallClockIsFakeAndFollowsUnscaledTime) {
    TestHarness h;
    EXPECT_EQ(h->Clock().UtcNowUnixSeconds(), TestHarness::k_defaultWallStartUnixSeconds);
    // Scaled time stands still from here, yet the wall clock still gains the two seconds.
    h->Clock().SetTimeScale(0.f);
    h.RunFor(2.0);
    EXPECT_EQ(h->Clock().UtcNowUnixSeconds(), TestHarness::k_defaultWallStartUnixSeconds + 2);
    h.SetWallClockUnixSeconds(1000);
    h.RunFor(1.0);
    EXPECT_EQ(h->Clock().UtcNowUnixSeconds(), 1001);
}

}  // namespace
