/*
 * Checks coroutine routines that run on a component: when each kind of wait resumes, what stops a
 * routine, and where its exceptions go. A routine runs at once up to its first wait, and later
 * steps of the harness resume it from there. The small routines at the top either write down the
 * frame in which they resumed or hold a guard whose destructor records the end of their frame. A
 * stopped routine must therefore both report that it is not running and have its frame destroyed,
 * which the recorder makes visible.
 */
#include "engine/Routine.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/testing/TestHarness.h"
#include "EngineTestSupport.h"
#include "logging/Logger.h"

namespace {

using engine::AsyncOperation;
using engine::FrameClock;
using engine::GameObject;
using engine::Routine;
using engine::RoutineHandle;
using engine::TestHarness;
using enginetest::FrameGuard;
using enginetest::Scripted;

// The wait is passed by value and so lives in the coroutine frame across the suspension. The
// number behind the pointer is left untouched until the wait ends, so a starting value of -1 still
// means that it did not resume.
template <class Wait>
Routine ResumeAfter(Wait wait, const FrameClock* clock, std::int64_t* resumedAt) {
    co_await std::move(wait);
    *resumedAt = clock->FrameCount();
}

Routine WaitFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await engine::NextFrame{};
    }
}

// The parent goes on in the very frame in which the child ends. Started after frame 1, the child
// waits through frames 2 and 3, so 3 is written.
Routine AwaitChild(const FrameClock* clock, std::int64_t* resumedAt) {
    co_await WaitFrames(2);
    *resumedAt = clock->FrameCount();
}

// The loop has no exit, so the guard's record can come only from the frame being destroyed from
// outside. The label is taken by value because the frame outlives the caller's temporary.
Routine RunForever(engine::EventRecorder* recorder, std::string label) {
    FrameGuard guard{recorder, label + " frame destroyed"};
    for (;;) {
        co_await engine::NextFrame{};
    }
}

