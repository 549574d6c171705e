/*
 * Checks when skeleton animations complete, hand over to queued ones and react to being replaced,
 * cleared or rebuilt. The rig creates a skeleton on its own engine and records completions with
 * their frame numbers, from handlers on the animation state and, where asked, on a single entry.
 * Handlers belong to the state they were added to, so after a rebuild the state must be watched
 * again. Frame numbers count from the engine's start, which means frames run while setting up a
 * row are included.
 */
#include "engine/effects/SkeletonGraphic.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EffectsTestSupport.h"
#include "logging/Logger.h"

namespace effectstest {
namespace {

using engine::AnimationState;
using engine::SkeletonData;
using engine::SkeletonGraphic;
using engine::TestHarness;
using engine::TrackEntry;
using engine::TrackEntryRef;

// The lengths make the frame sums easy: 1 s is 60 frames, so HURT takes 30 and FANFARE 120.
std::shared_ptr<SkeletonData> CreatureData() {
    return std::make_shared<SkeletonData>(
        "CHAR_Craby",
        std::vector<engine::SkeletonAnimationInfo>{{"IDLE", 1.f}, {"ATTACK", 1.f}, {"HURT", 0.5f}, {"FANFARE", 2.f}},
        std::vector<std::string>{"Red", "Green"});
}

// A skeleton on a fresh engine whose completions are recorded as
// "entry:NAME@frame" (handlers on one entry) and "state:NAME@frame".
struct Rig {
    // The object is created through h, which therefore has to be declared before graphic.
    Rig() : graphic(h->CreateObject("Creature").AddComponent<SkeletonGraphic>(CreatureData())) { WatchState(); }

    // The state is looked up on each call, not kept, because Initialize(true) replaces it. A
    // graphic without skeleton data returns null here, so the rig always builds one with data.
    AnimationState& state() { return *graphic.GetAnimationState(); }
    void Record(const char* source, const TrackEntry& entry) {
        events.push_back(std::string(source) + ":" + entry.AnimationName() + "@" + std::to_string(h->Clock().FrameCount()));
    }
    void WatchState() {
        state().OnComplete.Add([this](TrackEntry& entry) { Record("state", entry); });
    }
    void Watch(const TrackEntryRef& entry) {
        // A failed assertion leaves Watch but not the test that called it; it keeps an empty
        // reference from being used below.
        ASSERT_TRUE(entry);
        entry->OnComplete.Add([this](TrackEntry& e) { Record("entry", e); });
    }
    std::string Current() {
        const TrackEntryRef current = state().GetCurrent(0);
        return current ? current->AnimationName() : "";
    }

