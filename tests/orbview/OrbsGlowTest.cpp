/*
 * Checks how a glow swells its orb, when it ends and how it returns to its pool. Each test plays a
 * glow on the rig's orb, steps the frames by hand and then lets time, the deactivation event or a
 * change of orb type end it. An ended glow is inactive, and this is how the tests recognise that
 * it is free again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "OrbRig.h"
#include "board/view/OrbsGlowComponent.h"
#include "engine/tween/Easing.h"

namespace board {
namespace {

using testing::OrbRig;

// A glow rig: the board's event and two pooled glows in a container.
class OrbsGlowTest : public ::testing::Test {
protected:
    OrbsGlowTest() {
        engine::GameObject& container = m_rig.m_harness->CreateObject("ContainerOrbsGlowComponent");
        for (int i = 0; i < 2; ++i) {
            engine::GameObject& object = m_rig.m_harness->CreateObject("Glow", &container);
            glows.push_back(&object.AddComponent<OrbsGlowComponent>());
        }
        m_rig.Frames(1);
    }

    std::vector<OrbController*> Orbs() { return {m_rig.orb}; }

    OrbRig m_rig;
    DeactivateOrbsEvent onDeactivateOrbs;
    std::vector<OrbsGlowComponent*> glows;
};

// 0.5 s is 30 frames; a delay of 0 waits one frame before the swell starts.
constexpr float k_time = 0.5f;

TEST_F(OrbsGlowTest, SwellsWithExponentialEaseOutAndEndsWithScaleOneWhenItsTimeEnds) {
    glows[0]->PlayGlow(onDeactivateOrbs, *m_rig.orb, k_time, 0.f);
    EXPECT_EQ(glows[0]->GetGameObject().Parent(), m_rig.orbObject);
    EXPECT_TRUE(glows[0]->IsPlaying());
    // One frame for the delay, then 15 of the 30 swelling frames. The easing gives 1 - 2^-5, about
    // 0.969, at half time, so x and y stand near 1.484 and z near 0.031.
    m_rig.Frames(1 + 15);
    const float eased = engine::Easing::Evaluate(engine::Ease::OutExpo, 0.5f);
    const engine::Vector3 scale = m_rig.orbObject->LocalScale();
    EXPECT_NEAR(scale.x, 1.f + 0.5f * eased, 1e-3f);
    EXPECT_NEAR(scale.y, 1.f + 0.5f * eased, 1e-3f);
    EXPECT_NEAR(scale.z, 1.f - eased, 1e-3f);
    m_rig.Frames(15);
    EXPECT_EQ(m_rig.orbObject->LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
    EXPECT_FALSE(glows[0]->IsPlaying());
    EXPECT_FALSE(glows[0]->GetGameObject().ActiveSelf());
}

TEST_F(OrbsGlowTest, EndsAtOnceWhenTheBoardDeactivatesItsOrb) {
    glows[0]->PlayGlow(onDeactivateOrbs, *m_rig.orb, k_time, 0.f);
    m_rig.Frames(3);
    // The list does not contain this orb, so the glow has to ignore the call. The second call
    // names the orb and ends the glow within Invoke, with no frame in between.
    onDeactivateOrbs.Invoke({}, 0);
    EXPECT_TRUE(glows[0]->IsPlaying()) << "another step's orbs";
    onDeactivateOrbs.Invoke(Orbs(), 1);
    EXPECT_FALSE(glows[0]->IsPlaying());
    EXPECT_FALSE(glows[0]->GetGameObject().ActiveSelf());
}

TEST_F(OrbsGlowTest, EndsTheNextFrameWhenItsOrbBecomesASpecial) {
    glows[0]->PlayGlow(onDeactivateOrbs, *m_rig.orb, k_time, 0.f);
    m_rig.Frames(3);
    m_rig.orb->SetType(ElementType::Water, nullptr, nullptr, OrbType::SpecialCross);
    // Changing the type does not reach the glow directly. It notices on its next frame, so it is
    // still playing here.
    EXPECT_TRUE(glows[0]->IsPlaying());
    m_rig.Frames(1);
    EXPECT_FALSE(glows[0]->IsPlaying());
    EXPECT_FALSE(glows[0]->GetGameObject().ActiveSelf());
}

TEST_F(OrbsGlowTest, SecondGlowOnAGlowingOrbIsRefusedAndGoesBackToItsPool) {
    glows[0]->PlayGlow(onDeactivateOrbs, *m_rig.orb, k_time, 0.f);
    m_rig.Frames(2);
    engine::GameObject* container = glows[1]->GetGameObject().Parent();
    // The refusal takes effect inside the call: the second glow is inactive and under its
    // container at once, and the first plays on undisturbed.
    glows[1]->PlayGlow(onDeactivateOrbs, *m_rig.orb, k_time, 0.f);
    EXPECT_FALSE(glows[1]->IsPlaying());
    EXPECT_FALSE(glows[1]->GetGameObject().ActiveSelf());
    EXPECT_EQ(glows[1]->GetGameObject().Parent(), container);
    EXPECT_TRUE(glows[0]->IsPlaying());
}

TEST_F(OrbsGlowTest, EachGlowListensOnceHoweverOftenItPlays) {
    // The pool hands the two glows out in turn, each ended by its orb going.
    for (int play = 0; play < 100; ++play) {
        OrbsGlowComponent* glow = glows[play % 2];
        // A glow switches itself off when it ends, so it has to be activated before it can be
        // played again.
        glow->GetGameObject().SetActive(true);
        glow->PlayGlow(onDeactivateOrbs, *m_rig.orb, k_time, 0.f);
        m_rig.Frames(2);
        ASSERT_TRUE(glow->IsPlaying()) << "play " << play;
        onDeactivateOrbs.Invoke(Orbs(), play);
        ASSERT_FALSE(glow->IsPlaying());
    }
    // Each glow has played 50 times, yet the event holds two listeners; one added per play would
    // make it 100.
    EXPECT_EQ(onDeactivateOrbs.Count(), glows.size());
}

}  // namespace
}  // namespace board
