/*
 * Checks how assets and object templates are registered by path, loaded, released and turned into
 * live objects. Registering makes an asset available and loading marks it as loaded; asynchronous
 * loads and the unloading of unused assets finish in a later frame, so tests step the harness
 * before reading their results. Instantiation has two sources: a template, whose builder function
 * runs for each copy, and a live object, whose components are cloned and then have their
 * references redirected into the copy.
 */
#include "engine/ResourceRegistry.h"

#include <gtest/gtest.h>

#include "engine/CloneMap.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/testing/LifecycleRecorder.h"
#include "engine/testing/TestHarness.h"
#include "EngineTestSupport.h"
#include "logging/Logger.h"

namespace {

using engine::GameObject;
using engine::ObjectTemplate;
using engine::Ref;
using engine::Sprite;
using engine::TestHarness;

// Points at a child label; copying must point the copy at the copy's label.
class Counter : public engine::Component {
public:
    Ref<GameObject> label;
    // Set to an object outside the copied subtree, which has no copy of its own; it must stay as
    // it is.
    Ref<GameObject> outside;
    int value = 0;

    // The copy constructor takes the references over unchanged, so the clone's label still points
    // at the original's child until RemapReferences runs.
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Counter>(*this); }
    void RemapReferences(const engine::CloneMap& map) override {
        label = map.Remap(label);
        outside = map.Remap(outside);
    }
};

// Gives no Clone, so copying an object that carries it must fail.
struct Uncopyable : engine::Component {};

// A wrong path and a wrong type both give null without a log entry, so callers have to test the
// pointer to notice either.
TEST(ResourceRegistry, MissingOrMistypedResourceIsAbsentNotAnError) {
    TestHarness h;
    logging::ScopedLogCapture log;
    h->Resources().RegisterAsset("Sprites/Star", std::make_shared<Sprite>("Star", nullptr, engine::Rect{0, 0, 32, 32}));
    EXPECT_EQ(h->Resources().Load<Sprite>("Sprites/Nothing"), nullptr);
    EXPECT_EQ(h->Resources().Load<ObjectTemplate>("Sprites/Star"), nullptr);
    ASSERT_NE(h->Resources().Load<Sprite>("Sprites/Star"), nullptr);
    EXPECT_EQ(h->Resources().Load<Sprite>("Sprites/Star")->TextureRect().width, 32.f);
    EXPECT_TRUE(log.Entries().empty());

    EXPECT_TRUE(h->Resources().IsLoaded("Sprites/Star"));
    // Releasing ends the loaded state that IsLoaded reports.
    h->Resources().Release("Sprites/Star");
    EXPECT_FALSE(h->Resources().IsLoaded("Sprites/Star"));
}

TEST(ResourceRegistry, AsyncLoadCompletesOnALaterFrame) {
    TestHarness h;
    h->Resources().RegisterAsset("Sprites/Star", std::make_shared<Sprite>("Star", nullptr, engine::Rect{}));
    const engine::ResourceRequest found = h->Resources().LoadAsync("Sprites/Star");
    const engine::ResourceRequest missing = h->Resources().LoadAsync("Sprites/Nothing");
    EXPECT_FALSE(found.IsDone());
    h.Step();
    EXPECT_TRUE(found.IsDone());
    EXPECT_EQ(found.Get<Sprite>()->Name(), "Star");
    EXPECT_TRUE(missing.IsDone());
    // A missing asset does not count as a failure: the request ends normally with a null asset, so
    // Failed cannot be used to detect it.
    EXPECT_FALSE(missing.Failed());
    EXPECT_EQ(missing.GetAsset(), nullptr);
}

