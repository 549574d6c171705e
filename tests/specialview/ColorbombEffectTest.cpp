/*
 * Fires the color bomb effect on a test rig and checks its trails, the variant object on the orb,
 * the animation and the lifetime of the effect. The main fixture takes an effect from a pool,
 * attaches it to an orb and prepares four cells to hit; tests then call Explode() and advance
 * frame by frame. The outcome depends on two durations: the trails take 0.4 s, and the orb is
 * switched off after a wait of 0.2 s, or 0.6 s in the derived fixture. With the shorter wait the
 * effect is destroyed when the trails end; with the longer one it stays.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/view/ColorbombComponent.h"
#include "board/view/EffectTemplates.h"
#include "engine/effects/Animator.h"
#include "engine/effects/LineRenderer.h"
#include "engine/effects/SpriteRenderer.h"
#include "specialview/SpecialRig.h"

namespace board {
namespace {

using testing::ExpectNear;
using testing::SpecialRig;

// T: 24 frames, so the trails are out at frame 6 and start back after frame 18.
constexpr float k_trails = 0.4f;

class ColorbombEffect : public ::testing::Test {
protected:
    explicit ColorbombEffect(float waitToDestroy = 0.2f) { Arm(waitToDestroy); }

    // Called once, from the constructor: it appends to cells and hits, so a second call would
    // double the cells. The orb gets its type before SetElement reads the orb, and the variant
    // looked up at the end is the one named after that type.
    void Arm(float waitToDestroy) {
        rig.LoadGameplay({{"k_ColorbombTrailsDuration", k_trails},
                          {"k_ColorbombWaitToDestroy", waitToDestroy},
                          {"k_ColorbombExplosionDuration", 0.7f}});
        rig.orb->SetType(ElementType::Plant, nullptr, nullptr, OrbType::SpecialColorBomb);
        bomb = pool.GetObjectFromPool();
        bomb->SetElement(*rig.orb, false);
        // The board puts the effect at the orb before firing it.
        bomb->GetGameObject().SetPosition(rig.orbObject->Position());
        for (int i = 0; i < 4; ++i) {
            // Gives (2,0), (4,2), (6,0) and (8,2), each twice its grid key: (1,0), (2,1), (3,0),
            // (4,1).
            const engine::Vector3 at{2.f * static_cast<float>(i + 1), 2.f * static_cast<float>(i % 2), 0.f};
            cells.push_back(at);
            hits[Vector2Integer(i + 1, i % 2)] =
                engine::Ref<engine::GameObject>(rig.Anchor("cell" + std::to_string(i), at));
        }
        variant = rig.orbObject->FindChild("Colorbomb_Plant");
    }

    float Explode() { return rig.orb->Explode(hits, *rig.from, 1.f); }

    // Each trail's moving end, matched to the cell it was sent to.
    bool EveryTrailAtItsCell() const {
        // Each match is taken out of the copy, so two trails at one cell cannot both count. The
        // order of the trails does not matter, and an empty remainder means every cell was reached
        // by exactly one.
        std::vector<engine::Vector3> left = cells;
        for (const auto& trail : bomb->Trails()) {
            const engine::Vector3 end = trail->DestinationPoint()->Position();
            bool found = false;
            for (auto it = left.begin(); it != left.end(); ++it) {
                if (std::abs(it->x - end.x) < 1e-4f && std::abs(it->y - end.y) < 1e-4f) {
                    left.erase(it);
                    found = true;
                    break;
                }
            }
            if (!found) return false;
        }
        return left.empty();
    }

    void ExpectLinesOnTheirEnds() const {
        for (const auto& trail : bomb->Trails()) {
            const auto* line = trail->GetGameObject().GetComponent<engine::LineRenderer>();
            ExpectNear(line->GetPosition(0), trail->InitialPoint()->LocalPosition(), "point 0");
            ExpectNear(line->GetPosition(1), trail->DestinationPoint()->LocalPosition(), "point 1");
        }
    }

    SpecialRig rig;
    // Built from rig, so it must stay declared after it; members are initialized in declaration
    // order and destroyed in reverse.
    shell::PoolObjectList<ColorbombComponent> pool{rig.Pool<ColorbombComponent>(EffectTemplates::k_colorbombPath)};
    ColorbombComponent* bomb = nullptr;
    engine::GameObject* variant = nullptr;
    OrbHitMap hits;
    std::vector<engine::Vector3> cells;
};

TEST_F(ColorbombEffect, OnlyItsVariantHangsOnTheOrb) {
    ASSERT_NE(variant, nullptr);
    EXPECT_TRUE(variant->ActiveSelf());
    // Only the variant moves to the orb; the effect object itself stays under the pool's
    // container.
    EXPECT_EQ(bomb->GetGameObject().Parent(), pool.GetContainer());
    EXPECT_EQ(rig.orb->SpecialComponent(), bomb);
    EXPECT_FALSE(rig.orbObject->GetComponent<engine::SpriteRenderer>()->Enabled());
}

// Each case uses a new rig, so the speed loaded for one cannot carry over. The nullopt case
// expects the fallback of 1.
TEST(ColorbombAnimator, PlaysExplodeAtTheTablesSpeedOrOneWithoutIt) {
    struct Case {
        std::optional<float> speed;
        float expected;
    };
    for (const Case& c : {Case{1.6f, 1.6f}, Case{std::nullopt, 1.f}}) {
        SCOPED_TRACE(c.expected);
        SpecialRig other;
        other.LoadGameplay({{"k_ColorbombAnimationSpeed", c.speed}});
        auto otherPool = other.Pool<ColorbombComponent>(EffectTemplates::k_colorbombPath);
        other.orb->SetType(ElementType::Fire, nullptr, nullptr, OrbType::SpecialColorBomb);
        ColorbombComponent* effect = otherPool.GetObjectFromPool();
        effect->SetElement(*other.orb, false);
        // An empty hit map is enough here, since the animation does not depend on trails.
        other.orb->Explode({}, *other.from, 1.f);
        engine::Animator* animator = effect->CurrentAnimator();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator, other.orbObject->FindChild("Colorbomb_Fire")->GetComponent<engine::Animator>());
        EXPECT_FLOAT_EQ(animator->Speed(), c.expected);
        other.Frames(1);
        EXPECT_EQ(animator->CurrentStateInfo().name, "Explode");
    }
}

TEST_F(ColorbombEffect, WaitShorterThanTheTrailsSwitchesTheOrbOffThenDestroysTheEffect) {
    Explode();
    // The Ref turns false once its object is destroyed, so it can still be tested when the raw
    // pointer must no longer be used.
    engine::Ref<ColorbombComponent> effect(*bomb);
    // With 24 frames for 0.4 s, the wait is 12 frames: the orb is still on after 11 and goes off
    // on the 12th.
    rig.Frames(SpecialRig::FramesFor(0.2f) - 1);
    EXPECT_TRUE(rig.orbObject->ActiveSelf());

    rig.Frames(1);
    EXPECT_FALSE(rig.orbObject->ActiveSelf());
    EXPECT_FALSE(variant->ActiveSelf());
    // The orb's own sprite, hidden while the variant was shown, is back on, so the orb can be
    // reused.
    EXPECT_TRUE(rig.orbObject->GetComponent<engine::SpriteRenderer>()->Enabled());
    EXPECT_TRUE(effect);

    engine::Ref<engine::GameObject> variantOnTheOrb(variant);
    // Runs the remaining 24 - 12 = 12 frames, up to the end of the trails, when the effect goes
    // and takes the variant with it.
    rig.Frames(SpecialRig::FramesFor(k_trails) - SpecialRig::FramesFor(0.2f));
    EXPECT_FALSE(effect);
    EXPECT_FALSE(variantOnTheOrb);
    // The pool must hand out a live object, not the effect that was just destroyed.
    ColorbombComponent* next = pool.GetObjectFromPool();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(next->GetGameObject().IsDestroyPending());
}

class ColorbombWaitingLonger : public ColorbombEffect {
protected:
    ColorbombWaitingLonger() : ColorbombEffect(0.6f) {}
};

// Waiting longer than the trails keeps the effect, and its trails, to look at.
TEST_F(ColorbombWaitingLonger, HittingFourCellsShootsFourTrailsOutAndBack) {
    EXPECT_FLOAT_EQ(Explode(), 0.7f);
    ASSERT_EQ(bomb->Trails().size(), 4u);
    for (const auto& trail : bomb->Trails()) {
        EXPECT_EQ(trail->GetGameObject().Parent(), &bomb->GetGameObject());
        EXPECT_EQ(trail->InitialPoint(), rig.orbObject);
    }

    const int quarter = SpecialRig::FramesFor(0.25f * k_trails);
    const int threeQuarters = SpecialRig::FramesFor(0.75f * k_trails);
    // Stops at frame 23, because the trails are switched off on frame 24, which the single step
    // after the loop runs.
    for (int frame = 1; frame < SpecialRig::FramesFor(k_trails); ++frame) {
        rig.Frames(1);
        SCOPED_TRACE(frame);
        ExpectLinesOnTheirEnds();
        if (frame == quarter || frame == threeQuarters) {
            EXPECT_TRUE(EveryTrailAtItsCell());
        }
        for (const auto& trail : bomb->Trails()) EXPECT_TRUE(trail->GetGameObject().ActiveSelf());
    }
    rig.Frames(1);
    for (const auto& trail : bomb->Trails()) {
        EXPECT_FALSE(trail->GetGameObject().ActiveSelf());
        ExpectNear(trail->DestinationPoint()->Position(), rig.orbObject->Position(), "back at the bomb");
    }
}

TEST_F(ColorbombWaitingLonger, KeepsTheEffectAndSwitchesTheOrbOffAtItsWait) {
    Explode();
    engine::Ref<ColorbombComponent> effect(*bomb);
    // Frame 25 of a 36 frame wait: the trails are already off, but the orb is not yet.
    rig.Frames(SpecialRig::FramesFor(k_trails) + 1);
    EXPECT_TRUE(effect);
    EXPECT_TRUE(rig.orbObject->ActiveSelf());
    for (const auto& trail : bomb->Trails()) EXPECT_FALSE(trail->GetGameObject().ActiveSelf());

    // Adds 36 - 24 = 12 frames to the 25 already run, ending at 37, one past the wait.
    rig.Frames(SpecialRig::FramesFor(0.6f) - SpecialRig::FramesFor(k_trails));
    EXPECT_FALSE(rig.orbObject->ActiveSelf());
    rig.Frames(5);
    EXPECT_TRUE(effect);
}

TEST_F(ColorbombWaitingLonger, LeavesAnOrbTheBoardHasBroughtBackAlone) {
    Explode();
    // Frame 24 of 36, so the switch-off is still pending when the orb comes back.
    rig.Frames(SpecialRig::FramesFor(k_trails));
    // The board takes the orb back as a refill: on again, retyped, falling in.
    auto* sprite = rig.orbObject->GetComponent<engine::SpriteRenderer>();
    sprite->SetEnabled(true);
    rig.orb->SetType(ElementType::Water, nullptr, nullptr, OrbType::BoardOrb);

    // Goes well past frame 36, where the orb would have been switched off had it not been taken
    // back.
    rig.Frames(SpecialRig::FramesFor(0.6f));
    EXPECT_TRUE(rig.orbObject->ActiveSelf());
    EXPECT_TRUE(sprite->Enabled());
    // The old variant still has to go off; only the orb and its sprite are left alone.
    EXPECT_FALSE(variant->ActiveSelf());
}

}  // namespace
}  // namespace board
