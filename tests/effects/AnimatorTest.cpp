/*
 * Runs a small two-state controller at 60 frames a second and compares the recorded clip events
 * and state changes, with their frame numbers, to worked-out lists. A handler on the animator
 * supplies the clip events, while the rig's Step compares the state before and after a frame to
 * find the changes. Both write into one list, so the order within a frame is tested too. Frames
 * have to be advanced through the rig's Step, not the harness's, or state changes go unrecorded.
 * The last test needs no engine and looks at what a controller keeps of the transitions it is
 * given.
 */
#include "engine/effects/Animator.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EffectsTestSupport.h"
#include "logging/Logger.h"

namespace effectstest {
namespace {

using engine::AnimationEvent;
using engine::Animator;
using engine::AnimatorController;
using engine::TestHarness;

// The cross special's look: an idle loop, an explosion on "Explode" that goes
// back to idle at its end or on "Reset".
std::shared_ptr<AnimatorController> CrossController() {
    // The first transition names no source state and can be taken from Idle; the other two leave
    // Explode. The exit time of 1 is one clip length, here 0.5 s, the moment at which "Done" also
    // lies.
    return std::make_shared<AnimatorController>(
        "CrossSpecial",
        std::vector<engine::AnimatorState>{
            {"Idle", 1.f, true, {}},
            {"Explode", 0.5f, false, {{0.25f, "Boom"}, {0.5f, "Done"}}},
        },
        std::vector<engine::AnimatorTransition>{
            {"", "Explode", "Explode", std::nullopt},
            {"Explode", "Idle", "", 1.f},
            {"Explode", "Idle", "Reset", std::nullopt},
        });
}

// An animator whose clip events and state changes are recorded as
// "Boom@frame" and "enter:Idle@frame".
struct AnimatorRig {
    // h is declared before animator, so it exists when the object is created from it. The handler
    // keeps the rig's address, so a rig must stay where it was built.
    AnimatorRig() : animator(h->CreateObject("Cross").AddComponent<Animator>(CrossController())) {
        animator.OnAnimationEvent.Add([this](const AnimationEvent& event) {
            events.push_back(event.functionName + "@" + std::to_string(h->Clock().FrameCount()));
        });
    }
    void Step() {
        // The name is copied because the frame may change the state. Clip events are pushed during
        // h.Step(), which puts "Done@35" ahead of "enter:Idle@35". Two changes within one frame
        // would be recorded as one at most.
        const std::string before = animator.CurrentStateInfo().name;
        h.Step();
        const std::string after = animator.CurrentStateInfo().name;
        if (after != before) {
            events.push_back("enter:" + after + "@" + std::to_string(h->Clock().FrameCount()));
        }
    }

