/*
 * Checks the glow of a charging attack through its whole course: colour and sprite, fade-in, pulse
 * and switching off. GlowRig builds the images and particles by hand and connects them to a
 * ChargeAttack. A test sets the colour first, then calls ShowGlow and perhaps HideGlow, and moves
 * the fake clock to the moments where the tweens must have reached known values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/view/ChargeAttack.h"
#include "battleview/BattleViewRig.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/ui/Image.h"

namespace battleview_test {
namespace {

using battle::ChargeAttack;
using board::ElementType;

// A creature's collect point with its glows, flare and particles; the
// fixture's k_TimeBetweenOrbsAbsorbAndAttack is 0.2 s.
class GlowRig : public BattleViewRig {
public:
    GlowRig() {
        engine::GameObject& point = Rect("CNT_CollectPoint", {}, {120.f, 120.f});
        auto image = [&point](const char* name) -> engine::Image& {
            engine::GameObject& object = point.CreateChild(name);
            object.SetUiRectSize({160.f, 160.f});
            return object.AddComponent<engine::Image>();
        };
        engine::Image& glow = image("IMG_Glow");
        engine::Image& flare = image("IMG_Flare");
        engine::Image& front = image("IMG_FrontGlow");
        engine::ParticleSystem& particles = point.CreateChild("PS_Charge").AddComponent<engine::ParticleSystem>();
        charge = &point.AddComponent<ChargeAttack>();
        charge->m_glow = glow;
        charge->m_flare = flare;
        charge->m_frontGlow = front;
        charge->m_particles = particles;
        // The charge picks one of these by element, so the order counts: Water has to land on the
        // second, "GlowWater".
        for (const char* name : {"GlowFire", "GlowWater", "GlowPlant", "GlowLight", "GlowShadow"}) {
            charge->m_sprites.push_back(std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{}));
        }
        // The component was added before its parts were assigned. Switching it off and on runs the
        // enabling step with the images and particles in place, which leaves the state that the
        // second test checks.
        charge->SetEnabled(false);
        charge->SetEnabled(true);
        Frames(1);
    }

    engine::Image& Glow() { return *charge->m_glow; }
    engine::Image& Front() { return *charge->m_frontGlow; }
    engine::GameObject& Flare() { return charge->m_flare->GetGameObject(); }
    bool ParticlesShown() { return charge->m_particles->GetGameObject().ActiveSelf(); }

    ChargeAttack* charge = nullptr;
};

TEST(ChargeAttack, TakesTheElementColourBrightenedAndItsSpriteWithoutShowing) {
    GlowRig rig;
    rig.charge->SetGlowColor({0.5f, 0.2f, 0.1f, 1.f}, ElementType::Water);
    // Each colour channel gains 0.25, so 0.5, 0.2 and 0.1 become 0.75, 0.45 and 0.35. Alpha is 0
    // although the given colour has 1, since setting the colour must not light the glow.
    const engine::Color expected{0.75f, 0.45f, 0.35f, 0.f};
    EXPECT_EQ(rig.Glow().GetColor(), expected);
    EXPECT_EQ(rig.Front().GetColor(), expected);
    EXPECT_EQ(BattleViewRig::SpriteName(&rig.Front()), "GlowWater");

    // The Water sprite is still set from the call above, so an unknown element has to clear it and
    // not just leave it alone.
    rig.charge->SetGlowColor({0.5f, 0.2f, 0.1f, 1.f}, ElementType::Count);
    EXPECT_EQ(rig.Front().GetSprite(), nullptr) << "an unknown element has no sprite";
}

TEST(ChargeAttack, EnablingStartsOffFlareAtZeroGlowsClearAndParticlesHidden) {
    GlowRig rig;
    EXPECT_EQ(rig.Flare().LocalScale(), (engine::Vector3{0.f, 0.f, 0.f}));
    EXPECT_EQ(rig.Glow().Alpha(), 0.f);
    EXPECT_FALSE(rig.ParticlesShown());
    EXPECT_FALSE(rig.charge->m_active);
}

// The pulse's own tweens start with the fade-in and, made later, drive the back
// glow and the flare from the start: full opacity and 1.3 at half a cycle.
TEST(ChargeAttack, ShownItFadesInThenPulsesBetweenItsIntensityAndFull) {
    GlowRig rig;
    rig.charge->SetGlowColor({0.f, 0.f, 1.f, 1.f}, ElementType::Water);
    rig.charge->ShowGlow();
    EXPECT_TRUE(rig.ParticlesShown());
    EXPECT_TRUE(rig.charge->m_active);
    // The waits add up, so the checks fall at 0.2, 0.5, 0.7 and 1.0 s after ShowGlow. The front
    // glow is at 0.5 when the 0.2 s fade-in ends, and the back glow peaks at 0.5 s and is down to
    // 0.7 at 1.0 s.
    rig.RunFor(0.2);
    EXPECT_NEAR(rig.Front().Alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(rig.Flare().LocalScale().x, 1.3f, 1e-4f);
    rig.RunFor(0.3);
    EXPECT_NEAR(rig.Glow().Alpha(), 1.f, 1e-4f);
    rig.RunFor(0.2);
    EXPECT_NEAR(rig.Flare().LocalScale().x, 1.f, 1e-4f);
    rig.RunFor(0.3);
    EXPECT_NEAR(rig.Glow().Alpha(), 0.7f, 1e-4f) << "back to its intensity at the end of the cycle";
    rig.RunFor(2.0);
    EXPECT_TRUE(rig.charge->m_active);
    EXPECT_TRUE(rig.ParticlesShown());
}

TEST(ChargeAttack, HiddenInTheFirstHalfOfAPulseItFinishesTheCycleThenTurnsOff) {
    GlowRig rig;
    rig.charge->SetGlowColor({0.f, 0.f, 1.f, 1.f}, ElementType::Water);
    rig.charge->ShowGlow();
    // A cycle ends 1.0 s after ShowGlow, so 0.25 s lies in its first half; the next check, at 0.95
    // s, is just before the end.
    rig.RunFor(0.25);
    rig.charge->HideGlow();
    rig.RunFor(0.7);
    EXPECT_TRUE(rig.ParticlesShown()) << "the cycle runs on";
    EXPECT_GT(rig.Glow().Alpha(), 0.5f);
    EXPECT_GT(rig.Flare().LocalScale().x, 0.f);

    // Reaches the end of the cycle at 1.0 s, with two frames more for the switching off to happen.
    rig.RunFor(0.05 + 2 * BattleViewRig::k_frame);
    EXPECT_FALSE(rig.ParticlesShown());
    EXPECT_EQ(rig.Flare().LocalScale(), (engine::Vector3{0.f, 0.f, 0.f}));
    // The brightening is not cut off at 1: blue 1 plus 0.25 stays 1.25, and the glow is back at
    // its set colour with alpha 0.
    EXPECT_EQ(rig.Glow().GetColor(), (engine::Color{0.25f, 0.25f, 1.25f, 0.f}));
    EXPECT_EQ(rig.Front().Alpha(), 0.f);
    rig.RunFor(1.0);
    EXPECT_EQ(rig.Glow().Alpha(), 0.f) << "no tween lights it again";
    EXPECT_FALSE(rig.ParticlesShown());
}

}  // namespace
}  // namespace battleview_test
