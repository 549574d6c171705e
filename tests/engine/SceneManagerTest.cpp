/*
 * Queues scene loads and unloads, steps frames by hand and compares the loaded scenes, the active
 * scene and the joined lifecycle log with exact expectations. The fixture registers its builders
 * before each test body, and they run later, during a load. A load moves on only as the harness
 * runs frames, so a test steps before it looks for the new scene. One recorder serves all objects
 * of a test, so its text shows order across scenes too.
 */
#include "engine/SceneManager.h"

#include <gtest/gtest.h>

#include "engine/testing/LifecycleRecorder.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"

namespace {

using engine::AsyncOperation;
using engine::GameObject;
using engine::LoadSceneMode;
using engine::Ref;
using engine::Scene;
using engine::TestHarness;

// Keeps the order of LoadedScenes(), so comparing with a whole vector checks order as well as
// membership.
std::vector<std::string> LoadedNames(engine::Engine& e) {
    std::vector<std::string> names;
    for (Scene* scene : e.Scenes().LoadedScenes()) {
        names.push_back(scene->Name());
    }
    return names;
}

// Scenes "A", "B", "C", each with one root "<name>Root" carrying a recorder.
class SceneManagerTest : public ::testing::Test {
protected:
    SceneManagerTest() {
        for (const char* name : {"A", "B", "C"}) {
            // The builder runs later, during a load, so it owns its label as a string; it reaches
            // the recorder through this, and h is a member of the same fixture.
            h->Scenes().Register(name, [this, label = std::string(name)](Scene& scene) {
                scene.CreateObject(label + "Root").AddComponent<engine::LifecycleRecorder>(h.Recorder(), label);
            });
        }
    }

    // Steps until the operation is done, for at most one simulated second. A failed operation
    // counts as done too, so the caller must check Failed() itself.
    AsyncOperation LoadAndWait(const char* name, LoadSceneMode mode) {
        AsyncOperation op = h->Scenes().LoadSceneAsync(name, mode);
        EXPECT_TRUE(h.RunUntil([&] { return op.IsDone(); }, 1.0));
        return op;
    }