// A held path completes only after its extra frames, and loads it then;
// other paths, and the path once the hold is lifted, complete the next frame.
TEST(ResourceRegistry, HeldAsyncLoadsCompleteOnlyAfterTheirFrames) {
    TestHarness h;
    engine::ResourceRegistry& resources = h->Resources();
    resources.RegisterAsset("Backgrounds/World_1", std::make_shared<Sprite>("World_1", nullptr, engine::Rect{}));
    resources.RegisterAsset("Sprites/Star", std::make_shared<Sprite>("Star", nullptr, engine::Rect{}));
    // The three frames come on top of the usual one: the load is still open after steps 1, 2 and 3
    // and finishes in step 4.
    resources.HoldAsyncLoads("Backgrounds/World_1", 3);
    const engine::ResourceRequest held = resources.LoadAsync("Backgrounds/World_1");
    const engine::ResourceRequest other = resources.LoadAsync("Sprites/Star");
    h.Step();
    EXPECT_TRUE(other.IsDone());
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(held.IsDone());
        // The asset is not loaded early and held back; it counts as loaded when the request
        // completes.
        EXPECT_FALSE(resources.IsLoaded("Backgrounds/World_1"));
        h.Step();
    }
    EXPECT_TRUE(held.IsDone());
    ASSERT_NE(held.Get<Sprite>(), nullptr);
    EXPECT_EQ(held.Get<Sprite>()->Name(), "World_1");
    EXPECT_TRUE(resources.IsLoaded("Backgrounds/World_1"));

    // A hold of 0 frames lifts the earlier one, so the next request needs a single step again.
    resources.HoldAsyncLoads("Backgrounds/World_1", 0);
    const engine::ResourceRequest again = resources.LoadAsync("Backgrounds/World_1");
    h.Step();
    EXPECT_TRUE(again.IsDone());
}

TEST(ResourceRegistry, TemplateInstantiatesAWholeSubtreeBeforeAnyHook) {
    TestHarness h;
    auto& rec = h.Recorder();
    // The builder is kept and run for each Instantiate, which is why "building" appears twice in
    // the record. It captures the recorder by reference, and the recorder belongs to the harness.
    h->Resources().RegisterTemplate("Popups/CNT_Popup", [&rec](GameObject& root) {
        // Compared with a count taken at the start because the second instance already finds the
        // first one's "popup.Awake" in the record.
        const std::size_t awakeBefore = rec.Count("popup.Awake");
        root.AddComponent<engine::LifecycleRecorder>(rec, "popup");
        // The root's hooks have not run yet: the subtree is still being built.
        rec.Record(rec.Count("popup.Awake") == awakeBefore ? "building" : "too early");
        root.CreateChild("Body").AddComponent<engine::LifecycleRecorder>(rec, "body");
        root.CreateChild("Hidden").SetActive(false);
    });
    auto popupTemplate = h->Resources().Load<ObjectTemplate>("Popups/CNT_Popup");
    ASSERT_NE(popupTemplate, nullptr);
    GameObject& parent = h->CreateObject("Canvas");
    GameObject& first = h->Instantiate(*popupTemplate, &parent);
    GameObject& second = h->Instantiate(*popupTemplate, &parent);
    // The name comes from the last part of the template's path, with "(Clone)" added.
    EXPECT_EQ(first.Name(), "CNT_Popup(Clone)");
    EXPECT_EQ(first.Parent(), &parent);
    EXPECT_NE(&first, &second);
    EXPECT_FALSE(first.FindChild("Hidden")->ActiveSelf());
    // Hooks wait until the builder has returned; then the root gets Awake and OnEnable before its
    // child gets the same pair.
    EXPECT_EQ(rec.Joined(), "building popup.Awake popup.OnEnable body.Awake body.OnEnable building popup.Awake popup.OnEnable body.Awake body.OnEnable");
}

TEST(ResourceRegistry, CopyOfALiveObjectRemapsReferencesIntoItsSubtree) {
    TestHarness h;
    GameObject& elsewhere = h->CreateObject("Elsewhere");
    GameObject& original = h->CreateObject("Orb");
    original.SetLocalPosition({3, 4, 0});
    original.SetTag("Orb");
    GameObject& label = original.CreateChild("Label");
    label.SetActive(false);
    auto& counter = original.AddComponent<Counter>();
    counter.label = label;
    counter.outside = elsewhere;
    counter.value = 7;
    original.AddComponent<engine::Image>();

    // Gives a pointer, unlike the template form used above, because copying a live object can
    // fail. The new parent is also the target of the outside reference, which must not confuse the
    // remapping.
    GameObject* copy = h->Instantiate(original, &elsewhere);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Orb(Clone)");
    EXPECT_EQ(copy->Tag(), "Orb");
    // The local position is carried over, so under a new parent it is still (3,4,0).
    EXPECT_EQ(copy->LocalPosition(), (engine::Vector3{3, 4, 0}));
    auto* copied = copy->GetComponent<Counter>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, &counter);
    EXPECT_EQ(copied->value, 7);
    // The label must be the copy's own child. Still pointing at the original's child would mean
    // that the remapping was skipped.
    EXPECT_EQ(copied->label.Get(), copy->FindChild("Label"));
    EXPECT_FALSE(copied->label->ActiveSelf());
    EXPECT_EQ(copied->outside.Get(), &elsewhere);
    EXPECT_NE(copy->GetComponent<engine::Image>(), nullptr);
}

