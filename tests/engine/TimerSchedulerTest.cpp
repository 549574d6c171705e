/*
 * Schedules timers on a component, runs simulated frames and counts the callbacks. Delays are
 * measured in scaled engine time, so the expected counts follow from the harness's frame length of
 * a sixtieth of a second.
 */
#include "engine/TimerScheduler.h"

#include <gtest/gtest.h>

#include "engine/testing/TestHarness.h"
#include "EngineTestSupport.h"
#include "logging/Logger.h"

namespace {

using engine::TestHarness;
using enginetest::Scripted;

TEST(TimerScheduler, OneShotFiresOnceWhenDue) {
    TestHarness h;
    auto& owner = h->CreateObject("Owner").AddComponent<Scripted>();
    std::vector<std::int64_t> firedAt;
    owner.Invoke("Ping", 0.5f, [&] { firedAt.push_back(h->Clock().FrameCount()); });
    EXPECT_TRUE(owner.IsInvoking("Ping"));
    h.RunFor(2.0);
    // 0.5 s at 60 frames a second is frame 30, and the single entry shows that the remaining 1.5 s
    // brought no second call.
    EXPECT_EQ(firedAt, (std::vector<std::int64_t>{30}));
    EXPECT_FALSE(owner.IsInvoking("Ping"));
}

TEST(TimerScheduler, RepeatingStartedTwiceRunsTwoSchedulesAndOneCancelStopsBoth) {
    TestHarness h;
    auto& owner = h->CreateObject("Owner").AddComponent<Scripted>();
    int ticks = 0;
    owner.InvokeRepeating("Tick", 0.f, 1.f, [&] { ++ticks; });
    owner.InvokeRepeating("Tick", 0.5f, 1.f, [&] { ++ticks; });
    owner.Invoke("Other", 10.f, [] {});
    h.RunFor(2.0);  // first at 0, 1, 2; second at 0.5, 1.5
    EXPECT_EQ(ticks, 5);
    owner.CancelInvoke("Tick");
    EXPECT_FALSE(owner.IsInvoking("Tick"));
    // Without a name the query covers the owner's other timers too, and "Other" is still waiting
    // for its tenth second.
    EXPECT_TRUE(owner.IsInvoking());
    h.RunFor(3.0);
    EXPECT_EQ(ticks, 5);
}

TEST(TimerScheduler, RunsOnScaledTimeAndStopsWithItsOwner) {
    TestHarness h;
    auto& owner = h->CreateObject("Owner").AddComponent<Scripted>();
    int ticks = 0;
    owner.InvokeRepeating("Tick", 0.f, 0.25f, [&] { ++ticks; });
    h.Step();
    EXPECT_EQ(ticks, 1);
    h->Clock().SetTimeScale(0.f);
    h.RunFor(1.0);
    EXPECT_EQ(ticks, 1);
    h->Clock().SetTimeScale(1.f);
    owner.SetEnabled(false);  // timers keep running while disabled
    h.RunFor(0.5);
    // Half a second at a period of 0.25 s adds two ticks to the one before the pause.
    EXPECT_EQ(ticks, 3);
    h->Destroy(&owner.GetGameObject());
    h.RunFor(1.0);
    EXPECT_EQ(ticks, 3);
}

TEST(TimerScheduler, NonPositivePeriodIsRefused) {
    TestHarness h;
    logging::ScopedLogCapture log;
    auto& owner = h->CreateObject("Owner").AddComponent<Scripted>();
    int ticks = 0;
    owner.InvokeRepeating("Spin", 0.f, 0.f, [&] { ++ticks; });
    h.Step();
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(owner.IsInvoking("Spin"));
    EXPECT_TRUE(log.Contains("InvokeRepeating 'Spin' on 'Owner' (enginetest::Scripted): the period must be positive; not scheduled"));
}

TEST(TimerScheduler, ATimerSchedulingItselfWaitsForTheNextFrame) {
    TestHarness h;
    auto& owner = h->CreateObject("Owner").AddComponent<Scripted>();
    int calls = 0;
    // Captured by reference so that the function can schedule itself; again must therefore stay
    // alive while frames run.
    std::function<void()> again = [&] {
        ++calls;
        owner.Invoke("Again", 0.f, again);
    };
    owner.Invoke("Again", 0.f, again);
    h.RunFrames(3);
    // One call per frame: if a zero delay could fire in the frame that scheduled it, this chain
    // would never end.
    EXPECT_EQ(calls, 3);
}

}  // namespace
