/*
 * Drives a thrown projectile through the engine with fixed 0.02 s steps and checks when it lands,
 * what it spawns and when it is removed. The parameterised flight throws a fire projectile, counts
 * steps until the hit callback runs, then keeps stepping until the trail has run out and the
 * object is gone. A second test loads the projectile of each listed element and checks that its
 * launch and hit effects are set.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/view/BattleTemplates.h"
#include "battle/view/ProjectileManager.h"
#include "battleview/BattleViewRig.h"
#include "engine/effects/ParticleSystem.h"

namespace battleview_test {
namespace {

using battle::ProjectileManager;
using board::ElementType;

constexpr float k_step = 0.02f;

struct FlightCase {
    std::string name;
    float distance;
    int impactStep;
};

class ProjectileFlight : public testing::TestWithParam<FlightCase> {};

// Frames of exactly one fixed step each. k_attackDuration is fixed to 0.5 s by
// the load, so each step covers 0.04 of the flight.
TEST_P(ProjectileFlight, LandsWithinReachOfItsEndRunsItsHitOnceAndGoesWithItsTrail) {
    const FlightCase& row = GetParam();
    BattleViewRig rig;
    engine::GameObject& object = rig.Instantiate(battle::BattleTemplates::ProjectilePath(ElementType::Fire));
    // A Ref turns false once its object is destroyed, which is how the later checks see the
    // removal; the plain reference above can't tell.
    engine::Ref<engine::GameObject> projectileObject(object);
    ProjectileManager& projectile = *object.GetComponent<ProjectileManager>();
    engine::Ref<engine::ParticleSystem> trail = projectile.m_particleSystem;
    engine::Ref<engine::ParticleSystem> head = projectile.m_particlesExplote;
    int hits = 0;
    int step = 0;
    // Stays -1 if the callback never runs, so the comparison with impactStep fails clearly.
    int hitStep = -1;
    projectile.Throw({row.distance, 0.f, 0.f}, 0.f, [&] {
        ++hits;
        hitStep = step;
    });
    // This frame uses up the zero delay and isn't counted, so step 1 is the first frame after the
    // launch.
    rig.Frames(1, k_step);
    ASSERT_TRUE(projectile.m_thrown) << "a delay of 0 waits one frame";
    EXPECT_NE(rig.Engine().Find("FlashFire(Clone)"), nullptr) << "the launch effect";

    // The bound of 40 steps is 1.6 times the flight, so a hit that never comes ends in a failed
    // check and not in an endless loop.
    while (hits == 0 && step < 40) {
        // Counted before the frame runs, because the callback copies step during that frame.
        ++step;
        rig.Frames(1, k_step);
    }
    EXPECT_EQ(hitStep, row.impactStep);
    EXPECT_TRUE(projectile.m_explote);
    const engine::GameObject* impact = rig.Engine().Find("HitFire(Clone)");
    ASSERT_NE(impact, nullptr);
    EXPECT_EQ(impact->Position(), (engine::Vector3{row.distance, 0.f, -1.5f})) << "at the end, less the offset";
    EXPECT_FALSE(head) << "the part that goes at the impact";

    rig.Frames(5, k_step);
    EXPECT_EQ(hits, 1);
    ASSERT_TRUE(projectileObject) << "its trail still has live particles";
    EXPECT_GT(trail->ParticleCount(), 0);
    // The object is tested before each round, since the trail may be read only while the
    // projectile lives. The bound of 100 frames is 2 s.
    for (int frame = 0; projectileObject && frame < 100; ++frame) {
        EXPECT_GT(trail->ParticleCount(), 0) << "a spent trail removes the projectile at the end of its frame";
        rig.Frames(1, k_step);
    }
    EXPECT_FALSE(projectileObject);
    EXPECT_EQ(hits, 1);
}

// After 21 steps 0.84 of the 1.1 throw is done and 0.176 is left, against 0.22 after 20, so the
// first row holds the landing reach between those two. The second row starts at 0.1, already
// closer than that.
INSTANTIATE_TEST_SUITE_P(ProjectileManager, ProjectileFlight,
                         testing::Values(FlightCase{"LongThrowLandsOnTheTwentyFirstStep", 1.1f, 21},
                                         FlightCase{"ShortThrowLandsOnTheFirstStep", 0.1f, 1}),
                         [](const testing::TestParamInfo<FlightCase>& info) { return info.param.name; });

TEST(ProjectileManager, EveryElementHasItsProjectileAndAnUnknownOneNone) {
    BattleViewRig rig;
    for (ElementType element :
         {ElementType::Fire, ElementType::Water, ElementType::Plant, ElementType::Light, ElementType::Shadow}) {
        const std::string path = battle::BattleTemplates::ProjectilePath(element);
        engine::GameObject& object = rig.Instantiate(path);
        const ProjectileManager* projectile = object.GetComponent<ProjectileManager>();
        ASSERT_NE(projectile, nullptr) << path;
        EXPECT_TRUE(projectile->hit) << path;
        EXPECT_TRUE(projectile->flash) << path;
    }
    EXPECT_EQ(battle::BattleTemplates::ProjectilePath(ElementType::Count), "");
}

}  // namespace
}  // namespace battleview_test
