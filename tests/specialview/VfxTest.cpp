/*
 * Tests two effects that end by themselves: a VfxElement, which plays a list of particle systems
 * and can switch its object off after the last one, and a pooled MatchVFXComponent, which shows
 * the variant of an orb's element after a delay and then frees itself. The first fixture builds
 * its effect by hand, the second takes one from a pool. Both move time on through the rig and
 * check on either side of an expected change.
 */
#include <gtest/gtest.h>

#include "board/view/EffectTemplates.h"
#include "board/view/MatchVFXComponent.h"
#include "board/view/VfxElement.h"
#include "engine/effects/ParticleSystem.h"
#include "specialview/SpecialRig.h"

namespace board {
namespace {

using testing::ExpectNear;
using testing::SpecialRig;

// Without looping, a system plays until its last particle dies, at duration plus lifetime: 0.3 and
// 0.1 give 0.4 s. Play on awake is off so that nothing runs before the test calls Play.
engine::ParticleSettings OneShot(float duration, float lifetime) {
    engine::ParticleSettings settings;
    settings.duration = duration;
    settings.loop = false;
    settings.startLifetime = lifetime;
    settings.emissionRate = 20.f;
    settings.playOnAwake = false;
    return settings;
}

class VfxElementTest : public ::testing::Test {
protected:
    VfxElementTest() {
        object = &rig.m_harness->CreateObject("Vfx");
        // Playing until 0.2 s and until 0.4 s; the longer one is listed first.
        longer = &object->CreateChild("Long").AddComponent<engine::ParticleSystem>(OneShot(0.3f, 0.1f));
        shorter = &object->CreateChild("Short").AddComponent<engine::ParticleSystem>(OneShot(0.1f, 0.1f));
        vfx = &object->AddComponent<VfxElement>();
        // With the longer system first, an element that waited only for the last entry would
        // switch off at 0.2 s and fail the check at 0.35 s.
        vfx->m_particleSystems = {engine::Ref<engine::ParticleSystem>(*longer),
                                  engine::Ref<engine::ParticleSystem>(*shorter)};
    }

    SpecialRig rig;
    engine::GameObject* object = nullptr;
    engine::ParticleSystem* longer = nullptr;
    engine::ParticleSystem* shorter = nullptr;
    VfxElement* vfx = nullptr;
};

TEST_F(VfxElementTest, SwitchesOffAfterItsLastSystemStops) {
    vfx->Play(true);
    EXPECT_TRUE(longer->IsPlaying());
    EXPECT_TRUE(shorter->IsPlaying());
    // 0.35 s lies between the two ends at 0.2 and 0.4 s; the next 0.1 s reaches 0.45 s, past both.
    rig.m_harness.RunFor(0.35);
    EXPECT_FALSE(shorter->IsPlaying());
    EXPECT_TRUE(object->ActiveSelf());
    rig.m_harness.RunFor(0.1);
    EXPECT_FALSE(object->ActiveSelf());
}

TEST_F(VfxElementTest, WithoutDisableStaysOnAndSkipsSystemsThatAreGone) {
    // The element's list still has an entry for the destroyed system, which Play and
    // SetMaskInteraction must pass over. The frame run next lets the destruction take effect.
    rig.m_harness->Destroy(&shorter->GetGameObject());
    rig.Frames(1);
    vfx->Play(false);
    EXPECT_TRUE(longer->IsPlaying());
    rig.m_harness.RunFor(0.5);
    EXPECT_TRUE(object->ActiveSelf());

    vfx->SetMaskInteraction(engine::SpriteMaskInteraction::VisibleInsideMask);
    EXPECT_EQ(longer->Settings().maskInteraction, engine::SpriteMaskInteraction::VisibleInsideMask);
    // Disabling is chosen per Play call, so the element that stayed on above now switches off, 0.5
    // s being longer than its 0.4 s.
    vfx->Play(true);
    rig.m_harness.RunFor(0.5);
    EXPECT_FALSE(object->ActiveSelf());
}

class MatchVfx : public ::testing::Test {
protected:
    MatchVfx() : pool(rig.Pool<MatchVFXComponent>(EffectTemplates::k_matchVfxPath)) {
        // The orb leaves its first anchor before anything is played, so the effect has to take its
        // position from where the orb is now.
        rig.orbObject->SetParent(rig.to, false);
        effect = pool.GetObjectFromPool();
    }

    SpecialRig rig;
    shell::PoolObjectList<MatchVFXComponent> pool;
    MatchVFXComponent* effect = nullptr;
};

TEST_F(MatchVfx, ShowsTheVariantFromItsDelayForItsDurationThenFreesItself) {
    rig.orb->SetType(ElementType::Light, nullptr, nullptr, OrbType::BoardOrb);
    engine::GameObject* container = pool.GetContainer();
    effect->Play(*container, *rig.orb, 0.1f);
    engine::GameObject* variant = effect->GetGameObject().FindChild("Match_Light");
    ASSERT_EQ(effect->Element(), variant);
    EXPECT_EQ(effect->GetGameObject().Parent(), container);
    ExpectNear(effect->GetGameObject().Position(), rig.orbObject->Position(), "at the orb");

    // Both times count from Play; the delay is not added to the 0.4 s. The checks fall at delay -
    // 1, delay, shown - 1 and shown + 1 frames.
    const int delay = SpecialRig::FramesFor(0.1f);
    const int shown = SpecialRig::FramesFor(0.4f);
    rig.Frames(delay - 1);
    EXPECT_FALSE(variant->ActiveSelf());
    rig.Frames(1);
    EXPECT_TRUE(variant->ActiveSelf());
    rig.Frames(shown - delay - 1);
    EXPECT_TRUE(variant->ActiveSelf());
    EXPECT_TRUE(effect->GetGameObject().ActiveSelf());
    rig.Frames(2);
    EXPECT_FALSE(variant->ActiveSelf());
    EXPECT_FALSE(effect->GetGameObject().ActiveSelf());
    EXPECT_EQ(pool.GetObjectFromPool(), effect);
}

TEST_F(MatchVfx, AnElementWithoutVariantShowsNothingAndFreesItAtOnce) {
    rig.orb->SetType(ElementType::Count, nullptr, nullptr, OrbType::BoardOrb);
    // No frame is run after this call, so the effect must already be off when Play returns.
    effect->Play(*pool.GetContainer(), *rig.orb, 0.f);
    EXPECT_EQ(effect->Element(), nullptr);
    EXPECT_FALSE(effect->GetGameObject().ActiveSelf());
    for (engine::GameObject* variant : effect->GetGameObject().Children()) EXPECT_FALSE(variant->ActiveSelf());
}

}  // namespace
}  // namespace board