// The component that cannot be copied sits on a child, so the whole subtree counts. The failure
// must leave nothing behind: the number of live objects and of scene roots stays as before, and
// the log names the path and type of the culprit.
TEST(ResourceRegistry, CopyOfAnUncopyableComponentFailsClearlyAndMakesNothing) {
    TestHarness h;
    logging::ScopedLogCapture log;
    GameObject& original = h->CreateObject("Board");
    original.CreateChild("Cell").AddComponent<Uncopyable>();
    const std::size_t live = h->LiveObjectCount();
    EXPECT_EQ(h->Instantiate(original), nullptr);
    EXPECT_EQ(h->LiveObjectCount(), live);
    EXPECT_EQ(h->Scenes().ActiveScene()->RootCount(), 1u);
    EXPECT_TRUE(log.Contains("Instantiate of 'Board' failed: 'Board/Cell' ((anonymous namespace)::Uncopyable) cannot be copied (it has no Clone)"));
}

}  // namespace

namespace {

// Held: by a caller's handle and by a finished request; free: loaded, then let go.
TEST(ResourceRegistry, UnloadUnusedAssetsReleasesOnlyWhatNothingHolds) {
    TestHarness h;
    engine::ResourceRegistry& resources = h->Resources();
    for (const char* path : {"Sprites/Held", "Sprites/Requested", "Sprites/Free", "Sprites/NeverLoaded"}) {
        resources.RegisterAsset(path, std::make_shared<Sprite>(path, nullptr, engine::Rect{}));
    }
    // This pointer is the outside hold that keeps the asset loaded through the first unload.
    std::shared_ptr<Sprite> held = resources.Load<Sprite>("Sprites/Held");
    (void)resources.Load<Sprite>("Sprites/Free");
    // The request itself holds its asset once finished, so keeping the request alive is enough.
    const engine::ResourceRequest requested = resources.LoadAsync("Sprites/Requested");

    const engine::AsyncOperation unload = resources.UnloadUnusedAssets();
    EXPECT_FALSE(unload.IsDone());
    EXPECT_TRUE(resources.IsLoaded("Sprites/Free")); // not before the next frame
    h.Step();
    EXPECT_TRUE(unload.IsDone());
    EXPECT_FALSE(unload.Failed());
    EXPECT_TRUE(resources.IsLoaded("Sprites/Held"));
    EXPECT_TRUE(resources.IsLoaded("Sprites/Requested"));
    EXPECT_FALSE(resources.IsLoaded("Sprites/Free"));
    EXPECT_FALSE(resources.IsLoaded("Sprites/NeverLoaded"));
    // The returned pointer is dropped at the end of this statement, so the asset is loaded but
    // unheld again, and the second unload releases it.
    ASSERT_NE(resources.Load<Sprite>("Sprites/Free"), nullptr); // still registered: loads again

    // Gives up the last outside hold. The request from above is still in scope, so of the three
    // loaded assets only "Sprites/Requested" survives the next unload.
    held.reset();
    const engine::AsyncOperation again = resources.UnloadUnusedAssets();
    h.Step();
    EXPECT_TRUE(again.IsDone());
    EXPECT_FALSE(resources.IsLoaded("Sprites/Held"));
    EXPECT_FALSE(resources.IsLoaded("Sprites/Free"));
    EXPECT_TRUE(resources.IsLoaded("Sprites/Requested"));
}

} // namespace
