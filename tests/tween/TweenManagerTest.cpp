/*
 * Exercises the manager's tweens through stepped frames: sampled values, delays, pausing, time
 * scale, killing, destroyed targets and routines that wait for a tween. A step runs the routine
 * stage before the tween stage, and several expectations rest on that order. Most tests share the
 * fixture's object and recorder, while the sampling table builds a new harness for each row so
 * that counts of active tweens start at zero. Frames last a quarter second unless a test says
 * otherwise, which keeps the expected numbers exact.
 */
#include "engine/tween/TweenManager.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TweenTestSupport.h"
#include "engine/Routine.h"

namespace tweentest {
namespace {

using engine::Ease;
using engine::GameObject;
using engine::Tween;
using engine::TweenManager;
using engine::Vector3;

// Starting and reading are functions because the rows animate different targets: the object, the
// gauge or the tinted component. The length of the sample list also fixes when the tween must end,
// so it has to match the duration given in start.
struct SampledRow {
    const char* name;
    std::function<Tween(TweenManager&, GameObject&, Gauge&, Tinted&)> start;
    std::function<Vector3(GameObject&, Gauge&, Tinted&)> read;
    std::vector<Vector3> afterEachQuarter;  // the last one is the end: the tween is gone then
};

Vector3 LocalPosition(GameObject& o, Gauge&, Tinted&) { return o.LocalPosition(); }
// Colours read as (red, green, alpha).
Vector3 RedGreenAlpha(GameObject&, Gauge&, Tinted& t) { return {t.color.r, t.color.g, t.color.a}; }

TEST(TweenManager, ValuesAtSampledFrames) {
    const std::vector<SampledRow> rows = {
        {"linear local move",
         [](TweenManager& t, GameObject& o, Gauge&, Tinted&) { return t.LocalMove(o, {8, 4, 0}, 1).SetEase(Ease::Linear); },
         LocalPosition,
         {{2, 1, 0}, {4, 2, 0}, {6, 3, 0}, {8, 4, 0}}},
        {"default ease is out-quad",
         [](TweenManager& t, GameObject& o, Gauge&, Tinted&) { return t.LocalMove(o, {8, 0, 0}, 1); },
         LocalPosition,
         {{3.5f, 0, 0}, {6, 0, 0}, {7.5f, 0, 0}, {8, 0, 0}}},
        {"single axis keeps the others",
         [](TweenManager& t, GameObject& o, Gauge&, Tinted&) {
             // Set before the tween is made, with x and z away from zero, so that a move writing
             // all three axes would show up.
             o.SetLocalPosition({5, 0, 7});
             return t.LocalMoveY(o, 4, 0.5f).SetEase(Ease::Linear);
         },
         LocalPosition,
         {{5, 2, 7}, {5, 4, 7}}},
        {"world move under a moved parent",
         [](TweenManager& t, GameObject& o, Gauge&, Tinted&) {
             GameObject& parent = o.GetEngine().CreateObject("Parent");
             parent.SetLocalPosition({10, 0, 0});
             // The object keeps its local position of zero and so stands at world x = 10. Halfway
             // to world 20 is 15, which reads as local 5 under this parent.
             o.SetParent(&parent, false);
             return t.Move(o, {20, 0, 0}, 0.5f).SetEase(Ease::Linear);
         },
         LocalPosition,
         {{5, 0, 0}, {10, 0, 0}}},
        {"uniform scale with in-quad",
         [](TweenManager& t, GameObject& o, Gauge&, Tinted&) { return t.Scale(o, 3, 0.5f).SetEase(Ease::InQuad); },
         [](GameObject& o, Gauge&, Tinted&) { return o.LocalScale(); },
         {{1.5f, 1.5f, 1.5f}, {3, 3, 3}}},
        {"float property with snapping",
         [](TweenManager& t, GameObject&, Gauge& g, Tinted&) {
             // Snapping rounds what is written, and halves go up here: a quarter of 10 is 2.5 and
             // gives 3, three quarters are 7.5 and give 8.
             return t.To<Gauge>(
                        g, [](Gauge& x) { return x.value; }, [](Gauge& x, float v) { x.value = v; }, 10, 1, true)
                 .SetEase(Ease::Linear);
         },
         [](GameObject&, Gauge& g, Tinted&) { return Vector3{g.value, 0, 0}; },
         {{3, 0, 0}, {5, 0, 0}, {8, 0, 0}, {10, 0, 0}}},
        {"fade changes alpha only",
         [](TweenManager& t, GameObject&, Gauge&, Tinted& c) {
             // Red and green start at different values below 1, so a fade that wrote the whole
             // colour would not pass.
             c.color = {0.5f, 0.25f, 1, 1};
             return t.Fade(c, 0, 1).SetEase(Ease::Linear);
         },
         RedGreenAlpha,
         {{0.5f, 0.25f, 0.75f}, {0.5f, 0.25f, 0.5f}, {0.5f, 0.25f, 0.25f}, {0.5f, 0.25f, 0}}},
        {"colour",
         [](TweenManager& t, GameObject&, Gauge&, Tinted& c) {
             // The tinted component starts with red, green and alpha at 1, so halfway green is (1
             // + 0.5) / 2 = 0.75.
             return t.ColorTo(c, {0, 0.5f, 1, 0}, 0.5f).SetEase(Ease::Linear);
         },
         RedGreenAlpha,
         {{0.5f, 0.75f, 0.5f}, {0, 0.5f, 0}}},
    };
    for (const SampledRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows may reparent the object or change its components, so nothing is carried over to the
        // next one.
        engine::TestHarness local;
        TweenManager& manager = TweenManager::Of(local.GetEngine());
        GameObject& target = local->CreateObject("Target");
        Gauge& gauge = target.AddComponent<Gauge>();
        Tinted& tinted = target.AddComponent<Tinted>();
        int completions = 0;
        Tween tween = row.start(manager, target, gauge, tinted).OnComplete([&] { ++completions; });
        for (std::size_t i = 0; i < row.afterEachQuarter.size(); ++i) {
            local.Step(k_quarter);
            ExpectNear(row.read(target, gauge, tinted), row.afterEachQuarter[i]);
            const bool last = i + 1 == row.afterEachQuarter.size();
            // The handle must die in the very frame that writes the end value, neither one frame
            // earlier nor later.
            EXPECT_EQ(tween.IsActive(), !last) << "after frame " << i + 1;
        }
        EXPECT_EQ(completions, 1);
        // A finished tween has to leave the manager too, not merely report itself inactive.
        EXPECT_EQ(manager.ActiveCount(), 0u);
    }
}

// The first two frames use up the 0.5 s delay. The tween then starts from 4, not from the 0 it was
// created at, so half its duration later x is 4 + (8 - 4) / 2 = 6.
TEST_F(TweenFixture, DelayedTweenReadsItsStartWhenTheDelayEnds) {
    Tween tween = tweens.LocalMoveX(object, 8, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Run(1);
    object.SetLocalPosition({4, 0, 0});  // moved by someone else during the delay
    Run(1);
    // The frame in which the delay ends still shows the start value; movement begins with the next
    // one.
    EXPECT_EQ(object.LocalPosition().x, 4);
    Run(2);
    EXPECT_EQ(object.LocalPosition().x, 6);
    Run(2);
    EXPECT_EQ(object.LocalPosition().x, 8);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenFixture, PausedTweenWaitsForPlayAndUnscaledTimeIgnoresTheTimeScale) {
    GameObject& other = harness->CreateObject("Other");
    Tween paused = tweens.LocalMoveX(object, 4, 1).SetEase(Ease::Linear).Pause();
    Tween unscaled = tweens.LocalMoveX(other, 4, 1).SetEase(Ease::Linear).SetUnscaledTime();
    // With a scale of 0 the frames still run, but scaled tweens receive no time. Two frames
    // therefore carry the unscaled tween to x = 2 and leave y at 0.
    harness->Clock().SetTimeScale(0);
    Tween scaled = tweens.LocalMoveY(other, 4, 1).SetEase(Ease::Linear);
    Run(2);
    EXPECT_TRUE(paused.IsActive());
    // A paused tween is alive but not playing; the two states are reported separately.
    EXPECT_FALSE(paused.IsPlaying());
    EXPECT_EQ(object.LocalPosition().x, 0);
    ExpectNear(other.LocalPosition(), {2, 0, 0});
    harness->Clock().SetTimeScale(1);
    // No time built up during the pause, so one frame after Play the object is a quarter of the
    // way, at x = 1.
    paused.Play();
    Run(1);
    EXPECT_EQ(object.LocalPosition().x, 1);
    EXPECT_EQ(other.LocalPosition().y, 1);
    EXPECT_TRUE(scaled.IsPlaying());
}

// The coroutine outlives the call that starts it, so what the pointers refer to must live until it
// finishes.
engine::Routine MoveUpAfterAFrame(TweenManager* tweens, GameObject* object) {
    co_await engine::NextFrame{};
    tweens->LocalMoveY(*object, 1, 0.5f).SetEase(Ease::Linear);
}

TEST_F(TweenFixture, TweenMadeDuringAFrameFirstAdvancesInTheNext) {
    // Made in frame 1's routine stage, before its tween stage; and made by a
    // completion in frame 1's tween stage.
    object.AddComponent<Gauge>().StartCoroutine(MoveUpAfterAFrame(&tweens, &object));
    // This tween lasts exactly one frame, so its completion runs inside the tween stage of frame 1
    // and adds a new tween while that stage is under way.
    tweens.LocalMoveX(object, 1, k_quarter).SetEase(Ease::Linear).OnComplete([this] {
        tweens.LocalMoveZ(object, 1, 0.5f).SetEase(Ease::Linear);
    });
    Run(1);
    // Had either new tween advanced in the frame that made it, y or z would already be 0.5.
    ExpectNear(object.LocalPosition(), {1, 0, 0});
    Run(1);
    ExpectNear(object.LocalPosition(), {1, 0.5f, 0.5f});
    Run(1);
    ExpectNear(object.LocalPosition(), {1, 1, 1});
}

// All four callbacks fall due at 1 s: the second tween reaches it as 0.5 s of delay plus 0.5 s of
// movement. The sequence was created last, so its child and then the sequence itself report after
// the plain tweens.
TEST_F(TweenFixture, CompletionsWithinOneFrameFollowCreationOrder) {
    GameObject& other = harness->CreateObject("Other");
    tweens.LocalMoveX(object, 1, 1).OnComplete([this] { recorder.Record("first"); });
    tweens.LocalMoveY(object, 1, 0.5f).SetDelay(0.5f).OnComplete([this] { recorder.Record("second"); });
    engine::Sequence sequence = tweens.CreateSequence();
    sequence.Append(tweens.LocalMoveX(other, 1, 1).OnComplete([this] { recorder.Record("nested"); }))
        .OnComplete([this] { recorder.Record("sequence"); });
    Run(3);
    // Nothing may be reported early; after three frames the time is 0.75 s.
    EXPECT_EQ(recorder.Joined(), "");
    Run(1);
    EXPECT_EQ(recorder.Joined(), "first second nested sequence");
}

// The complete flag is what the row passes to Kill. The expected count shows whether OnComplete
// ran, which happens when the kill completes the tween and not when it merely stops it.
struct KillRow {
    const char* name;
    int loops;
    engine::LoopType loopType;
    int framesBefore;
    bool complete;
    float expectedX;
    int expectedCompletions;
};

TEST_F(TweenFixture, KillWithAndWithoutCompleting) {
    // Six frames are 1.5 s, inside the second loop. A completing kill ends that loop instead of
    // waiting for an endless tween: restart ends at 4, while yoyo is on its way back and ends at
    // 0.
    const std::vector<KillRow> rows = {
        {"stays where it stands", 1, engine::LoopType::Restart, 2, false, 2, 0},
        {"jumps to the end", 1, engine::LoopType::Restart, 2, true, 4, 1},
        {"completes before ever playing", 1, engine::LoopType::Restart, 0, true, 4, 1},
        {"endless restart ends its loop", -1, engine::LoopType::Restart, 6, true, 4, 1},
        {"endless yoyo ends its backward loop at the start", -1, engine::LoopType::Yoyo, 6, true, 0, 1},
    };
    for (const KillRow& row : rows) {
        SCOPED_TRACE(row.name);
        object.SetLocalPosition({});
        int completions = 0;
        Tween tween = tweens.LocalMoveX(object, 4, 1)
                          .SetEase(Ease::Linear)
                          .SetLoops(row.loops, row.loopType)
                          .OnComplete([&] { ++completions; });
        // Zero frames is a valid case: the tween has not yet played, and completing it must still
        // write the end value and report.
        Run(row.framesBefore);
        tween.Kill(row.complete);
        EXPECT_FALSE(tween.IsActive());
        EXPECT_EQ(object.LocalPosition().x, row.expectedX);
        // A dead handle is inert.
        tween.Kill(true);
        // Neither the second kill nor Play may revive the tween, move the object or report
        // completion a second time, which the counts below confirm.
        tween.Play();
        Run(2);
        EXPECT_EQ(object.LocalPosition().x, row.expectedX);
        EXPECT_EQ(completions, row.expectedCompletions);
    }
}

// Kill called from inside a callback does not run the other callback on the spot. The killed
// tween's completion waits until the current callback has returned, hence "killed" before "slow
// done", yet it still comes within this frame.
TEST_F(TweenFixture, KillCompletingFromACallbackFinishesInTheSameFrame) {
    Tween slow = tweens.LocalMoveY(object, 4, 10).OnComplete([this] { recorder.Record("slow done"); });
    tweens.LocalMoveX(object, 1, k_quarter).OnComplete([&] {
        slow.Kill(true);
        recorder.Record("killed");
    });
    Run(1);
    EXPECT_EQ(recorder.Joined(), "killed slow done");
    EXPECT_EQ(object.LocalPosition().y, 4);
}

// Matching goes by the tween's own target. The gauge tween is bound to the component and survives
// although that component sits on the object, and children inside a sequence are found as well.
TEST_F(TweenFixture, KillAllStopsEveryTweenOnThatObjectOnly) {
    GameObject& other = harness->CreateObject("Other");
    Gauge& gauge = object.AddComponent<Gauge>();
    Tween onObject = tweens.LocalMoveX(object, 4, 1).SetEase(Ease::Linear);
    Tween onOther = tweens.LocalMoveX(other, 4, 1).SetEase(Ease::Linear);
    Tween onComponent = tweens.To<Gauge>(
        gauge, [](Gauge& g) { return g.value; }, [](Gauge& g, float v) { g.value = v; }, 4, 1);
    engine::Sequence sequence = tweens.CreateSequence();
    sequence.Append(tweens.Scale(object, 2, 1).SetEase(Ease::Linear)).Join(tweens.LocalMoveY(other, 4, 1).SetEase(Ease::Linear));
    Run(1);

    // The two are the plain move and the scale nested in the sequence. Passing true sends both to
    // their ends, so x jumps to 4 and the scale to 2 at once.
    EXPECT_EQ(tweens.KillAll(object, true), 2);
    ExpectNear(object.LocalPosition(), {4, 0, 0});
    ExpectNear(object.LocalScale(), {2, 2, 2});
    // Moves the scale off its end value, so that any further write by the sequence would be
    // noticed.
    object.SetLocalScale({1, 1, 1});
    Run(1);
    ExpectNear(object.LocalScale(), {1, 1, 1});  // the nested scale no longer touches it
    EXPECT_FALSE(onObject.IsActive());
    EXPECT_TRUE(onComponent.IsActive());
    EXPECT_TRUE(sequence.IsActive());
    ExpectNear(other.LocalPosition(), {2, 2, 0});
    // The plain x move and the y move still running inside the sequence make two.
    EXPECT_EQ(tweens.KillAll(other), 2);
    EXPECT_FALSE(onOther.IsActive());
}

// Destruction ends a tween without its completion callback. In a sequence just the affected child
// drops out: the other child finishes and the sequence still reports.
TEST_F(TweenFixture, DestroyedTargetStopsSilently) {
    GameObject& other = harness->CreateObject("Other");
    Tween running = tweens.LocalMoveX(object, 4, 1)
                        .OnUpdate([this] { recorder.Record("update"); })
                        .OnComplete([this] { recorder.Record("complete"); });
    // A paused tween does not advance, so this one shows that the clean-up does not depend on the
    // tween playing.
    Tween paused = tweens.Scale(object, 2, 1).Pause();
    engine::Sequence sequence = tweens.CreateSequence();
    sequence.Append(tweens.LocalMoveY(object, 4, 1)).Join(tweens.LocalMoveY(other, 4, 1).SetEase(Ease::Linear));
    sequence.OnComplete([this] { recorder.Record("sequence"); });
    Run(1);
    // Drops the update recorded while the object was alive; whatever is recorded from here on
    // happened after its destruction.
    recorder.Clear();
    harness->Destroy(&object);
    Run(4);
    EXPECT_EQ(recorder.Joined(), "sequence");
    EXPECT_FALSE(running.IsActive());
    EXPECT_FALSE(paused.IsActive());
    EXPECT_EQ(other.LocalPosition().y, 4);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// The handle is taken by value, so the coroutine keeps its own copy across the suspension. The
// recorder and clock are pointers and must outlive it.
engine::Routine AwaitTween(Tween tween, engine::EventRecorder* recorder, const engine::FrameClock* clock) {
    co_await tween.WaitForCompletion();
    recorder->Record("resumed in frame " + std::to_string(clock->FrameCount()));
}

TEST_F(TweenFixture, RoutinesAwaitCompletionOrKill) {
    Gauge& owner = object.AddComponent<Gauge>();
    Tween completes = tweens.LocalMoveX(object, 4, 0.5f);
    Tween killed = tweens.LocalMoveY(object, 4, 10);
    owner.StartCoroutine(AwaitTween(completes, &recorder, &harness->Clock()));
    owner.StartCoroutine(AwaitTween(killed, &recorder, &harness->Clock()));
    Run(2);  // the first tween completes in frame 2's tween stage
    // The routine stage of frame 2 had already passed when the tween completed, so the waiting
    // routine can resume in frame 3 at the earliest.
    EXPECT_EQ(recorder.Joined(), "");
    // A plain kill, without completing, also wakes the waiter; otherwise a routine waiting on a
    // killed tween would hang for good.
    killed.Kill();
    Run(1);
    EXPECT_EQ(recorder.Joined(), "resumed in frame 3 resumed in frame 3");
}

}  // namespace
}  // namespace tweentest
