/*
 * Checks that effect components advance independently of each other, both after copying an object
 * and when one of them throws. The first test copies an object that has already run for 30 frames,
 * clears the original's particles, and runs the copy for another 30. The second lets one
 * animator's handler throw and expects the other animator's event in the same run.
 */
#include "engine/effects/EffectClock.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/effects/Animator.h"
#include "engine/effects/LineRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SkeletonGraphic.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"

namespace effectstest {
namespace {

using engine::TestHarness;

// One looping state without transitions: the event comes 0.25 s into each 0.5 s loop, so first
// after 15 frames.
std::shared_ptr<engine::AnimatorController> Blink() {
    return std::make_shared<engine::AnimatorController>(
        "Blink", std::vector<engine::AnimatorState>{{"On", 0.5f, true, {{0.25f, "Flash"}}}},
        std::vector<engine::AnimatorTransition>{});
}

// A pooled effect is often copied from a live one: the copy must keep time by itself.
TEST(EffectClock, CopiesOfLiveEffectsTickOnTheirOwn) {
    TestHarness h;
    engine::GameObject& original = h->CreateObject("Hit");
    engine::ParticleSettings settings;
    settings.emissionRate = 10.f;
    settings.startLifetime = 1.f;
    auto& particles = original.AddComponent<engine::ParticleSystem>(settings);
    original.AddComponent<engine::Animator>(Blink());
    auto& skeleton = original.AddComponent<engine::SkeletonGraphic>(
        std::make_shared<engine::SkeletonData>("CHAR_Bat", std::vector<engine::SkeletonAnimationInfo>{{"IDLE", 1.f}}));
    skeleton.SetStartingAnimation("IDLE");
    auto& audio = original.AddComponent<engine::AudioSource>();
    audio.SetClip(std::make_shared<engine::AudioClip>("Hit", 2.f));
    original.AddComponent<engine::SpriteRenderer>().SetSortingOrder(10);
    original.AddComponent<engine::LineRenderer>().SetPositionCount(5);
    // The original is brought to 0.5 s before copying, so a copy that took over its progress would
    // give different numbers below.
    h.RunFrames(30);

    engine::GameObject* copy = h->Instantiate(original);
    ASSERT_NE(copy, nullptr);
    // Clearing the original would empty the copy as well if the two shared their particles.
    particles.Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    int flashes = 0;
    // The handler is on the copy's animator alone; flashes of the original, which keeps running,
    // are not counted.
    copy->GetComponent<engine::Animator>()->OnAnimationEvent.Add([&flashes](const engine::AnimationEvent&) { ++flashes; });
    h.RunFrames(30);

    // 10 particles a second for 0.5 s make 5, and none has reached its 1 s lifetime.
    EXPECT_EQ(copy->GetComponent<engine::ParticleSystem>()->ParticleCount(), 5);  // played on awake, 0.5 s ago
    EXPECT_EQ(flashes, 1);
    // The clip lasts 2 s, so at 0.5 s it is still playing.
    EXPECT_TRUE(copy->GetComponent<engine::AudioSource>()->IsPlaying());
    // The time is 0.5 s and not 1 s, so the copy's track began at zero.
    EXPECT_NEAR(copy->GetComponent<engine::SkeletonGraphic>()->GetAnimationState()->GetCurrent(0)->TrackTime(), 0.5, 1e-6);
    EXPECT_EQ(copy->GetComponent<engine::SpriteRenderer>()->SortingOrder(), 10);
    EXPECT_EQ(copy->GetComponent<engine::LineRenderer>()->PositionCount(), 5);
}

TEST(EffectClock, AFailingHandlerIsLoggedAndTheOthersStillAdvance) {
    TestHarness h;
    auto& failing = h->CreateObject("Failing").AddComponent<engine::Animator>(Blink());
    auto& healthy = h->CreateObject("Healthy").AddComponent<engine::Animator>(Blink());
    failing.OnAnimationEvent.Add([](const engine::AnimationEvent&) { throw std::runtime_error("broken effect script"); });
    int flashes = 0;
    healthy.OnAnimationEvent.Add([&flashes](const engine::AnimationEvent&) { ++flashes; });
    logging::ScopedLogCapture log;
    // 15 frames are 0.25 s, just enough for the first flash of both animators.
    h.RunFrames(15);
    EXPECT_EQ(flashes, 1);
    EXPECT_TRUE(log.Contains("Exception while advancing engine::Animator on 'Failing': broken effect script"));
}

}  // namespace
}  // namespace effectstest
