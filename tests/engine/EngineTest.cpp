/*
 * Fixes the engine's timing rules: the order of stages in a frame, when lifecycle hooks run, when
 * destruction takes effect, and how long services live. Most tests write short labels into the
 * harness's recorder from hooks and compare the joined string, so both order and repetition are
 * checked. Scripted components carry the hooks as lambdas, and frames advance only when a test
 * steps the harness. Recorders are often cleared after the first step to drop the start-up events.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/testing/LifecycleRecorder.h"
#include "engine/testing/TestHarness.h"
#include "EngineTestSupport.h"
#include "logging/Logger.h"

namespace {

using engine::Component;
using engine::FrameStage;
using engine::GameObject;
using engine::Ref;
using engine::Routine;
using engine::TestHarness;
using enginetest::Scripted;

// The label is taken by value because the coroutine keeps using it after the caller's expression
// has ended; a reference to a temporary would dangle. The wait comes first, so nothing is recorded
// in the call that starts it.
Routine RecordEveryFrame(engine::EventRecorder* recorder, std::string label) {
    for (;;) {
        co_await engine::NextFrame{};
        recorder->Record(label);
    }
}

Routine RecordAtEndOfFrames(engine::EventRecorder* recorder) {
    for (;;) {
        co_await engine::WaitForEndOfFrame{};
        recorder->Record("endOfFrame");
    }
}

TEST(Engine, FrameRunsItsStagesInOrder) {
    TestHarness h;
    auto& rec = h.Recorder();
    h->Clock().SetFixedDeltaTime(TestHarness::k_frameTime);  // one fixed step per frame
    // An empty builder is enough: the test needs the load to complete, not any content.
    h->Scenes().Register("Extra", [](engine::Scene&) {});
    h->AddStageHandler(FrameStage::Input, [&] { rec.Record("input"); });
    h->AddStageHandler(FrameStage::Tweens, [&] { rec.Record("tweens"); });
    h->AddStageHandler(FrameStage::Layout, [&] { rec.Record("layout"); });
    h->Scenes().OnSceneLoaded.Add([&](engine::Scene&, engine::LoadSceneMode) { rec.Record("sceneLoaded"); });

    GameObject& doomed = h->CreateObject("Doomed");
    doomed.AddComponent<engine::LifecycleRecorder>(rec, "doomed");
    auto& probe = h->CreateObject("Probe").AddComponent<Scripted>();
    probe.start = [&](Scripted& self) {
        rec.Record("start");
        self.Run(RecordEveryFrame(&rec, "routine"));
        self.Run(RecordAtEndOfFrames(&rec));
    };
    probe.fixedUpdate = [&](Scripted&) { rec.Record("fixedUpdate"); };
    probe.lateUpdate = [&](Scripted&) { rec.Record("lateUpdate"); };
    probe.update = [&](Scripted& self) {
        rec.Record("update");
        // Limited to the second frame, so the first can be spent on start-up and the third shows a
        // frame without the one-off events.
        if (self.GetEngine().Clock().FrameCount() == 2) {
            // A delay of zero still does not run inside the call: the timer fires later in the
            // same frame, after the coroutines and before the tweens.
            self.Invoke("timer", 0.f, [&] { rec.Record("timer"); });
            self.GetEngine().Destroy(&doomed);
            self.GetEngine().Scenes().LoadSceneAsync("Extra", engine::LoadSceneMode::Additive);
        }
    };

    h.Step();
    // Drops the Awake, OnEnable and start entries, leaving frames 2 and 3 to compare.
    rec.Clear();
    h.Step();  // the destroy and the timer are asked for in this frame's update
    h.Step();  // the scene load asked for in frame 2 is worked at the end of frame 3
    EXPECT_EQ(rec.Joined(),
              "input fixedUpdate update routine timer tweens lateUpdate layout endOfFrame doomed.OnDisable doomed.OnDestroy "
              "input fixedUpdate update routine tweens lateUpdate layout endOfFrame sceneLoaded");
}

TEST(Engine, ComponentMadeDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
    TestHarness h;
    auto& rec = h.Recorder();
    auto& spawner = h->CreateObject("Spawner").AddComponent<Scripted>();
    spawner.update = [&](Scripted& self) {
        rec.Record("spawner.Update");
        if (self.GetEngine().Clock().FrameCount() == 1) {
            // Awake and OnEnable run inside AddComponent, so they appear before the "spawned"
            // label. Start waits for the next frame, where it comes ahead of even FixedUpdate. The
            // final `true` makes the recorder note its per-frame hooks as well.
            self.GetEngine().CreateObject("Spawned").AddComponent<engine::LifecycleRecorder>(rec, "spawned", true);
            rec.Record("spawned");
        }
    };
    h.RunFrames(2);
    EXPECT_EQ(rec.Joined(),
              "spawner.Update spawned.Awake spawned.OnEnable spawned "
              "spawned.Start spawned.FixedUpdate spawner.Update spawned.Update spawned.LateUpdate");
}

TEST(Engine, AwakeWaitsForActivationAndStartForEnabling) {
    TestHarness h;
    auto& rec = h.Recorder();
    GameObject& parent = h->CreateObject("Parent");
    // Done before the component is added; on an active parent, Awake would run inside
    // AddComponent.
    parent.SetActive(false);
    GameObject& child = parent.CreateChild("Child");
    auto& component = child.AddComponent<engine::LifecycleRecorder>(rec, "c");
    component.SetEnabled(false);
    h.Step();
    EXPECT_EQ(rec.Joined(), "");
    parent.SetActive(true);  // Awake runs for a disabled component too
    h.Step();
    EXPECT_EQ(rec.Joined(), "c.Awake");
    component.SetEnabled(true);
    h.Step();
    // OnDisable runs inside this call, so the expectation needs no further step.
    parent.SetActive(false);
    EXPECT_EQ(rec.Joined(), "c.Awake c.OnEnable c.Start c.OnDisable");
}

TEST(Engine, DestroyIsDeferredToTheEndOfTheFrame) {
    TestHarness h;
    auto& rec = h.Recorder();
    GameObject& parent = h->CreateObject("Parent");
    parent.AddComponent<engine::LifecycleRecorder>(rec, "parent");
    GameObject& child = parent.CreateChild("Child");
    child.AddComponent<engine::LifecycleRecorder>(rec, "child");
    // Handles rather than references, because they can still be tested after the objects are gone.
    const Ref<GameObject> parentRef(parent);
    const Ref<GameObject> childRef(child);

    auto& destroyer = h->CreateObject("Destroyer").AddComponent<Scripted>();
    destroyer.update = [&](Scripted& self) {
        if (self.GetEngine().Clock().FrameCount() == 2) {
            self.GetEngine().Destroy(parentRef.Get());
            rec.Record("destroy asked");
        }
    };
    auto& reader = h->CreateObject("Reader").AddComponent<Scripted>();
    reader.lateUpdate = [&](Scripted& self) {
        // Readable through its handle for the rest of the frame, but no longer found.
        rec.Record(childRef ? "readable " + childRef->Path() : std::string("gone"));
        // Lookup by name skips the doomed child at once, although its handle works until the frame
        // ends. This also holds for a child whose parent was the one destroyed.
        rec.Record(self.GetEngine().Find("Child") != nullptr ? "found" : "not found");
    };
    h.Step();
    // Taken after the first step, once start-up is over, so the difference is due to the
    // destruction alone.
    const std::size_t liveBefore = h->LiveObjectCount();
    rec.Clear();
    h.RunFrames(2);
    // The whole tree is disabled, parent first, before any of it is destroyed, so an OnDestroy
    // hook runs after every object in the tree has been disabled. The reader's next frame then
    // sees an empty handle.
    EXPECT_EQ(rec.Joined(),
              "destroy asked readable Parent/Child not found "
              "parent.OnDisable child.OnDisable parent.OnDestroy child.OnDestroy "
              "gone not found");
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(h->LiveObjectCount(), liveBefore - 4);  // two objects, two components
}

TEST(Engine, DestroyOfAComponentAndDelayedDestroy) {
    TestHarness h;
    auto& rec = h.Recorder();
    GameObject& object = h->CreateObject("Object");
    auto& first = object.AddComponent<engine::LifecycleRecorder>(rec, "first");
    object.AddComponent<Scripted>();
    const Ref<Component> firstRef(first);
    // Asked for before any frame has run, so the component gets Awake and OnEnable but is gone
    // without ever receiving Start.
    h->Destroy(&first);
    EXPECT_EQ(object.GetComponent<engine::LifecycleRecorder>(), nullptr);  // lookups skip it at once
    h.Step();
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(object.ComponentCount(), 1u);
    EXPECT_EQ(rec.Joined(), "first.Awake first.OnEnable first.OnDisable first.OnDestroy");

    const Ref<GameObject> objectRef(object);
    h->Destroy(&object, 0.5f);
    // 0.45 seconds is short of the 0.5 delay, and the next 0.1 brings the total to 0.55, past it.
    h.RunFor(0.45);
    EXPECT_TRUE(objectRef);
    h.RunFor(0.1);
    EXPECT_FALSE(objectRef);
}

TEST(Engine, FixedStepsFollowScaledTime) {
    struct Case {
        float timeScale;
        int expectedSteps;
    };
    // One second of real time at a scale of 0.5 is 0.5 seconds of game time, and at 0.02 seconds a
    // step that makes 25. At scale 0 no step runs at all.
    for (const Case c : {Case{1.f, 50}, Case{0.5f, 25}, Case{0.f, 0}}) {
        SCOPED_TRACE(c.timeScale);
        TestHarness h;
        h->Clock().SetTimeScale(c.timeScale);
        int steps = 0;
        h->CreateObject("Physics").AddComponent<Scripted>().fixedUpdate = [&](Scripted& self) {
            ++steps;
            // Inside a fixed update the clock reports the fixed step, and the time scale changes
            // how many steps run, not their length.
            EXPECT_FLOAT_EQ(self.GetEngine().Clock().DeltaTime(), engine::FrameClock::k_defaultFixedDeltaTime);
        };
        h.RunFor(1.0);
        EXPECT_EQ(steps, c.expectedSteps);
        EXPECT_NEAR(h->Clock().Time(), c.timeScale, 1e-4);
        // Unscaled time goes on at the full rate, even while the scale is 0.
        EXPECT_NEAR(h->Clock().UnscaledTime(), 1.f, 1e-4);
    }
}

TEST(Engine, ApplicationNoticesReachEnabledComponentsNextFrame) {
    TestHarness h;
    auto& rec = h.Recorder();
    h->CreateObject("A").AddComponent<engine::LifecycleRecorder>(rec, "a");
    h->CreateObject("B").AddComponent<engine::LifecycleRecorder>(rec, "b").SetEnabled(false);
    h.Step();
    rec.Clear();
    // Both notices are only queued here and are delivered in the order given during the next step.
    // The disabled component gets neither.
    h->NotifyApplicationPause(true);
    h->NotifyApplicationFocus(false);
    EXPECT_EQ(rec.Joined(), "");
    h.Step();
    EXPECT_EQ(rec.Joined(), "a.Pause a.Blur");
}

TEST(Engine, WorkPostedFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
    TestHarness h;
    auto& rec = h.Recorder();
    h->AddStageHandler(FrameStage::Input, [&] { rec.Record("input"); });
    // The worker only queues the work; the lambdas write to the recorder later, on the thread that
    // steps the engine.
    std::thread worker([&] {
        h->Post([&] { rec.Record("first"); });
        h->Post([&] { rec.Record("second"); });
    });
    // After the join both posts have certainly been made, so the empty recorder shows that posting
    // runs nothing by itself.
    worker.join();
    EXPECT_EQ(rec.Joined(), "");
    h.Step();
    // A second frame shows that posted work runs once: only "input" is repeated.
    h.Step();
    EXPECT_EQ(rec.Joined(), "first second input input");
}

TEST(Engine, HookExceptionIsLoggedAndTheFrameGoesOn) {
    TestHarness h;
    logging::ScopedLogCapture log;
    int laterUpdates = 0;
    // Created before the other object, so an exception that ended the update pass would keep the
    // later one from counting. It throws in both frames, and the count must still reach 2.
    h->CreateObject("Bad").AddComponent<Scripted>().update = [](Scripted&) { throw std::runtime_error("bad update"); };
    h->CreateObject("Good").AddComponent<Scripted>().update = [&](Scripted&) { ++laterUpdates; };
    h.RunFrames(2);
    EXPECT_EQ(laterUpdates, 2);
    EXPECT_TRUE(log.Contains("Exception in Update of 'Bad' (enginetest::Scripted): bad update"));
}

TEST(Engine, ServicesAreFreshPerEngineAndFoundThroughTheCurrentEngine) {
    struct Counter {
        int value = 0;
    };
    {
        engine::Engine first;
        EXPECT_EQ(engine::Engine::Current(), &first);
        // Get creates the service on first use, whereas Find, used on the second engine below,
        // only looks and returns null when there is none.
        engine::Engine::Current()->Services().Get<Counter>().value = 5;
        EXPECT_EQ(first.Services().Get<Counter>().value, 5);
    }
    // Built after the first engine has left its block, so a value of 5 surviving here would mean
    // that services outlive their engine.
    engine::Engine second;
    EXPECT_EQ(engine::Engine::Current(), &second);
    EXPECT_EQ(second.Services().Find<Counter>(), nullptr);
    second.Services().Emplace<Counter>().value = 7;
    EXPECT_EQ(second.Services().Get<Counter>().value, 7);
}

// The number only makes each instance a distinct type, which lets one engine hold two services of
// the same shape, since services are looked up by type.
template <int N>
struct OrderedService {
    OrderedService(std::vector<std::string>* destroyed, std::string label) : order(destroyed), name(std::move(label)) {}
    std::vector<std::string>* order;
    std::string name;
    // Writes through a pointer to a list that must outlive the engine; the test declares it
    // outside the engine's block.
    ~OrderedService() { order->push_back(name); }
};

TEST(Engine, ServicesGoNewestFirstAfterTheSceneObjects) {
    std::vector<std::string> order;
    {
        engine::Engine e;
        e.Services().Emplace<OrderedService<1>>(&order, "old");
        e.Services().Emplace<OrderedService<2>>(&order, "new");
        // Scene objects go first, so their OnDestroy hooks can still reach services. The services
        // then go in reverse order of creation, so a newer one can rely on an older one to the
        // end.
        e.CreateObject("Object").AddComponent<Scripted>().onDestroy = [&](Scripted&) { order.push_back("object"); };
    }
    EXPECT_EQ(order, (std::vector<std::string>{"object", "new", "old"}));
}

}  // namespace
