/*
 * Checks the order and the timing of what the ultimate effects do: the shuffle of their parts, the
 * light effect's hits and rays, and the bursts of the water and venine effects. EffectObject
 * builds a hidden effect with its manager, and ExplodeUltimate on that manager starts a use. The
 * helpers then step the rig frame by frame and note when a hurt animation or a particle system
 * starts, allowing a few frames of delay. The random source is replaced before the use wherever
 * the shuffled order matters, so the expected times are fixed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestNames.h"
#include "alienview/AlienRig.h"
#include "battle/view/AlienSkeletonGraphic.h"
#include "battle/view/LightUltimate.h"
#include "battle/view/UltimateManager.h"
#include "battle/view/UltimateShuffle.h"
#include "battle/view/VenineUltimate.h"
#include "battle/view/WaterUltimate.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SkeletonGraphic.h"
#include "engine/tween/IRandomSource.h"
#include "engine/tween/TweenManager.h"

namespace battle {
namespace {

using alienview_test::AlienRig;

// Answers the low or the high end of every range.
class EdgeRandom : public engine::IRandomSource {
public:
    // With the ends of a range as the only answers, a shuffle has one known result for each choice
    // of `high`.
    explicit EdgeRandom(bool high) : m_high(high) {}
    float Range(float min, float max) override { return m_high ? max : min; }

private:
    bool m_high;
};

struct ShuffleRow {
    std::string name;
    bool high;
    std::vector<int> parts;
    std::vector<int> expected;
};

class UltimateShuffle : public ::testing::TestWithParam<ShuffleRow> {};

// The draw of exactly n (the range's top) must fold onto the last slot, not
// read one past the end.
TEST_P(UltimateShuffle, SwapsEachTailWithTheDrawnSlot) {
    const ShuffleRow& row = GetParam();
    EdgeRandom random(row.high);
    std::vector<int> parts = row.parts;
    ShuffleUltimateParts(parts, random);
    EXPECT_EQ(parts, row.expected);
}

// Low draws on {1, 2, 3} swap slot 2 with slot 0, giving {3, 2, 1}, then slot 1 with slot 0,
// giving {2, 3, 1}. Top draws swap each tail with itself, and lists of one or no entry come back
// as they were.
INSTANTIATE_TEST_SUITE_P(Draws, UltimateShuffle,
                         ::testing::Values(ShuffleRow{"LowDrawsRotate", false, {1, 2, 3}, {2, 3, 1}},
                                           ShuffleRow{"TopDrawsKeepTheOrder", true, {1, 2, 3}, {1, 2, 3}},
                                           ShuffleRow{"OneEntry", false, {7}, {7}},
                                           ShuffleRow{"Empty", false, {}, {}}),
                         testnames::RowName{});

// An effect object, hidden as the creature load leaves it, whose manager
// shows the damage `damageAt` seconds in and hides the effect after 2 s.
struct EffectObject {
    // The struct keeps plain pointers to objects in the rig's engine, so the rig must outlive it.
    EffectObject(AlienRig& rig, float damageAt) {
        object = &rig.Engine().CreateObject("FX_Light");
        manager = &object->AddComponent<UltimateManager>();
        manager->m_timeToApplyDamage = damageAt;
        manager->m_destroyEndCustomTime = true;
        manager->m_customTime = 2.f;
        object->SetActive(false);
    }
    engine::GameObject* object = nullptr;
    UltimateManager* manager = nullptr;
};

// Seconds (from the call) at which the creature's skeleton starts a "HURT",
// over `seconds` of frames.
std::vector<double> HurtStarts(AlienRig& rig, GameAlienController& alien, double seconds) {
    engine::AnimationState* state = alien.View()->SkeletonAnimation()->GetSkeletonGraphic()->GetAnimationState();
    std::vector<double> starts;
    bool wasHurt = false;
    double lastTrackTime = 0.0;
    // Adding 0.5 rounds to the nearest frame; a product that lands just under a whole number would
    // otherwise lose its last frame.
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int frame = 1; frame <= frames; ++frame) {
        rig.Frames(1);
        const auto current = state->GetCurrent(0);
        const bool hurt = current && current->AnimationName() == "HURT";
        // A hit during a running "HURT" restarts it without a change of name, so a track time that
        // falls back counts as a new start: 0.3 followed by 0.0 is a second hit.
        if (hurt && (!wasHurt || current->TrackTime() < lastTrackTime)) starts.push_back(frame / 60.0);
        wasHurt = hurt;
        lastTrackTime = hurt ? current->TrackTime() : 0.0;
    }
    return starts;
}

void ExpectAt(const std::vector<double>& seen, const std::vector<double>& expected) {
    // Stops here on a different number of hits, since the loop indexes both lists by the same i.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], expected[i] - 1e-6) << "hit " << i;
        // A start is only seen after a whole frame, so it may come up to three frames late, but
        // not early.
        EXPECT_LE(seen[i], expected[i] + 3.0 / 60.0 + 1e-6) << "hit " << i;
    }
}

TEST(LightUltimate, HitsComeAtTheDamageMomentAndTwiceAfterAlsoAtTheSecondUse) {
    AlienRig rig;
    rig.Engine().MakeCurrent();
    // Must be set before the first use, as the rays are shuffled with draws from this source.
    engine::TweenManager::Of(rig.Engine()).SetRandomSource(std::make_unique<EdgeRandom>(false));
    GameAlienController& alien = rig.Spawn(AlienRig::Model(GroupType::Enemy));
    // HurtStarts goes through this pointer without a check of its own.
    ASSERT_NE(alien.View()->SkeletonAnimation(), nullptr);

    EffectObject effect(rig, 0.6f);
    auto& light = effect.object->AddComponent<LightUltimate>();
    light.m_manager = *effect.manager;
    std::vector<engine::GameObject*> rays;
    for (const char* name : {"Ray_A", "Ray_B", "Ray_C"}) {
        engine::GameObject& ray = effect.object->CreateChild(name);
        ray.SetActive(false);
        rays.push_back(&ray);
        light.m_rays.emplace_back(ray);
    }
    rig.Frames(1);

    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        effect.manager->ExplodeUltimate({0.f, 0.f, 0.f}, {engine::Ref<GameAlienController>(alien)});
        // The rays come back at every use: the earlier one hid them, and a
        // ray shown by this use is the first in the new order.
        rig.Frames(1);
        int shown = 0;
        for (engine::GameObject* ray : rays) shown += ray->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        const std::vector<double> starts = HurtStarts(rig, alien, 1.6);
        std::vector<double> fromCall;
        // HurtStarts counts from its own call, one frame after ExplodeUltimate, so that frame is
        // added back.
        for (double at : starts) fromCall.push_back(at + 1.0 / 60.0);
        // The first hit comes at the manager's 0.6 s, the others 0.375 s apart: 0.975 and 1.35.
        ExpectAt(fromCall, {0.6, 0.975, 1.35});
        // About 2.6 s have now passed since the use, beyond the manager's 2 s, so the effect must
        // be hidden before the next round.
        rig.RunFor(1.0);
        EXPECT_FALSE(effect.object->ActiveSelf());
    }
}

TEST(LightUltimate, RaysAreHiddenAfterTheirTimeAndShownAgainNextUse) {
    AlienRig rig;
    EffectObject effect(rig, 0.f);
    auto& light = effect.object->AddComponent<LightUltimate>();
    light.m_manager = *effect.manager;
    engine::GameObject& ray = effect.object->CreateChild("Ray");
    light.m_rays.emplace_back(ray);
    rig.Frames(1);

    effect.manager->ExplodeUltimate({0.f, 0.f, 0.f});
    rig.Frames(1);
    EXPECT_TRUE(ray.ActiveSelf());
    // With the frame above, this ends one frame past the ray's time.
    rig.RunFor(LightUltimate::k_rayShowSeconds);
    EXPECT_FALSE(ray.ActiveSelf());
    // Hiding a ray must not drop it from the list, or the next use would have nothing to show.
    ASSERT_EQ(light.m_rays.size(), 1u);
    rig.RunFor(1.0);

    effect.manager->ExplodeUltimate({0.f, 0.f, 0.f});
    rig.Frames(1);
    EXPECT_TRUE(ray.ActiveSelf());
}

engine::ParticleSystem& StillSystem(engine::GameObject& parent, const char* name) {
    auto& system = parent.CreateChild(name).AddComponent<engine::ParticleSystem>();
    // A system that started by itself when the effect is shown would look like one the effect had
    // played.
    system.Settings().playOnAwake = false;
    system.Settings().loop = false;
    return system;
}

// Seconds, from the use, at which each system started playing (-1: never),
// over `seconds` of frames.
std::vector<double> PlayStarts(AlienRig& rig, const std::vector<engine::ParticleSystem*>& systems, double seconds) {
    std::vector<double> starts(systems.size(), -1.0);
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int frame = 1; frame <= frames; ++frame) {
        rig.Frames(1);
        for (std::size_t i = 0; i < systems.size(); ++i) {
            // Only the first sighting is stored; once the value is no longer negative, later
            // frames leave it alone.
            if (starts[i] < 0.0 && systems[i]->IsPlaying()) starts[i] = frame / 60.0;
        }
    }
    return starts;
}

void ExpectStarts(const std::vector<double>& seen, const std::vector<double>& expected) {
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // A negative expectation means the system must not be seen playing at all.
        if (expected[i] < 0.0) {
            EXPECT_LT(seen[i], 0.0) << "system " << i;
            continue;
        }
        // The first frame after the use is the earliest a system can be seen.
        EXPECT_GE(seen[i], std::max(expected[i], 1.0 / 60.0) - 1e-6) << "system " << i;
        EXPECT_LE(seen[i], expected[i] + 3.0 / 60.0 + 1e-6) << "system " << i;
    }
}

TEST(WaterUltimate, SplashesPlayApartAndAMissingOneIsSkipped) {
    AlienRig rig;
    engine::TweenManager::Of(rig.Engine()).SetRandomSource(std::make_unique<EdgeRandom>(true));
    EffectObject effect(rig, 0.f);
    auto& water = effect.object->AddComponent<WaterUltimate>();
    std::vector<engine::ParticleSystem*> splashes;
    for (const char* name : {"Splash_A", "Gone", "Splash_B"}) {
        splashes.push_back(&StillSystem(*effect.object, name));
        water.m_waterSplashes.emplace_back(*splashes.back());
    }
    // Destroyed after it was added, so the effect's list still holds an entry for it between the
    // other two.
    rig.Engine().Destroy(&splashes[1]->GetGameObject());
    rig.Frames(1);
    // The test's own plain pointer to the destroyed system goes too, because PlayStarts would
    // follow it.
    splashes.erase(splashes.begin() + 1);

    effect.manager->ExplodeUltimate({0.f, 0.f, 0.f});
    // Top draws keep the order, so Splash_A comes at once and Splash_B 0.15 s later, with the lost
    // one passed over.
    ExpectStarts(PlayStarts(rig, splashes, 0.5), {0.0, 0.15});
}

TEST(VenineUltimate, TheMainBurstThenTheSubSystemsInTheNewOrder) {
    AlienRig rig;
    // Low draws turn the order (A, B, C) into (B, C, A).
    engine::TweenManager::Of(rig.Engine()).SetRandomSource(std::make_unique<EdgeRandom>(false));
    EffectObject effect(rig, 0.f);
    auto& venine = effect.object->AddComponent<VenineUltimate>();
    std::vector<engine::ParticleSystem*> systems{&StillSystem(*effect.object, "Principal")};
    venine.m_principalParticleSystem = *systems[0];
    for (const char* name : {"Sub_A", "Sub_B", "Sub_C"}) {
        systems.push_back(&StillSystem(*effect.object, name));
        venine.m_subSystems.emplace_back(*systems.back());
    }
    rig.Frames(1);

    effect.manager->ExplodeUltimate({0.f, 0.f, 0.f});
    // The times follow the order of creation, not of play: Principal at 0, then Sub_B at 0.15,
    // Sub_C at 0.3 and Sub_A last at 0.45.
    ExpectStarts(PlayStarts(rig, systems, 0.8), {0.0, 0.45, 0.15, 0.3});
}

}  // namespace
}  // namespace battle