    TestHarness h;
    Animator& animator;
    std::vector<std::string> events;
};

struct TriggerRow {
    const char* name;
    float speed;
    bool setInsideUpdate;  // else between frames 5 and 6
    std::vector<std::string> expected;
};

TEST(Animator, TriggerTransitionAndClipEventsKeepTheClock) {
    // At speed 1 a trigger set after frame 5 is taken in frame 6, whose time already counts: 5 +
    // 15 frames gives Boom@20 and 5 + 30 gives Done@35. At speed 2 the event is due after 7.5
    // frames and so falls in the eighth, frame 13.
    const std::vector<TriggerRow> rows = {
        {"speed 1: events at 0.25 s and 0.5 s of the clip, back to idle at its end",
         1.f, false, {"enter:Explode@6", "Boom@20", "Done@35", "enter:Idle@35"}},
        {"speed 2 halves the times", 2.f, false, {"enter:Explode@6", "Boom@13", "Done@20", "enter:Idle@20"}},
        {"speed 0.5 doubles them", 0.5f, false, {"enter:Explode@6", "Boom@35", "Done@65", "enter:Idle@65"}},
        {"speed 0 stands still in the new state", 0.f, false, {"enter:Explode@6"}},
        {"a trigger set in frame 6's updates takes the state at once and its time from the next frame",
         1.f, true, {"enter:Explode@6", "Boom@21", "Done@36", "enter:Idle@36"}},
    };
    for (const TriggerRow& row : rows) {
        SCOPED_TRACE(row.name);
        AnimatorRig rig;
        rig.animator.SetSpeed(row.speed);
        for (int frame = 0; frame < 5; ++frame) {
            rig.Step();
        }
        if (row.setInsideUpdate) {
            rig.h->CreateObject("Caller").AddComponent<UpdateHook>().update = [&rig] {
                if (rig.h->Clock().FrameCount() == 6) {
                    rig.animator.SetTrigger("Explode");
                }
            };
        } else {
            rig.animator.SetTrigger("Explode");
            // Triggers are looked at in the animator's pass: the state read now is still the old one.
            EXPECT_EQ(rig.animator.CurrentStateInfo().name, "Idle");
        }
        // The slowest row ends at frame 65; the frames after it would show an event raised twice.
        while (rig.h->Clock().FrameCount() < 100) {
            rig.Step();
        }
        EXPECT_EQ(rig.events, row.expected);
        EXPECT_FALSE(rig.animator.IsTriggerSet("Explode"));
    }
}

TEST(Animator, PlayJumpsAtOnceAndActivationResets) {
    AnimatorRig rig;
    // Play acts without a frame, so the first Step finds Explode already there and records no
    // "enter:Explode".
    rig.animator.Play("Explode", 0.5f);
    const engine::AnimatorStateInfo info = rig.animator.CurrentStateInfo();
    EXPECT_EQ(info.name, "Explode");
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_TRUE(info.hasClip);
    // Half-way is 0.25 s in: the event lying there comes on the next pass, the end 0.25 s later.
    while (rig.h->Clock().FrameCount() < 20) {
        rig.Step();
    }
    EXPECT_EQ(rig.events, (std::vector<std::string>{"Boom@1", "Done@15", "enter:Idle@15"}));

    logging::ScopedLogCapture log;
    rig.animator.Play("Shake");
    EXPECT_TRUE(log.Contains("Animator on 'Cross': cannot play state 'Shake': the state does not exist"));
    EXPECT_EQ(rig.animator.CurrentStateInfo().name, "Idle");

    // A trigger no transition of the current state uses stays set.
    rig.animator.SetTrigger("Reset");
    rig.Step();
    EXPECT_TRUE(rig.animator.IsTriggerSet("Reset"));
    rig.animator.SetTrigger("Explode");
    // "Reset" is still set here, yet the frame ends in Explode: one pass does not go on to the
    // second transition.
    rig.Step();
    EXPECT_EQ(rig.animator.CurrentStateInfo().name, "Explode");
    rig.Step();
    EXPECT_EQ(rig.animator.CurrentStateInfo().name, "Idle");  // the old "Reset" fired

    rig.animator.SetTrigger("Explode");
    rig.Step();
    // Set with no frame after it, so the deactivation finds both a pending trigger and a state
    // other than Idle to reset.
    rig.animator.SetTrigger("Explode");
    rig.animator.GetGameObject().SetActive(false);
    rig.animator.GetGameObject().SetActive(true);
    EXPECT_EQ(rig.animator.CurrentStateInfo().name, "Idle");
    EXPECT_FALSE(rig.animator.IsTriggerSet("Explode"));
}

TEST(AnimatorController, DropsTransitionsThatCouldNeverBeRight) {
    logging::ScopedLogCapture log;
    const AnimatorController controller(
        "Card", {{"Idle", 1.f, true, {}}, {"Exit", 0.5f, false, {}}},
        {{"Idle", "Gone", "Exit", std::nullopt}, {"Idle", "Exit", "", std::nullopt}, {"Idle", "Exit", "Exit", std::nullopt}});
    // An assertion that ends the test, because the next line indexes the first element.
    ASSERT_EQ(controller.Transitions().size(), 1u);
    EXPECT_EQ(controller.Transitions()[0].trigger, "Exit");
    EXPECT_TRUE(log.Contains("AnimatorController 'Card': transition from 'Idle' to 'Gone' names an unknown state; dropped"));
    EXPECT_TRUE(log.Contains("AnimatorController 'Card': transition from 'Idle' to 'Exit' has no trigger and no exit time; dropped"));
}

}  // namespace
}  // namespace effectstest
