/*
 * Follows a pooled cross effect through one life: taken from the pool, attached to an orb by
 * SetElement, fired by the orb's Explode, and put back under the pool's container after a wait
 * counted in frames. The fixture makes the orb a Water special cross and takes one effect, but
 * each test attaches it, and that has to happen before Explode because the orb fires the effect it
 * holds. The last test does without the fixture and runs both templates with an element that has
 * no variant.
 */
#include <gtest/gtest.h>

#include <optional>

#include "board/view/ColorbombComponent.h"
#include "board/view/EffectTemplates.h"
#include "board/view/SpecialComponent.h"
#include "engine/effects/Animator.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SpriteRenderer.h"
#include "specialview/SpecialRig.h"

namespace board {
namespace {

using testing::ExpectNear;
using testing::SpecialRig;

class CrossEffect : public ::testing::Test {
protected:
    CrossEffect() : pool(rig.Pool<SpecialComponent>(EffectTemplates::k_crossPath)) {
        rig.orb->SetType(ElementType::Water, nullptr, nullptr, OrbType::SpecialCross);
        cross = pool.GetObjectFromPool();
    }

    // Looked up by name on each call, so it follows whichever effect `cross` points at. The name
    // goes with the Water type set in the constructor; another element would need another child.
    engine::GameObject* Variant() const { return cross->GetGameObject().FindChild("Cross_Water"); }
    engine::Animator* VariantAnimator() const { return Variant()->GetComponent<engine::Animator>(); }