    TestHarness h;
};

TEST_F(SceneManagerTest, LoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    AsyncOperation op = h->Scenes().LoadSceneAsync("A", LoadSceneMode::Additive);
    // Set before the first frame runs, while the load is still at 0, so activation cannot slip
    // through.
    op.SetAllowSceneActivation(false);
    AsyncOperation behind = h->Scenes().LoadSceneAsync("B", LoadSceneMode::Additive);
    EXPECT_EQ(op.Progress(), 0.f);
    h.RunFrames(5);
    EXPECT_FLOAT_EQ(op.Progress(), 0.9f);
    EXPECT_FALSE(op.IsDone());
    EXPECT_FALSE(behind.IsDone());  // later operations wait behind a held load
    EXPECT_EQ(h->Find("ARoot"), nullptr);
    op.SetAllowSceneActivation(true);
    // One step is enough for both: A activates, and B, no longer blocked, completes in the same
    // frame. The Start calls follow in the step after.
    h.Step();
    EXPECT_TRUE(op.IsDone());
    EXPECT_FALSE(op.Failed());
    EXPECT_EQ(op.Progress(), 1.f);
    EXPECT_TRUE(behind.IsDone());
    EXPECT_EQ(h.Recorder().Joined(), "A.Awake A.OnEnable B.Awake B.OnEnable");
    h.Step();
    EXPECT_EQ(h.Recorder().Joined(), "A.Awake A.OnEnable B.Awake B.OnEnable A.Start B.Start");
}

TEST_F(SceneManagerTest, AdditiveJoinsAndSingleReplacesAllButPersistentObjects) {
    LoadAndWait("A", LoadSceneMode::Single);
    EXPECT_EQ(LoadedNames(h.GetEngine()), (std::vector<std::string>{"A"}));  // "Untitled" went
    LoadAndWait("B", LoadSceneMode::Additive);
    EXPECT_EQ(LoadedNames(h.GetEngine()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(h->Scenes().ActiveScene()->Name(), "A");

    GameObject& keeper = h->CreateObject("Keeper");
    keeper.AddComponent<engine::LifecycleRecorder>(h.Recorder(), "keeper");
    h->DontDestroyOnLoad(keeper.CreateChild("Deep"));  // the whole root goes
    // A Ref turns false once its object is destroyed, whereas a plain pointer kept across the load
    // would dangle.
    const Ref<GameObject> aRoot(h->Find("ARoot"));
    h.Step();  // pending Starts
    h.Recorder().Clear();

    LoadAndWait("C", LoadSceneMode::Single);
    EXPECT_EQ(LoadedNames(h.GetEngine()), (std::vector<std::string>{"C"}));
    EXPECT_EQ(h->Scenes().ActiveScene()->Name(), "C");
    EXPECT_FALSE(aRoot);
    ASSERT_NE(h->Find("Keeper"), nullptr);
    EXPECT_TRUE(h->Find("Keeper")->GetScene().IsPersistent());
    // The old scenes are torn down before C wakes, and no keeper entry appears because the kept
    // object is neither disabled nor destroyed.
    EXPECT_EQ(h.Recorder().Joined(), "A.OnDisable A.OnDestroy B.OnDisable B.OnDestroy C.Awake C.OnEnable");
}

TEST_F(SceneManagerTest, FirstRemainingSceneBecomesActiveWhenTheActiveOneUnloads) {
    LoadAndWait("A", LoadSceneMode::Single);
    LoadAndWait("B", LoadSceneMode::Additive);
    LoadAndWait("C", LoadSceneMode::Additive);
    std::vector<std::string> changes;
    h->Scenes().OnActiveSceneChanged.Add([&](Scene* previous, Scene* next) { changes.push_back(previous->Name() + ">" + next->Name()); });
    std::vector<std::string> unloaded;
    h->Scenes().OnSceneUnloaded.Add([&](Scene& scene) {
        // The event comes after the scene's objects are gone but while its name can still be read.
        EXPECT_EQ(scene.RootCount(), 0u);
        unloaded.push_back(scene.Name());
    });
    ASSERT_TRUE(h->Scenes().SetActiveScene(*h->Scenes().GetSceneByName("B")));
    EXPECT_EQ(h->CreateObject("New").GetScene().Name(), "B");  // new objects go to the active scene

    AsyncOperation unloadB = h->Scenes().UnloadSceneAsync("B");
    h.Step();
    EXPECT_TRUE(unloadB.IsDone());
    EXPECT_EQ(h->Scenes().ActiveScene()->Name(), "A");
    EXPECT_TRUE(h->Scenes().UnloadSceneAsync(*h->Scenes().GetSceneByName("A")).IsValid());
    h.Step();
    EXPECT_EQ(h->Scenes().ActiveScene()->Name(), "C");
    // A>B comes from SetActiveScene; unloading B leaves A and C, so A takes over; unloading A
    // leaves only C.
    EXPECT_EQ(changes, (std::vector<std::string>{"A>B", "B>A", "A>C"}));
    EXPECT_EQ(unloaded, (std::vector<std::string>{"B", "A"}));
}

TEST_F(SceneManagerTest, RefusalsAreFailedOperationsWithALogLine) {
    logging::ScopedLogCapture log;
    const AsyncOperation unknown = h->Scenes().LoadSceneAsync("Nowhere");
    EXPECT_TRUE(unknown.IsDone());
    EXPECT_TRUE(unknown.Failed());
    EXPECT_TRUE(log.Contains("LoadSceneAsync: no scene named \"Nowhere\" is registered"));

    const AsyncOperation notLoaded = h->Scenes().UnloadSceneAsync("B");
    EXPECT_TRUE(notLoaded.Failed());

    const AsyncOperation last = h->Scenes().UnloadSceneAsync("Untitled");
    h.Step();
    EXPECT_TRUE(last.Failed());
    EXPECT_EQ(LoadedNames(h.GetEngine()), (std::vector<std::string>{"Untitled"}));
    EXPECT_TRUE(log.Contains("UnloadSceneAsync: scene \"Untitled\" is the last loaded scene and stays"));
}

TEST_F(SceneManagerTest, BuilderObjectsWakeOnlyOnceTheWholeSceneIsBuilt) {
    h->Scenes().Register("Screen", [this](Scene& scene) {
        GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<engine::LifecycleRecorder>(h.Recorder(), "canvas");
        // Recorded inside the builder, so the log shows that the canvas was still inactive after
        // its component was added and that Awake came later.
        h.Recorder().Record(canvas.ActiveInHierarchy() ? "awake too early" : "built");
        // Made without a scene named: still lands in the scene being built.
        h->CreateObject("Loose");
    });
    LoadAndWait("Screen", LoadSceneMode::Additive);
    EXPECT_EQ(h.Recorder().Joined(), "built canvas.Awake canvas.OnEnable");
    EXPECT_EQ(h->Find("Loose")->GetScene().Name(), "Screen");
}

TEST_F(SceneManagerTest, BuilderFailureIsReportedAndKeepsWhatWasBuilt) {
    logging::ScopedLogCapture log;
    h->Scenes().Register("Broken", [](Scene& scene) {
        scene.CreateObject("Half");
        throw std::runtime_error("missing table");
    });
    // The builder's exception ends as a failed operation rather than escaping through the frame
    // loop, so the wait still finishes.
    const AsyncOperation op = LoadAndWait("Broken", LoadSceneMode::Additive);
    EXPECT_TRUE(op.Failed());
    EXPECT_NE(h->Find("Half"), nullptr);
    EXPECT_TRUE(log.Contains("LoadSceneAsync: builder of scene \"Broken\" threw: missing table"));
}

}  // namespace
