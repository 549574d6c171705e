/*
 * Checks what a creature's view shows: bars, collect point, cooldown, markers, looks taken from
 * the model, and the hop used when there is no skeleton. Most tests call the view directly on a
 * creature that has finished loading, and run time forward wherever a change is animated. They
 * often step through several states on the same view, so a later step also proves that an earlier
 * state was undone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "alienview/AlienRig.h"
#include "battle/view/BattleViewValues.h"
#include "engine/tween/IRandomSource.h"
#include "engine/tween/TweenManager.h"

namespace battle {
namespace {

using alienview_test::AlienRig;

class CreatureBars : public ::testing::Test {
protected:
    CreatureBars() : alien(rig.Spawn(AlienRig::Model())), view(*alien.View()) { rig.RunFor(1.0); }

    // The order of these members matters: alien is spawned from rig and view is read from alien,
    // so each must be declared after the one it needs. The constructor then runs a second so that
    // animations started by loading do not disturb the tests.
    AlienRig rig;
    GameAlienController& alien;
    GameAlienView& view;
};

TEST_F(CreatureBars, EnergyMovesInThreeTenthsAndNeverBelowEmpty) {
    struct Row {
        int energy;
        int total;
        float shown;
    };
    // The rows share one bar, so each starts from the value the row before it left. -20 of 100 is
    // held at empty, and a total of zero or less also shows empty instead of being divided by.
    for (const Row& row :
         {Row{40, 100, 0.4f}, Row{-20, 100, 0.f}, Row{100, 100, 1.f}, Row{5, 0, 0.f}, Row{5, -3, 0.f}}) {
        SCOPED_TRACE(std::to_string(row.energy) + "/" + std::to_string(row.total));
        const float before = view.m_healthBarSlider->Value();
        view.SetEnergy(row.energy, row.total);
        rig.RunFor(0.15);
        // The last row goes from 0 to 0, where there is no movement to observe halfway.
        if (before != row.shown) {
            EXPECT_NE(view.m_healthBarSlider->Value(), row.shown) << "still moving";
        }
        rig.RunFor(0.2);
        EXPECT_FLOAT_EQ(view.m_healthBarSlider->Value(), row.shown);
    }
}

TEST_F(CreatureBars, MagicWithoutManaShowsEmpty) {
    view.SetTurnUltimateProgress(0.f, 0.f, true);
    // A magic of 3 with no mana must give 0, not the result of a division by zero.
    view.SetTurnUltimateProgress(3.f, 0.f, false);
    rig.RunFor(0.6);
    EXPECT_EQ(view.m_ultimateBarSlider->Value(), 0.f);
    EXPECT_EQ(view.m_ultimateBarDuringTurnSlider->Value(), 0.f);
}

TEST_F(CreatureBars, EndOfTurnCatchesTheTrailingBarsUpOncePerBar) {
    view.SetEnergy(40, 100);
    view.SetTurnUltimateProgress(5.f, 10.f, false);
    rig.RunFor(0.6);
    // The main health bar and the turn's magic bar have moved by now, while their trailing
    // partners still show the old values of 1 and 0.
    EXPECT_EQ(view.m_healthBarProgressSlider->Value(), 1.f);
    EXPECT_EQ(view.m_ultimateBarSlider->Value(), 0.f);
    engine::TweenManager& tweens = engine::TweenManager::Of(rig.Engine());
    const std::size_t idle = tweens.ActiveCount();

    alien.SyncEndTurn();
    rig.Frames(1);
    // A second sync, one frame after the first, starts while the first is still waiting. It must
    // not animate the same bars again: the active tweens rise by 2, one for each bar, and not by
    // 4.
    alien.SyncEndTurn();
    rig.RunFor(0.28);
    EXPECT_EQ(view.m_healthBarProgressSlider->Value(), 1.f) << "waits 0.3 s";
    rig.RunFor(0.06);
    EXPECT_TRUE(view.IsSyncronizingHealth());
    EXPECT_TRUE(view.IsSyncronizingMana());
    EXPECT_EQ(tweens.ActiveCount(), idle + 2) << "the second routine finds both catch-ups running";
    rig.RunFor(0.3);
    // The trailing bars end where the leading ones already stand: 40 / 100 = 0.4 and 5 / 10 = 0.5.
    EXPECT_FLOAT_EQ(view.m_healthBarProgressSlider->Value(), 0.4f);
    EXPECT_FLOAT_EQ(view.m_ultimateBarSlider->Value(), 0.5f);
    EXPECT_FALSE(view.IsSyncronizingHealth());
    EXPECT_FALSE(view.IsSyncronizingMana());
}

TEST_F(CreatureBars, CollectPointGrowsWithTheOrbsUpToItsMaximumAndShakesFromTwelve) {
    // Fixture: k_ShootPointScale 1, k_ShootPointOrbsScale 0.05, k_ShootPointMaxScale 2, k_ShootPointOrbsToShake 12.
    struct Row {
        int orbs;
        float scale;
        bool shakes;
    };
    // The scale is 1 + 0.05 * orbs: 11 orbs give 1.55, and 30 would give 2.5 but stop at 2. The
    // closing row drops from 30 to 3, so the scale must shrink again and the shaking must end.
    for (const Row& row :
         {Row{0, 1.f, false}, Row{11, 1.55f, false}, Row{12, 1.6f, true}, Row{30, 2.f, true}, Row{3, 1.15f, false}}) {
        SCOPED_TRACE(row.orbs);
        view.SetCollectedOrbsAmount(row.orbs);
        EXPECT_FLOAT_EQ(view.m_collector->LocalScale().x, row.scale);
        EXPECT_EQ(view.IsCollectPointShaking(), row.shakes);
        EXPECT_EQ(view.m_collectedAmount->Text(), std::to_string(row.orbs));
    }
}

TEST_F(CreatureBars, CooldownOfOneShowsTheRedLookAndPulses) {
    // Counting down to 0 after 1 also checks that the red look and its pulse are taken back, since
    // they belong to the value 1 alone.
    for (int value : {2, 1, 0}) {
        SCOPED_TRACE(value);
        view.ActivateCooldown(true, value);
        EXPECT_TRUE(view.m_countdownContainer->ActiveSelf());
        EXPECT_EQ(view.m_alienCooldown->Text(), std::to_string(value));
        EXPECT_EQ(view.m_alienCooldown->GetGameObject().ActiveSelf(), value != 1);
        EXPECT_EQ(view.m_countdownContainerRed->ActiveSelf(), value == 1);
        EXPECT_EQ(view.IsCooldownPulsing(), value == 1);
        EXPECT_TRUE(view.m_barEnergyManaTurn->ActiveSelf());
        EXPECT_FALSE(view.m_barEnergyMana->ActiveSelf());
    }
    view.ActivateCooldown(true, 1);
    rig.RunFor(0.2);
    EXPECT_NE(view.m_alienCooldownReady->GetColor(), view.m_endCooldownColor) << "the pulse runs";
    // Changing the number on its own is enough to stop the pulse; the cooldown does not have to be
    // switched off first.
    view.SetCoolDown(2);
    EXPECT_FALSE(view.IsCooldownPulsing());
    view.ActivateCooldown(false, 3);
    EXPECT_FALSE(view.m_countdownContainer->ActiveSelf());
    EXPECT_TRUE(view.m_barEnergyMana->ActiveSelf());
}

TEST_F(CreatureBars, MarkerLooks) {
    view.Select(true);
    EXPECT_TRUE(view.m_selectContainer->ActiveSelf());
    EXPECT_TRUE(view.IsMarkerSpinning());
    // Greys the marker but leaves it on screen. PreDeselect is what hides it, and it also restores
    // the white colour so that the next PreSelect does not start out grey.
    view.PreDeselectCurrentFocus();
    EXPECT_EQ(view.m_focusImage->GetColor(), (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(view.m_selectContainer->ActiveSelf());
    view.PreDeselect();
    EXPECT_FALSE(view.m_selectContainer->ActiveSelf());
    EXPECT_EQ(view.m_focusImage->GetColor(), engine::Color::White());
    view.PreSelect();
    EXPECT_TRUE(view.m_selectContainer->ActiveSelf());
    EXPECT_FALSE(view.IsMarkerSpinning());
    view.Select(false);
    EXPECT_FALSE(view.m_selectContainer->ActiveSelf());
}

struct LookCase {
    const char* name;
    board::ElementType element;
    float size;
    float offset;
    engine::Color energy;  // the energy fill
    float markerScale;
    float raise;
};

class CreatureLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(CreatureLooks, ConfigurationFollowsTheModel) {
    const LookCase& row = GetParam();
    AlienRig rig;
    GameAlienModel model = AlienRig::Model();
    model.AlienType = row.element;
    model.Size = row.size;
    model.Offset = row.offset;
    // Loads the plain model first to record where the image and the marker sit, then loads the
    // case's model into the same creature; raise is measured against these positions.
    GameAlienController& alien = rig.Spawn(AlienRig::Model());
    GameAlienView& view = *alien.View();
    const engine::Vector2 image = view.m_alienImage->GetGameObject().UiRect().anchoredPosition;
    const engine::Vector2 marker = view.m_selectContainer->UiRect().anchoredPosition;

    alien.LoadGameAlienController(model, GameMode::PVE);

    EXPECT_EQ(view.m_healthBar->GetColor(), row.energy);
    EXPECT_FLOAT_EQ(view.m_selectContainer->LocalScale().x, row.markerScale);
    EXPECT_FLOAT_EQ(view.m_alienImage->GetGameObject().UiRect().anchoredPosition.y, image.y + row.raise);
    EXPECT_FLOAT_EQ(view.m_selectContainer->UiRect().anchoredPosition.y, marker.y + row.raise);
    // The client's own k_alienContainerGame replaces the tables' one when they load.
    EXPECT_FLOAT_EQ(view.m_alienImage->GetGameObject().LocalScale().x,
                    GameplayValue("test", "k_alienContainerGame", 1.f) * row.size);
    // Were this factor 1, the check above could not tell whether the view applies it at all.
    EXPECT_NE(GameplayValue("test", "k_alienContainerGame", 1.f), 1.f);
}

// UnknownColour takes the fallbacks: an element without a colour of its own gives white, a size of
// 0 leaves the marker at scale 1, and an offset of -5 raises nothing, whereas 12 raises both image
// and marker by 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreatureLooks,
    ::testing::Values(
        LookCase{"Fire", board::ElementType::Fire, 1.f, 0.f, {0.93f, 0.33f, 0.22f, 1.f}, 1.f, 0.f},
        LookCase{"WaterRaisedAndLarge", board::ElementType::Water, 1.5f, 12.f, {0.22f, 0.55f, 0.95f, 1.f}, 1.5f, 12.f},
        LookCase{"UnknownColour", board::ElementType::Count, 0.f, -5.f, engine::Color::White(), 1.f, 0.f}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

// Every draw answers the low or the high end.
class EndOfRange : public engine::IRandomSource {
public:
    explicit EndOfRange(bool high) : m_high(high) {}
    float Range(float min, float max) override { return m_high ? max : min; }

private:
    bool m_high;
};

TEST(GameAlienView, WithoutSkeletonTheAttackHopsTwoToFourUnitsAndComesBack) {
    for (bool high : {false, true}) {
        SCOPED_TRACE(high);
        AlienRig rig;
        GameAlienModel model = AlienRig::Model();
        model.SpecieName = "Nobody";
        GameAlienController& alien = rig.Spawn(model);
        rig.Frames(2);
        ASSERT_EQ(alien.View()->SkeletonAnimation(), nullptr);
        // Fixes the random hop height at one end of its range, and has to happen before Attack
        // draws it.
        engine::TweenManager::Of(rig.Engine()).SetRandomSource(std::make_unique<EndOfRange>(high));
        engine::GameObject& container = *alien.View()->m_alienContainer;
        const engine::Vector3 home = container.LocalPosition();

        alien.Attack();
        float highest = home.y;
        // The peak falls somewhere within the hop, so the height is sampled after every frame and
        // the largest value kept. After 30 frames the container must be exactly back home.
        for (int frame = 0; frame < 30; ++frame) {
            rig.Frames(1);
            highest = std::max(highest, container.LocalPosition().y);
        }
        EXPECT_NEAR(highest, high ? 4.f : 2.f, 1e-4f);
        EXPECT_EQ(container.LocalPosition(), home);

        // The hit greys the image at once, and both colour and position must have recovered 0.55 s
        // later, so repeated hits cannot shift the creature.
        alien.PlayHitUltiAnimation();
        EXPECT_NE(alien.View()->m_alienImage->GetColor(), engine::Color::White()) << "greyed by the hit";
        rig.RunFor(0.55);
        EXPECT_EQ(alien.View()->m_alienImage->GetColor(), engine::Color::White());
        EXPECT_EQ(container.LocalPosition(), home);
    }
}

}  // namespace
}  // namespace battle