    // Declared before the pool because members are built in this order and the pool's initialiser
    // calls into the rig. Destruction runs the other way, so the pool goes first.
    SpecialRig rig;
    shell::PoolObjectList<SpecialComponent> pool;
    SpecialComponent* cross = nullptr;
};

TEST_F(CrossEffect, AttachesUnderTheOrbWithTheOrbSpriteOffAndItsSpritesMasked) {
    // The orb's scale and the effect's position start off their defaults, so the zero position and
    // unit scale expected below show that SetElement resets the effect in the orb's space. Keeping
    // a world scale of 1 under this orb would give a local scale of 2 (1 / 0.5).
    rig.orb->GetGameObject().SetLocalScale({0.5f, 0.5f, 1.f});
    cross->GetGameObject().SetLocalPosition({3.f, 1.f, 0.f});
    cross->SetElement(*rig.orb, true);

    engine::GameObject& effect = cross->GetGameObject();
    EXPECT_EQ(effect.Parent(), rig.orbObject);
    ExpectNear(effect.LocalPosition(), {0.f, 0.f, 0.f}, "local position");
    ExpectNear(effect.LocalScale(), {1.f, 1.f, 1.f}, "local scale");
    EXPECT_FALSE(rig.orbObject->GetComponent<engine::SpriteRenderer>()->Enabled());
    EXPECT_EQ(rig.orb->SpecialComponent(), cross);
    ASSERT_NE(Variant(), nullptr);
    EXPECT_EQ(cross->SelectedElement(), Variant());
    EXPECT_TRUE(Variant()->ActiveSelf());
    for (engine::SpriteRenderer* sprite : Variant()->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        EXPECT_EQ(sprite->MaskInteraction(), engine::SpriteMaskInteraction::VisibleInsideMask);
    }
    // Only the orb's own element shows.
    EXPECT_FALSE(effect.FindChild("Cross_Fire")->ActiveSelf());
}

TEST_F(CrossEffect, ExplodeStaysAtTheCellAndReturnsTheTablesDurationWhateverTheReach) {
    struct Case {
        std::optional<float> duration;
        int reach;
        float expected;
    };
    // Without the value in the tables the board waits a frame instead of the routine stopping.
    for (const Case& c : {Case{0.8f, 1, 0.8f}, Case{0.8f, 4, 0.8f}, Case{std::nullopt, 2, 0.f}}) {
        SCOPED_TRACE(c.reach);
        rig.LoadGameplay({{"k_CrossBombExplosionDuration", c.duration}});
        // The explosion of the round before took the effect off the orb, so each round sets the
        // type again and attaches an effect fresh from the pool.
        rig.orb->SetType(ElementType::Water, nullptr, nullptr, OrbType::SpecialCross);
        cross = pool.GetObjectFromPool();
        cross->SetElement(*rig.orb, true);
        OrbHitMap hits;
        // Reach 4 fills the cells (1, 0) to (4, 0), all with the same object, so the rounds of
        // reach 1 and 4 differ only in the number of hits and must both return 0.8.
        for (int i = 0; i < c.reach; ++i) hits[Vector2Integer(i + 1, 0)] = engine::Ref<engine::GameObject>(*rig.to);
        // Taken before the explosion, which moves the effect from the orb to the anchor; the world
        // position has to survive that change of parent.
        const engine::Vector3 before = cross->GetGameObject().Position();

        EXPECT_FLOAT_EQ(rig.orb->Explode(hits, *rig.from, 1.f), c.expected);
        EXPECT_EQ(rig.orb->SpecialComponent(), nullptr);
        EXPECT_EQ(cross->GetGameObject().Parent(), rig.from);
        ExpectNear(cross->GetGameObject().Position(), before, "world position kept");
        // The orb has let go of the effect, yet the effect still remembers the orb's object, apart
        // from its transform parent.
        EXPECT_EQ(cross->ParentOrb(), rig.orbObject);
        rig.Frames(1);
        EXPECT_EQ(VariantAnimator()->CurrentStateInfo().name, "Explode");
        // With the frame already run, this check falls two frames past the wait.
        rig.Frames(SpecialRig::FramesFor(EffectTemplates::k_crossIdleLength) + 1);
        EXPECT_EQ(cross->GetGameObject().Parent(), pool.GetContainer());
    }
}

TEST_F(CrossEffect, SpentEffectResetsAndGoesBackToItsPoolAfterTheStateLength) {
    cross->SetElement(*rig.orb, true);
    engine::Animator* animator = VariantAnimator();
    rig.orb->Explode({}, *rig.from, 1.f);
    // The wait is the state read right after the trigger: still the idle one.
    const int frames = SpecialRig::FramesFor(EffectTemplates::k_crossIdleLength);

    // One frame short of the wait nothing may have been reset. The two frames run afterwards put
    // the second set of checks one frame past it.
    rig.Frames(frames - 1);
    EXPECT_EQ(cross->GetGameObject().Parent(), rig.from);
    EXPECT_TRUE(cross->GetGameObject().ActiveSelf());
    EXPECT_FALSE(animator->IsTriggerSet(SpecialComponent::k_resetTrigger));

    rig.Frames(2);
    EXPECT_TRUE(animator->IsTriggerSet(SpecialComponent::k_resetTrigger));
    EXPECT_FALSE(Variant()->ActiveSelf());
    EXPECT_EQ(cross->GetGameObject().Parent(), pool.GetContainer());
    EXPECT_FALSE(cross->GetGameObject().ActiveSelf());
    // The anchor's first child is its orb again, and the pool hands the effect out anew.
    EXPECT_EQ(rig.from->Child(0), rig.orbObject);
    EXPECT_EQ(pool.GetObjectFromPool(), cross);
}

TEST_F(CrossEffect, ParticlesPlayMaskedAndHideTheVariantWhenTheyEnd) {
    cross->SetElement(*rig.orb, true);
    rig.orb->Explode({}, *rig.from, 1.f);
    auto* particles = Variant()->GetComponentInChildren<engine::ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    EXPECT_TRUE(particles->IsPlaying());
    EXPECT_EQ(particles->Settings().maskInteraction, engine::SpriteMaskInteraction::VisibleInsideMask);
    // A particle born at the end of the burst still lives for its lifetime, so the wait is the sum
    // of both.
    rig.Frames(SpecialRig::FramesFor(EffectTemplates::k_burstDuration + EffectTemplates::k_burstLifetime) + 2);
    EXPECT_FALSE(particles->IsPlaying());
    EXPECT_FALSE(Variant()->ActiveSelf());
}

// An orb of no creature's element (a colour the tables do not know) gets no
// effect from either template: its sprite stays on, firing it waits nothing,
// and the effect goes back to its pool.
TEST(SpecialEffectWithoutVariant, AttachesNothingAndExplodeReturnsZero) {
    for (const char* path : {EffectTemplates::k_crossPath, EffectTemplates::k_colorbombPath}) {
        SCOPED_TRACE(path);
        // Built anew for each template, so no orb state or pooled effect of the first round
        // reaches the second.
        SpecialRig rig;
        auto pool = rig.Pool<SpecialComponent>(path);
        rig.orb->SetType(ElementType::Count, nullptr, nullptr, OrbType::SpecialCross);
        SpecialComponent* effect = pool.GetObjectFromPool();
        // Comparing through std::string compares the text; two plain char pointers would compare
        // addresses.
        effect->SetElement(*rig.orb, path == std::string(EffectTemplates::k_crossPath));

        EXPECT_EQ(effect->GetGameObject().Parent(), pool.GetContainer());
        EXPECT_FALSE(effect->GetGameObject().ActiveSelf()) << "free for the pool again";
        EXPECT_EQ(rig.orbObject->ChildCount(), 0u);
        EXPECT_TRUE(rig.orbObject->GetComponent<engine::SpriteRenderer>()->Enabled());
        EXPECT_EQ(rig.orb->SpecialComponent(), nullptr);
        // The orb's type does not depend on an effect being attached, so it remains a special
        // cross in both rounds.
        EXPECT_TRUE(rig.orb->IsSpecialCross());
        EXPECT_EQ(rig.orb->Explode({}, *rig.from, 1.f), 0.f);
    }
}

}  // namespace
}  // namespace board