// Each wait is started after frame 1, outside a frame; the row gives the frame
// whose routine stage (or end of frame) resumes it, -1 for "not within 60 frames".
TEST(Routine, EveryWaitResumesOnItsFrame) {
    struct Case {
        const char* name;
        float timeScale;
        std::function<Routine(TestHarness&, std::int64_t*)> make;
        std::int64_t expected;
    };
    const auto clockOf = [](TestHarness& h) { return &h->Clock(); };
    // The half-second rows rest on steps of 1/60 second: 30 frames after frame 1 is frame 31. At
    // time scale 2 each step counts double, so 15 frames are enough and the result is 16; at scale
    // 0 scaled time stands still, while real time still gives 31. An operation done at the end of
    // frame 2 has missed that frame's routine stage and resumes its waiter in frame 3.
    const std::vector<Case> cases = {
        {"next frame", 1.f, [&](TestHarness& h, std::int64_t* at) { return ResumeAfter(engine::NextFrame{}, clockOf(h), at); }, 2},
        {"0 s lasts exactly one frame", 1.f,
         [&](TestHarness& h, std::int64_t* at) { return ResumeAfter(engine::WaitForSeconds{0.f}, clockOf(h), at); }, 2},
        {"0.5 s scaled", 1.f,
         [&](TestHarness& h, std::int64_t* at) { return ResumeAfter(engine::WaitForSeconds{0.5f}, clockOf(h), at); }, 31},
        {"0.5 s scaled at time scale 2", 2.f,
         [&](TestHarness& h, std::int64_t* at) { return ResumeAfter(engine::WaitForSeconds{0.5f}, clockOf(h), at); }, 16},
        {"0.5 s scaled at time scale 0", 0.f,
         [&](TestHarness& h, std::int64_t* at) { return ResumeAfter(engine::WaitForSeconds{0.5f}, clockOf(h), at); }, -1},
        {"0.5 s real at time scale 0", 0.f,
         [&](TestHarness& h, std::int64_t* at) { return ResumeAfter(engine::WaitForSecondsRealtime{0.5f}, clockOf(h), at); }, 31},
        {"end of frame", 1.f,
         [&](TestHarness& h, std::int64_t* at) { return ResumeAfter(engine::WaitForEndOfFrame{}, clockOf(h), at); }, 2},
        {"until a condition", 1.f,
         [&](TestHarness& h, std::int64_t* at) {
             // The condition is checked again in later frames, after this lambda has returned, so
             // it copies the clock pointer instead of referring to a local.
             const FrameClock* clock = clockOf(h);
             return ResumeAfter(engine::WaitUntil{[clock] { return clock->FrameCount() >= 5; }}, clock, at);
         },
         5},
        {"until a condition that already holds", 1.f,
         [&](TestHarness& h, std::int64_t* at) { return ResumeAfter(engine::WaitUntil{[] { return true; }}, clockOf(h), at); }, 2},
        {"while a condition", 1.f,
         [&](TestHarness& h, std::int64_t* at) {
             const FrameClock* clock = clockOf(h);
             return ResumeAfter(engine::WaitWhile{[clock] { return clock->FrameCount() < 7; }}, clock, at);
         },
         7},
        {"nested routine, resumed in the frame the child ends", 1.f,
         [&](TestHarness& h, std::int64_t* at) { return AwaitChild(clockOf(h), at); }, 3},
        {"async operation done at the end of frame 2", 1.f,
         [&](TestHarness& h, std::int64_t* at) { return ResumeAfter(AsyncOperation(h->Resources().LoadAsync("none")), clockOf(h), at); },
         3},
        {"absent async operation", 1.f, [&](TestHarness& h, std::int64_t* at) { return ResumeAfter(AsyncOperation{}, clockOf(h), at); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHarness h;
        h->Clock().SetTimeScale(c.timeScale);
        auto& owner = h->CreateObject("Owner").AddComponent<Scripted>();
        // Puts the start after frame 1, which the expected numbers count from.
        h.Step();
        std::int64_t resumedAt = -1;
        owner.Run(c.make(h, &resumedAt));
        // Well beyond 31, the latest frame expected, so a result still at -1 means that the wait
        // is stuck and not merely slow.
        h.RunFrames(60);
        EXPECT_EQ(resumedAt, c.expected);
    }
}

TEST(Routine, WaitsForARoutineStartedElsewhere) {
    TestHarness h;
    auto& worker = h->CreateObject("Worker").AddComponent<Scripted>();
    auto& waiter = h->CreateObject("Waiter").AddComponent<Scripted>();
    // Started before any frame has run, so its three waits end in frames 1, 2 and 3.
    const RoutineHandle work = worker.Run(WaitFrames(3), "work");
    std::int64_t resumedAt = -1;
    // Waits through the handle for a routine that another component runs; the handle can still be
    // asked for its state after that routine has ended.
    waiter.Run(ResumeAfter(work, &h->Clock(), &resumedAt));
    EXPECT_TRUE(work.IsRunning());
    EXPECT_EQ(work.Name(), "work");
    h.RunFrames(5);
    EXPECT_FALSE(work.IsRunning());
    EXPECT_EQ(resumedAt, 3);  // the worker ends in frame 3's routine stage, before the waiter is checked
}

TEST(Routine, StartsAtOnceAndRunsUpToItsFirstWait) {
    TestHarness h;
    auto& owner = h->CreateObject("Owner").AddComponent<Scripted>();
    int steps = 0;
    // The counter comes in as a parameter, not a capture: parameters are copied into the coroutine
    // frame, while captures stay in the lambda object and are gone if that dies before the
    // coroutine.
    auto count = [](int* n) -> Routine {
        ++*n;
        co_await engine::NextFrame{};
        ++*n;
    };
    owner.Run(count(&steps));
    // No step has run yet, so this first count comes from the start itself.
    EXPECT_EQ(steps, 1);
    h.Step();
    EXPECT_EQ(steps, 2);
}

// What ends a routine: each row acts on a fixture of Grandparent/Parent/Owner.
TEST(Routine, StopsWithItsOwner) {
    struct Case {
        const char* name;
        std::function<void(TestHarness&, GameObject& grandparent, Scripted& owner, const RoutineHandle& routine)> act;
    };
    const std::vector<Case> cases = {
        {"ancestor deactivated", [](TestHarness&, GameObject& grandparent, Scripted&, const RoutineHandle&) { grandparent.SetActive(false); }},
        {"component disabled", [](TestHarness&, GameObject&, Scripted& owner, const RoutineHandle&) { owner.SetEnabled(false); }},
        {"object destroyed", [](TestHarness& h, GameObject&, Scripted& owner, const RoutineHandle&) { h->Destroy(&owner.GetGameObject()); }},
        {"ancestor destroyed", [](TestHarness& h, GameObject& grandparent, Scripted&, const RoutineHandle&) { h->Destroy(&grandparent); }},
        {"component destroyed", [](TestHarness& h, GameObject&, Scripted& owner, const RoutineHandle&) { h->Destroy(&owner); }},
        {"stopped by handle", [](TestHarness&, GameObject&, Scripted& owner, const RoutineHandle& r) { owner.StopCoroutine(r); }},
        {"stopped by name", [](TestHarness&, GameObject&, Scripted& owner, const RoutineHandle&) { owner.StopCoroutine("loop"); }},
        {"all stopped", [](TestHarness&, GameObject&, Scripted& owner, const RoutineHandle&) { owner.StopAllCoroutines(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHarness h;
        GameObject& grandparent = h->CreateObject("Grandparent");
        auto& owner = grandparent.CreateChild("Parent").CreateChild("Owner").AddComponent<Scripted>();
        const RoutineHandle routine = owner.Run(RunForever(&h.Recorder(), "loop"), "loop");
        // Brings the routine to a wait inside its loop, with the guard alive, before the row acts
        // on it.
        h.Step();
        ASSERT_TRUE(routine.IsRunning());
        c.act(h, grandparent, owner, routine);
        // Gives the rows that destroy something a frame in which to take effect.
        h.Step();
        EXPECT_FALSE(routine.IsRunning());
        // An exact match, so the frame must be destroyed once, not twice or not at all.
        EXPECT_EQ(h.Recorder().Joined(), "loop frame destroyed");
    }
}

// The name is matched within the component that is asked: a routine called "a" on another object
// goes on. The handles show the stop at once, without a frame in between.
TEST(Routine, StopByNameStopsEveryRoutineOfThatName) {
    TestHarness h;
    auto& owner = h->CreateObject("Owner").AddComponent<Scripted>();
    auto& other = h->CreateObject("Other").AddComponent<Scripted>();
    const RoutineHandle a1 = owner.Run(WaitFrames(100), "a");
    const RoutineHandle a2 = owner.Run(WaitFrames(100), "a");
    const RoutineHandle b = owner.Run(WaitFrames(100), "b");
    const RoutineHandle otherA = other.Run(WaitFrames(100), "a");
    owner.StopCoroutine("a");
    EXPECT_FALSE(a1.IsRunning());
    EXPECT_FALSE(a2.IsRunning());
    EXPECT_TRUE(b.IsRunning());
    EXPECT_TRUE(otherA.IsRunning());
}

TEST(Routine, StoppingItselfTakesEffectAtItsNextWait) {
    TestHarness h;
    auto& owner = h->CreateObject("Owner").AddComponent<Scripted>();
    auto selfStopping = [](Scripted* self, engine::EventRecorder* rec) -> Routine {
        FrameGuard guard{rec, "frame destroyed"};
        co_await engine::NextFrame{};
        // This stops the routine that is running the line. A coroutine cannot be torn down while
        // its body executes, so the body goes on to its next wait, and the frame is destroyed
        // there with the guard in it.
        self->GetGameObject().SetActive(false);
        rec->Record("after deactivation");
        co_await engine::NextFrame{};
        rec->Record("never");
    };
    owner.Run(selfStopping(&owner, &h.Recorder()));
    h.RunFrames(3);
    EXPECT_EQ(h.Recorder().Joined(), "after deactivation frame destroyed");
}

TEST(Routine, RefusedOnAnInactiveObject) {
    TestHarness h;
    logging::ScopedLogCapture log;
    GameObject& object = h->CreateObject("Hidden");
    auto& owner = object.AddComponent<Scripted>();
    object.SetActive(false);
    // The guard is a local of the routine body, which does not begin here, so freeing the frame
    // leaves no record.
    const RoutineHandle routine = owner.Run(RunForever(&h.Recorder(), "loop"), "loop");
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(h.Recorder().Joined(), "");  // never started, its frame was simply freed
    EXPECT_TRUE(log.Contains("Routine 'loop' not started: 'Hidden' (enginetest::Scripted) is inactive, disabled or being destroyed"));
}

TEST(Routine, ExceptionIsLoggedWithItsRoutineAndOwnerAndEndsOnlyThatRoutine) {
    TestHarness h;
    logging::ScopedLogCapture log;
    auto& owner = h->CreateObject("Thrower").AddComponent<Scripted>();
    auto explode = []() -> Routine {
        co_await engine::NextFrame{};
        throw std::runtime_error("boom");
    };
    const RoutineHandle bad = owner.Run(explode(), "explode");
    // Has waits left after the two frames below, so it can stop early only if the other routine's
    // exception spreads to it.
    const RoutineHandle good = owner.Run(WaitFrames(10), "good");
    h.RunFrames(2);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(good.IsRunning());
    EXPECT_TRUE(log.Contains("Routine 'explode' on 'Thrower' (enginetest::Scripted) stopped by an exception: boom"));
}

TEST(Routine, ChildExceptionReachesTheParent) {
    TestHarness h;
    auto& owner = h->CreateObject("Owner").AddComponent<Scripted>();
    auto child = []() -> Routine {
        co_await engine::NextFrame{};
        throw std::runtime_error("child failed");
    };
    // Takes a plain function that makes the child, so nothing from a lambda object has to stay
    // alive while the parent is suspended.
    auto parent = [](Routine (*makeChild)(), engine::EventRecorder* rec) -> Routine {
        try {
            // The child throws in frame 1, after its own wait, and the exception comes out of this
            // co_await as from an ordinary call.
            co_await makeChild();
        } catch (const std::runtime_error& error) {
            rec->Record(std::string("caught ") + error.what());
        }
        // Shows that the parent can still wait after catching: it resumes in frame 2 and records
        // its last entry.
        co_await engine::NextFrame{};
        rec->Record("parent goes on");
    };
    // The plus sign turns the lambda without captures into the function pointer that the parent
    // expects.
    owner.Run(parent(+child, &h.Recorder()));
    h.RunFrames(3);
    EXPECT_EQ(h.Recorder().Joined(), "caught child failed parent goes on");
}

}  // namespace
