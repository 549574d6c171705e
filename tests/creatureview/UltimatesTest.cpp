/*
 * Checks how an ultimate is presented, from the choice of Ultimate subclass by type to the life of
 * the effect object in the scene. UltimateEffects sets up a harness with the templates and the
 * tagged parent object, and the two parameterized suites build on it. EffectForCreature covers
 * which template is instantiated for a model, and EffectWatch covers when a started effect hides
 * itself again. Effects start inactive, are shown by ExplodeUltimate, and are hidden rather than
 * destroyed, so that one instance can be used repeatedly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestNames.h"
#include "battle/rules/GameAlienModel.h"
#include "battle/view/CreatureTemplates.h"
#include "battle/view/Ultimate.h"
#include "battle/view/UltimateManager.h"
#include "engine/effects/AnimatorController.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"

namespace battle {
namespace {

// True when the pointer holds an Expected or a type derived from it. A null ultimate gives false
// instead of crashing, because dynamic_cast of a null pointer yields null.
template <class Expected>
bool Is(const std::unique_ptr<Ultimate>& ultimate) {
    return dynamic_cast<const Expected*>(ultimate.get()) != nullptr;
}

TEST(Ultimate, ThePresentationFollowsTheUltimateType) {
    EXPECT_TRUE(Is<AttackUltimate>(Ultimate::ForType(UltimateType::AreaAttack)));
    EXPECT_TRUE(Is<AttackUltimate>(Ultimate::ForType(UltimateType::SingleAttack)));
    EXPECT_TRUE(Is<HealUltimate>(Ultimate::ForType(UltimateType::AreaHeal)));
    EXPECT_TRUE(Is<FocusHealUltimate>(Ultimate::ForType(UltimateType::SingleHeal)));
    // A value outside the four types above must give no presentation at all, not a default one.
    EXPECT_EQ(Ultimate::ForType(static_cast<UltimateType>(7)), nullptr);
}

// The battle's effect parent with the creature templates, plus one effect of
// a creature's own registered under "Ultimates/FX_Own".
class UltimateEffects : public ::testing::Test {
protected:
    // Templates must be registered before the parent is instantiated from one of them, and the
    // parent must exist before it can be found by its tag. A constructor cannot use ASSERT, so the
    // tests check m_parent themselves.
    UltimateEffects() {
        CreatureTemplates::Register(m_harness->Resources());
        m_harness->Resources().RegisterTemplate("Ultimates/FX_Own", [](engine::GameObject& root) {
            root.AddComponent<UltimateManager>().m_timeToApplyDamage = 1.25f;
        });
        m_harness->Instantiate(
            *m_harness->Resources().Load<engine::ObjectTemplate>(CreatureTemplates::k_ultimatesParentPath));
        m_parent = m_harness->FindWithTag(UltimateManager::k_parentTag);
    }

    // Fills in what the choice of effect depends on. The default power is above zero because a
    // model with power 0 gets no effect, which would hide what the other rows test.
    static GameAlienModel Model(UltimateType type, board::ElementType element, std::string ultiFx, int power = 150) {
        GameAlienModel model;
        model.Name = "Craby";
        model.UltimateType = type;
        model.AlienType = element;
        model.UltiFx = std::move(ultiFx);
        model.UltimatePower = power;
        return model;
    }

    // Owns the scene; m_parent merely points to an object in it.
    engine::TestHarness m_harness;
    engine::GameObject* m_parent = nullptr;
};

// One model and the template it must lead to.
struct EffectRow {
    std::string name;
    UltimateType type;
    board::ElementType element;
    std::string ultiFx;
    int power;
    std::string effect;  // the template's name; empty for no instance
};

// WithParamInterface is used because UltimateEffects is already a Test; TestWithParam would bring
// in a second Test base.
class EffectForCreature : public UltimateEffects, public ::testing::WithParamInterface<EffectRow> {};

TEST_P(EffectForCreature, IsItsOwnElseTheGenericOneHiddenUnderTheParent) {
    const EffectRow& row = GetParam();
    ASSERT_NE(m_parent, nullptr);
    EXPECT_EQ(m_parent->Name(), "UltimatesFXparent");

    // The creature's own effect is tried first, under "Ultimates/" plus its UltiFx. "FX_Missing"
    // is not registered, so rows with that name show the fallback to a generic effect.
    UltimateManager* manager =
        UltimateManager::InstantiateForAlien(Model(row.type, row.element, row.ultiFx, row.power), m_parent);

    // No instance also means no leftover child under the parent.
    if (row.effect.empty()) {
        EXPECT_EQ(manager, nullptr);
        EXPECT_EQ(m_parent->ChildCount(), 0u);
        return;
    }
    ASSERT_NE(manager, nullptr);
    // The "(Clone)" suffix is added to the template's name on instantiation, so the object's name
    // reveals which template was chosen.
    EXPECT_EQ(manager->GetGameObject().Name(), row.effect + "(Clone)");
    EXPECT_EQ(manager->GetGameObject().Parent(), m_parent);
    EXPECT_FALSE(manager->GetGameObject().ActiveSelf());
}

// In the generic names, area types give "Area" and single types give "Focus". Attacks add the
// element's word, so Shadow with AreaAttack becomes GenericDarkAreaUltimate1, while heals use
// "Heal" whatever the element. The power-0 row names FX_Own, which exists, to show that power is
// decisive even then. ElementType::Count has no word and type 9 no generic effect, so neither can
// build a fallback.
INSTANTIATE_TEST_SUITE_P(
    UltimateManager, EffectForCreature,
    ::testing::Values(
        EffectRow{"own effect", UltimateType::SingleAttack, board::ElementType::Fire, "FX_Own", 150, "FX_Own"},
        EffectRow{"shadow area attack", UltimateType::AreaAttack, board::ElementType::Shadow, "FX_Missing", 150,
                  "GenericDarkAreaUltimate1"},
        EffectRow{"water single attack", UltimateType::SingleAttack, board::ElementType::Water, "", 150,
                  "GenericWaterFocusUltimate1"},
        EffectRow{"area heal", UltimateType::AreaHeal, board::ElementType::Plant, "FX_Missing", 150,
                  "GenericHealAreaUltimate1"},
        EffectRow{"single heal", UltimateType::SingleHeal, board::ElementType::Light, "FX_Missing", 150,
                  "GenericHealFocusUltimate1"},
        EffectRow{"no ultimate power", UltimateType::AreaAttack, board::ElementType::Fire, "FX_Own", 0, ""},
        EffectRow{"element without a word", UltimateType::AreaAttack, board::ElementType::Count, "FX_Missing", 150, ""},
        EffectRow{"unknown ultimate type", static_cast<UltimateType>(9), board::ElementType::Fire, "FX_Missing", 150,
                  ""}),
    testnames::RowName{});

// Uses a second harness without registered templates, so both the own effect and the generic
// fallback are missing.
TEST_F(UltimateEffects, WithoutEitherTemplateThereIsNoInstance) {
    engine::TestHarness bare;
    engine::GameObject& parent = bare->CreateObject("UltimatesFXparent");
    logging::ScopedLogCapture log;

    EXPECT_EQ(UltimateManager::InstantiateForAlien(
                  Model(UltimateType::AreaAttack, board::ElementType::Shadow, "FX_Own"), &parent),
              nullptr);
    EXPECT_EQ(parent.ChildCount(), 0u);
    // Two failed lookups still give a single log line, and it names the creature's own effect
    // path.
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find("Ultimates/FX_Own"), std::string::npos);
}

// One effect instance with a particle burst of 1 s, an animator whose clip
// lasts 0.5 s and a custom time of 0.75 s; which of them hides it is the row's.
struct WatchRow {
    // Also becomes the test's name through RowName.
    std::string name;
    bool particles;
    bool animation;
    bool customTime;
    double hiddenAfter;  // seconds; 0 for never
};

class EffectWatch : public UltimateEffects, public ::testing::WithParamInterface<WatchRow> {
protected:
    // Builds the effect by hand so that the three end times differ: 0.5 s for the clip, 0.75 s for
    // the custom time and 1 s for the particles. All three sources are present in every row; the
    // flags alone decide which are watched.
    UltimateManager& MakeEffect(const WatchRow& row) {
        engine::GameObject& object = m_parent->CreateChild("FX");
        engine::ParticleSettings settings;
        settings.duration = 1.f;
        settings.loop = false;
        settings.startLifetime = 0.25f;
        // With playOnAwake off, particles that play later must have been started by
        // ExplodeUltimate.
        settings.playOnAwake = false;
        auto& particles = object.CreateChild("PS").AddComponent<engine::ParticleSystem>(settings);
        engine::GameObject& animated = object.CreateChild("ANIM");
        auto controller = std::make_shared<engine::AnimatorController>(
            "FX", std::vector<engine::AnimatorState>{{"Play", 0.5f, false, {}}},
            std::vector<engine::AnimatorTransition>{});
        auto& animator = animated.AddComponent<engine::Animator>(controller);
        // Starts hidden, so the test can see that ExplodeUltimate switches the animated object on.
        animated.SetActive(false);
        auto& manager = object.AddComponent<UltimateManager>();
        manager.m_timeToApplyDamage = 0.4f;
        manager.m_customTime = 0.75f;
        manager.m_particleSystem = particles;
        manager.m_animator = animator;
        manager.m_destroyEndParticles = row.particles;
        manager.m_destroyEndAnimation = row.animation;
        manager.m_destroyEndCustomTime = row.customTime;
        // Matches the state in which InstantiateForAlien hands out an effect.
        object.SetActive(false);
        return manager;
    }
};

TEST_P(EffectWatch, HidesTheEffectWhenItsWatchEnds) {
    const WatchRow& row = GetParam();
    UltimateManager& manager = MakeEffect(row);
    engine::GameObject& object = manager.GetGameObject();

    // Two uses of one instance show that it can be restarted after hiding. The target's x goes
    // from 1 to 2, so a position kept from the first use would fail.
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const engine::Vector3 target{1.f + static_cast<float>(use), -2.f, 0.f};
        // The return value is the delay before damage, m_timeToApplyDamage, which is independent
        // of when the effect hides.
        EXPECT_FLOAT_EQ(manager.ExplodeUltimate(target), 0.4f);
        EXPECT_TRUE(object.ActiveSelf());
        EXPECT_EQ(object.Position(), target);
        EXPECT_TRUE(manager.GetAliens().empty());
        EXPECT_TRUE(manager.m_particleSystem->IsPlaying());
        EXPECT_TRUE(manager.m_animator->GetGameObject().ActiveSelf());

        // Without a flag nothing ends the effect: it outlives all three times, and there is no
        // hiding to test a second use after.
        if (row.hiddenAfter == 0.0) {
            m_harness.RunFor(3.0);
            EXPECT_TRUE(object.ActiveSelf());
            return;
        }
        // Brackets the expected moment by 0.05 s: for 0.5 s the effect must be visible at 0.45 s
        // and hidden at 0.55 s.
        m_harness.RunFor(row.hiddenAfter - 0.05);
        EXPECT_TRUE(object.ActiveSelf());
        m_harness.RunFor(0.1);
        EXPECT_FALSE(object.ActiveSelf());
        // Hiding ended every watch: the next use starts afresh.
        m_harness.RunFor(1.0);
    }
}

// The particle row expects 1 s, the burst's duration, and not 1.25 s: particles still alive for
// their 0.25 s lifetime are not waited for. With all flags set the earliest end, the clip's 0.5 s,
// wins.
INSTANTIATE_TEST_SUITE_P(UltimateManager, EffectWatch,
                         ::testing::Values(WatchRow{"particles stop emitting", true, false, false, 1.0},
                                           WatchRow{"animation clip ends", false, true, false, 0.5},
                                           WatchRow{"custom time passes", false, false, true, 0.75},
                                           WatchRow{"first of all three", true, true, true, 0.5},
                                           WatchRow{"no flag stays", false, false, false, 0.0}),
                         testnames::RowName{});

}  // namespace
}  // namespace battle