    TestHarness h;
    SkeletonGraphic& graphic;
    std::vector<std::string> events;
};

// The fixture inherits the rig, so each test gets its own engine and an empty event list.
class SkeletonTracks : public ::testing::Test, protected Rig {};

struct CompletionRow {
    const char* name;
    std::function<void(Rig&)> start;
    int frames;
    std::vector<std::string> expected;
};

TEST(SkeletonGraphic, CompletionEventsFollowTheClock) {
    const std::vector<CompletionRow> rows = {
        {"a 1 s once-animation completes once, in the frame 1 s is reached",
         [](Rig& f) { f.Watch(f.state().SetAnimation(0, "ATTACK", false)); },
         150,
         {"entry:ATTACK@60", "state:ATTACK@60"}},
        {"a looping one completes once per loop",
         [](Rig& f) { f.Watch(f.state().SetAnimation(0, "IDLE", true)); },
         180,
         {"entry:IDLE@60", "state:IDLE@60", "entry:IDLE@120", "state:IDLE@120", "entry:IDLE@180", "state:IDLE@180"}},
        {"entry time scale 2 halves the time",
         [](Rig& f) { f.state().SetAnimation(0, "ATTACK", false)->SetTimeScale(2.f); },
         100,
         {"state:ATTACK@30"}},
        {"graphic time scale 2 halves the time",
         [](Rig& f) {
             f.graphic.SetTimeScale(2.f);
             f.state().SetAnimation(0, "IDLE", true);
         },
         60,
         {"state:IDLE@30", "state:IDLE@60"}},
        {"the scales multiply: 0.5 on a 0.5 s loop completes every second",
         [](Rig& f) {
             // 0.25 x 2 = 0.5, so the 0.5 s loop takes 1 s, or 60 frames.
             f.graphic.SetTimeScale(0.25f);
             f.state().SetAnimation(0, "HURT", true)->SetTimeScale(2.f);
         },
         120,
         {"state:HURT@60", "state:HURT@120"}},
        {"clearing the tracks raises none",
         [](Rig& f) {
             f.Watch(f.state().SetAnimation(0, "ATTACK", false));
             // One frame short of the completion at 60, so clearing comes at the last moment that
             // can still prevent it.
             f.h.RunFrames(59);
             f.state().ClearTracks();
         },
         120,
         {}},
        {"replacing an entry raises none for it",
         [](Rig& f) {
             f.state().SetAnimation(0, "FANFARE", false);
             // FANFARE is dropped at frame 30 of its 120. HURT then needs 30 frames and completes
             // at 60.
             f.h.RunFrames(30);
             f.state().SetAnimation(0, "HURT", false);
         },
         150,
         {"state:HURT@60"}},
        {"a completion handler that plays the idle loop hands over from the next frame",
         [](Rig& f) {
             f.state().SetAnimation(0, "ATTACK", false)->OnComplete.Add([&f](TrackEntry&) {
                 // Called while frame 60 is being advanced. IDLE gets its first time in frame 61
                 // and so ends its loop at 120.
                 f.state().SetAnimation(0, "IDLE", true);
             });
         },
         130,
         {"state:ATTACK@60", "state:IDLE@120"}},
        {"a completion handler that rebuilds the skeleton ends the old state's pass",
         [](Rig& f) {
             f.state().SetAnimation(0, "IDLE", true);
             // 120 x 1/60 s is 2 s a frame, which is two loops of the 1 s animation.
             f.graphic.SetTimeScale(120.f);  // two loops end in each frame
             // The recording handler was added first, so it notes the completion before this one
             // rebuilds. The second loop of the frame is not reported, and the new state has
             // neither handler nor animation.
             f.state().OnComplete.Add([&f](TrackEntry&) { f.graphic.Initialize(true); });
         },
         10,
         {"state:IDLE@1"}},
        {"an animation asked for inside frame 10's updates completes in frame 70",
         [](Rig& f) {
             // Stops before frame 10, so that the hook is in place when that frame's updates run.
             f.h.RunFrames(9);
             auto& hook = f.h->CreateObject("Caller").AddComponent<UpdateHook>();
             hook.update = [&f] {
                 // The frame check makes the request once; without it each update would start
                 // ATTACK again and it would never complete. The time of frame 10 itself does not
                 // count, hence 70 and not 69.
                 if (f.h->Clock().FrameCount() == 10) {
                     f.state().SetAnimation(0, "ATTACK", false);
                 }
             };
         },
         100,
         {"state:ATTACK@70"}},
        {"an inactive skeleton stands still",
         [](Rig& f) {
             f.state().SetAnimation(0, "ATTACK", false);
             // 30 frames run, 30 stand still and the remaining 30 run after reactivation, giving
             // 90.
             f.h.RunFrames(30);
             f.graphic.GetGameObject().SetActive(false);
             f.h.RunFrames(30);
             f.graphic.GetGameObject().SetActive(true);
         },
         100,
         {"state:ATTACK@90"}},
    };
    for (const CompletionRow& row : rows) {
        SCOPED_TRACE(row.name);
        Rig f;
        row.start(f);
        // Loops on the clock instead of a count because some rows have already run frames in
        // start.
        while (f.h->Clock().FrameCount() < row.frames) {
            f.h.Step();
        }
        EXPECT_EQ(f.events, row.expected);
    }
}

struct QueueRow {
    const char* name;
    bool firstLoops;
    float delay;
    int switchFrame;  // the first frame that shows "IDLE" as current
};

TEST(SkeletonGraphic, QueuedAnimationTakesOverAtItsDelay) {
    const std::vector<QueueRow> rows = {
        {"no delay: at the end of a once-animation", false, 0.f, 60},
        {"negative delay: that long before the end", false, -0.25f, 45},
        {"positive delay: that far into the previous one", false, 0.5f, 30},
        {"no delay after a loop: at the end of the loop under way", true, 0.f, 60},
    };
    for (const QueueRow& row : rows) {
        SCOPED_TRACE(row.name);
        Rig f;
        f.state().SetAnimation(0, "ATTACK", row.firstLoops);
        // ATTACK lasts 60 frames. A delay of -0.25 s switches 15 frames before that, at 45, and
        // 0.5 s switches at 30.
        f.state().AddAnimation(0, "IDLE", true, row.delay);
        EXPECT_EQ(f.state().QueuedCount(0), 1u);
        // Stops one frame early, so that both a switch that is too soon and one that is too late
        // fail.
        f.h.RunFrames(row.switchFrame - 1);
        EXPECT_EQ(f.Current(), "ATTACK");
        f.h.Step();
        EXPECT_EQ(f.Current(), "IDLE");
        EXPECT_EQ(f.state().QueuedCount(0), 0u);
    }
}

TEST_F(SkeletonTracks, OnceThenIdleKeepsTimeAcrossTheHandOver) {
    state().SetAnimation(0, "HURT", false);
    Watch(state().AddAnimation(0, "IDLE", true, 0.f));
    h.RunFrames(30 + 60);
    // HURT ends at frame 30 and IDLE takes over its leftover time: one loop 60 frames later.
    EXPECT_EQ(events, (std::vector<std::string>{"state:HURT@30", "entry:IDLE@90", "state:IDLE@90"}));
}

// HURT is current at once but waits out its delay: 30 frames of waiting and 30 of playing give 60.
// The 30 frames after that show that it completes once.
TEST_F(SkeletonTracks, AddingToAnEmptyTrackPlaysAfterThePositiveDelay) {
    state().AddAnimation(0, "HURT", false, 0.5f);
    EXPECT_EQ(Current(), "HURT");
    h.RunFrames(90);
    EXPECT_EQ(events, (std::vector<std::string>{"state:HURT@60"}));
}

TEST_F(SkeletonTracks, UnknownNamesAreLoggedAndChangeNothing) {
    logging::ScopedLogCapture log;
    // The reference is kept to show below that the failed calls leave this entry alive.
    const TrackEntryRef attack = state().SetAnimation(0, "ATTACK", false);
    EXPECT_FALSE(state().SetAnimation(0, "DANCE", false));
    // Names are case-sensitive: "Idle" is not "IDLE".
    EXPECT_FALSE(state().AddAnimation(0, "Idle", true, 0.f));
    EXPECT_FALSE(state().SetAnimation(-1, "IDLE", true));
    EXPECT_TRUE(attack);
    EXPECT_EQ(Current(), "ATTACK");
    EXPECT_EQ(state().QueuedCount(0), 0u);
    EXPECT_TRUE(log.Contains("SkeletonGraphic on 'Creature': SetAnimation: animation not found: DANCE; the current one keeps playing"));
    EXPECT_FALSE(graphic.HasAnimation("Idle"));
    EXPECT_TRUE(graphic.HasAnimation("FANFARE"));

    // A refused skin leaves the one in use, here still the default.
    EXPECT_FALSE(graphic.SetSkin("Purple"));
    EXPECT_EQ(graphic.SkinName(), "default");
    EXPECT_TRUE(graphic.SetSkin("Red"));
    EXPECT_EQ(graphic.SkinName(), "Red");
}

TEST_F(SkeletonTracks, ReinitialisingWithNewDataDropsTheOldTracksSilently) {
    // These settings outlive the rebuild, which is why IDLE is current right after it, before a
    // frame has run.
    graphic.SetStartingAnimation("IDLE");
    graphic.SetStartingLoop(true);
    const TrackEntryRef attack = state().SetAnimation(0, "ATTACK", false);
    graphic.SetSkin("Green");
    // ATTACK is halfway, so a completion of it after the rebuild would appear in the events.
    h.RunFrames(30);

    graphic.SetSkeletonDataAsset(std::make_shared<SkeletonData>(
        "CHAR_Wyburn", std::vector<engine::SkeletonAnimationInfo>{{"IDLE", 0.5f}, {"ROAR", 1.f}}));
    EXPECT_FALSE(graphic.HasAnimation("ROAR"));  // not before the rebuild
    graphic.Initialize(true);

    // The reference turns empty once its entry is gone with the old tracks, so it has to be tested
    // before use after a rebuild.
    EXPECT_FALSE(attack);
    EXPECT_TRUE(graphic.HasAnimation("ROAR"));
    EXPECT_EQ(graphic.SkinName(), "default");
    EXPECT_EQ(Current(), "IDLE");
    // The new state starts without handlers. The new IDLE lasts 0.5 s and loops at frames 60 and
    // 90.
    WatchState();
    h.RunFrames(60);
    EXPECT_EQ(events, (std::vector<std::string>{"state:IDLE@60", "state:IDLE@90"}));
}

TEST(SkeletonGraphic, StartingAnimationSetAfterCreationStillApplies) {
    TestHarness h;
    auto& graphic = h->CreateObject("Boss").AddComponent<SkeletonGraphic>(CreatureData());
    graphic.SetStartingAnimation("IDLE");
    graphic.SetStartingLoop(true);
    h.Step();
    const TrackEntryRef current = graphic.GetAnimationState()->GetCurrent(0);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->AnimationName(), "IDLE");
    EXPECT_TRUE(current->Loop());

    // Without data there is no animation state, so callers of GetAnimationState must be ready for
    // null.
    auto& empty = h->CreateObject("NoData").AddComponent<SkeletonGraphic>();
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetAnimationState(), nullptr);
}

}  // namespace
}  // namespace effectstest
