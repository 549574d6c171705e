/*
 * Checks a single creature's controller through its whole life: damage and death, healing, orb
 * collection, its ultimate, floating damage texts and resurrection. A test spawns a creature from
 * a rig, calls the controller as a battle would, then compares the model, the view's bars and
 * objects, the sounds and the texts. Changes to the model, listeners and sounds are checked right
 * after the call, whereas slider values mostly need RunFor first because the bars move over time.
 * Parameterised suites cover death, orb gains and damage texts, with a fresh rig for each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alienview/AlienRig.h"
#include "battle/rules/ElementTypeDamageCalculator.h"
#include "battle/rules/TablesElementMultipliers.h"
#include "battle/view/AlienSkeletonGraphic.h"
#include "battle/view/AlienTooltipController.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/UltimateManager.h"
#include "data/PropsData.h"
#include "engine/effects/SkeletonGraphic.h"

namespace battle {
namespace {

using alienview_test::AlienRig;

// Returns the entry on animation track 0. The result is null for a creature without a skeleton and
// may also be null when nothing is playing, so callers check it before reading from it.
const engine::TrackEntry* Track(GameAlienController& alien) {
    AlienSkeletonGraphic* skeleton = alien.View()->SkeletonAnimation();
    if (skeleton == nullptr) return nullptr;
    return skeleton->GetSkeletonGraphic()->GetAnimationState()->GetCurrent(0).Get();
}

struct DeathCase {
    const char* name;
    GroupType side;
    GameMode mode;
    bool isPve;  // the hit is on an enemy of a PvE battle
    int damage;
    bool soundOn;
    const char* specie;
    bool sound;     // the defeat sound plays
    bool vanishes;  // hidden and reset for the next round, else defeated in place
};

class CreatureDeath : public ::testing::TestWithParam<DeathCase> {};

// The hit must take effect at once for the model, the listeners and the sound, since no frame runs
// before those checks. The look is read later: at 0.4 s the bar has emptied, and at 0.6 s the
// creature has either been hidden and reset or stands defeated in place.
TEST_P(CreatureDeath, DiesOnceWithItsLookAndSound) {
    const DeathCase& row = GetParam();
    AlienRig rig;
    // Has to follow the rig's construction, which switches the sound on.
    backend::LoginHandler::LoginData()->SoundFxEnabled = row.soundOn;
    GameAlienModel model = AlienRig::Model(row.side);
    model.SpecieName = row.specie;
    GameAlienController& alien = rig.Spawn(model, row.mode);
    rig.Frames(2);
    std::vector<std::string> calls;
    // The callback handed to PreSelect is run by the death itself, and before OnAlienDie, so a
    // pending selection is already released when the death listeners run.
    alien.PreSelect([&calls](GameAlienController&) { calls.push_back("predeselect"); });
    alien.OnAlienDie.Add([&calls](GameAlienController&) { calls.push_back("die"); });

    alien.SubstractEnergy(row.damage, false, row.isPve);

    EXPECT_FALSE(alien.IsAlive());
    EXPECT_EQ(calls, (std::vector<std::string>{"predeselect", "die"}));
    EXPECT_EQ(rig.Playing(AlienRig::k_crabyDefeat), row.sound ? 1 : 0);
    if (!row.sound) {
        EXPECT_EQ(rig.PlayingAny(), 0);
    }
    GameAlienView& view = *alien.View();
    rig.RunFor(0.4);
    EXPECT_EQ(view.m_healthBarSlider->Value(), 0.f) << "an empty bar, never below it";
    rig.RunFor(0.2);
    if (row.vanishes) {
        EXPECT_EQ(view.m_healthBarSlider->Value(), 1.f) << "reset for the next round";
        EXPECT_FALSE(view.m_visual->ActiveSelf());
        EXPECT_EQ(view.m_alienImage->GetGameObject().LocalScale(), (engine::Vector3{0.4f, 0.4f, 1.f}));
        EXPECT_EQ(view.m_ultimateBarSlider->Value(), 0.f);
    } else {
        EXPECT_TRUE(view.m_visual->ActiveSelf());
        EXPECT_TRUE(view.m_stunEffect->ActiveSelf());
        EXPECT_EQ(view.m_healthBarsParent->LocalScale(), (engine::Vector3{0.f, 0.f, 0.f}));
        // The species "Nobody" has no skeleton and therefore no track, so the animation is checked
        // just where there is one. A defeated creature keeps idling at a quarter of the normal
        // speed.
        if (const engine::TrackEntry* track = Track(alien)) {
            EXPECT_EQ(track->AnimationName(), "IDLE");
            EXPECT_TRUE(track->Loop());
            EXPECT_EQ(track->TimeScale(), 0.25f);
        }
    }

    // A further hit on the dead creature must change nothing. The defeat clip is still sounding at
    // this point, so a count that stays at one also shows that no second copy was started.
    alien.SubstractEnergy(10, false, row.isPve);
    EXPECT_EQ(calls.size(), 2u) << "a dead creature dies no second time";
    EXPECT_EQ(rig.Playing(AlienRig::k_crabyDefeat), row.sound ? 1 : 0);
}

// PveEnemy is the one case that vanishes; the PvP enemy and the allies stay on the field. Overkill
// takes 120 from 100, which would be -20 if the bar were not held at 0. SoundOff and UnknownSpecie
// are both silent for different reasons: the setting in one, a species other than Craby in the
// other.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreatureDeath,
    ::testing::Values(DeathCase{"AllyExactly", GroupType::Ally, GameMode::PVE, false, 100, true, "Craby", true, false},
                      DeathCase{"PveEnemy", GroupType::Enemy, GameMode::PVE, true, 100, true, "Craby", true, true},
                      DeathCase{"PvpEnemy", GroupType::Enemy, GameMode::PVP, false, 100, true, "Craby", true, false},
                      DeathCase{"Overkill", GroupType::Ally, GameMode::PVE, false, 120, true, "Craby", true, false},
                      DeathCase{"SoundOff", GroupType::Ally, GameMode::PVE, false, 100, false, "Craby", false, false},
                      DeathCase{"UnknownSpecie", GroupType::Ally, GameMode::PVP, false, 100, true, "Nobody", false,
                                false}),
    [](const ::testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });

TEST(GameAlienController, SkeletonCreatureKeepsItsIdleAfterAnAttack) {
    AlienRig rig;
    GameAlienController& alien = rig.Spawn(AlienRig::Model());
    ASSERT_NE(Track(alien), nullptr);
    // The attack replaces the idle at once and plays a single time; within a second the looping
    // idle is back without any further call.
    alien.Attack();
    EXPECT_EQ(Track(alien)->AnimationName(), "ATTACK");
    EXPECT_FALSE(Track(alien)->Loop());
    rig.RunFor(1.0);
    EXPECT_EQ(Track(alien)->AnimationName(), "IDLE");
    EXPECT_TRUE(Track(alien)->Loop());
}

TEST(GameAlienController, HealNeverPassesTheTotal) {
    AlienRig rig;
    GameAlienController& alien = rig.Spawn(AlienRig::Model());
    alien.SubstractEnergy(30, false, false);
    // 100 - 30 + 50 would be 120, so the heal has to stop at the total of 100.
    alien.HealAlien(50);
    EXPECT_EQ(alien.GetAlienModel().CurrentEnergy, 100);
    EXPECT_TRUE(alien.IsFullHP());
    rig.RunFor(0.5);
    EXPECT_EQ(alien.View()->m_healthBarSlider->Value(), 1.f);
}

struct GainCase {
    const char* name;
    float before;
    float after;
    const char* text;  // empty: no "+" text
};

class OrbCollection : public ::testing::TestWithParam<GainCase> {};

TEST_P(OrbCollection, ShowsTheGainAndUpdatesTheReadyFlagAndTheTurnBar) {
    const GainCase& row = GetParam();
    AlienRig rig;
    GameAlienModel model = AlienRig::Model();
    // With a mana of 4 the bar fractions are simple: a magic of 1 fills a quarter, and 4 makes the
    // ultimate ready.
    model.Mana = 4.f;
    model.CurrentMagic = row.before;
    GameAlienController& alien = rig.Spawn(model);
    // Lets the bars settle after loading, so the main bar already stands at before / 4 when the
    // orbs arrive.
    rig.RunFor(1.0);
    // The battle rules would supply this updated model. The test builds it by copying the current
    // one and changing the magic and the ready flag, because CollectOrb takes both from its
    // argument.
    GameAlienModel after = alien.GetAlienModel();
    after.CurrentMagic = row.after;
    after.UltimateAvailable = row.after >= 4.f;

    alien.CollectOrb(after, false);

    const std::vector<std::string> shown = rig.ShownTexts();
    if (row.text[0] == '\0') {
        EXPECT_TRUE(shown.empty());
    } else {
        EXPECT_EQ(shown, std::vector<std::string>{row.text});
    }
    EXPECT_EQ(alien.GetAlienModel().CurrentMagic, row.after);
    EXPECT_EQ(alien.UltimateAvailable(), row.after >= 4.f);
    EXPECT_EQ(alien.View()->m_chargedUltimateBar->ActiveSelf(), row.after >= 4.f);
    rig.RunFor(0.6);
    EXPECT_FLOAT_EQ(alien.View()->m_ultimateBarDuringTurnSlider->Value(), row.after / 4.f);
    // For TwoAndAHalf the turn bar reaches 3.5 / 4 = 0.875 while the main bar stays at 1 / 4 =
    // 0.25.
    EXPECT_FLOAT_EQ(alien.View()->m_ultimateBarSlider->Value(), row.before / 4.f) << "the main bar waits for the turn";
}

// The text shows the difference and not the new value: 3.5 - 1 gives "+2.5". Whole gains carry no
// decimals, and a third is cut to seven digits. ToReady lands exactly on 4, so reaching the mana
// is enough to be ready.
INSTANTIATE_TEST_SUITE_P(Cases, OrbCollection,
                         ::testing::Values(GainCase{"NoGain", 2.f, 2.f, ""}, GainCase{"Two", 0.f, 2.f, "+2"},
                                           GainCase{"TwoAndAHalf", 1.f, 3.5f, "+2.5"},
                                           GainCase{"AThird", 0.f, 1.f / 3.f, "+0.3333333"},
                                           GainCase{"ToReady", 2.f, 4.f, "+2"}),
                         [](const ::testing::TestParamInfo<GainCase>& info) { return std::string(info.param.name); });

TEST(GameAlienController, DeadCreatureCollectsNothing) {
    AlienRig rig;
    GameAlienController& alien = rig.Spawn(AlienRig::Model());
    alien.SubstractEnergy(200, false, false);
    GameAlienModel after = alien.GetAlienModel();
    after.CurrentMagic = 3.f;
    // The offered magic of 3 is refused as a whole: the model is not updated and no text appears.
    // The empty list also shows that SubstractEnergy raises no floating text of its own.
    alien.CollectOrb(after, false);
    EXPECT_EQ(alien.GetAlienModel().CurrentMagic, 0.f);
    EXPECT_TRUE(rig.ShownTexts().empty());
}

TEST(GameAlienController, PveEnemyThatUsedItsUltimateThisTurnIsFullAndReady) {
    AlienRig rig;
    GameAlienController& alien = rig.Spawn(AlienRig::Model(GroupType::Enemy));
    AlienSnapshot entry;
    entry.alienModel = alien.GetAlienModel();
    entry.ultimateDoneInThisTurn = true;

    // The ultimate flag outweighs the amount: although 3 is passed in, the magic goes to the full
    // mana of 10, so the creature is seen charged before its ultimate.
    alien.PVEAbsorbOrbs(entry, 3.f);

    EXPECT_TRUE(alien.IsUsingHisUltimate);
    EXPECT_EQ(alien.GetAlienModel().CurrentMagic, 10.f);
    EXPECT_TRUE(alien.UltimateAvailable());
    EXPECT_TRUE(alien.View()->m_chargedUltimateBar->ActiveSelf());
    rig.RunFor(0.6);
    EXPECT_EQ(alien.View()->m_ultimateBarDuringTurnSlider->Value(), 1.f);

    // Already showing its ultimate: only the magic follows.
    alien.PVEAbsorbOrbs(entry, 5.f);
    // The flag set by the first call makes this one take the plain amount instead of filling up to
    // 10 again.
    EXPECT_EQ(alien.GetAlienModel().CurrentMagic, 5.f);
}

TEST(GameAlienController, UsingTheUltimateEmptiesBothBarsAndPlaysTheElementSound) {
    AlienRig rig;
    GameAlienModel model = AlienRig::Model();
    model.CurrentMagic = 10.f;
    model.UltimateAvailable = true;
    GameAlienController& alien = rig.Spawn(model);
    rig.RunFor(1.0);
    alien.UseUltimate();
    EXPECT_FALSE(alien.UltimateAvailable());
    EXPECT_EQ(alien.View()->m_ultimateBarDuringTurnSlider->Value(), 0.f);
    EXPECT_FALSE(alien.View()->m_chargedUltimateBar->ActiveSelf());
    // The rig registers several ULTI_RED clips and the test does not depend on which one is
    // picked, so it counts playing sources of any name.
    EXPECT_EQ(rig.PlayingAny(), 1);
    rig.RunFor(0.4);
    EXPECT_EQ(alien.View()->m_ultimateBarSlider->Value(), 0.f);
}

struct TextCase {
    const char* name;
    board::ElementType attack;
    board::ElementType defender;
    std::vector<std::string> texts;
};

class DamageTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(DamageTexts, EffectivenessComesBeforeTheDamageUnlessNeutral) {
    const TextCase& row = GetParam();
    AlienRig rig;
    // The tables are static and outlive the test, so they are cleared at the end. The check in
    // between is an EXPECT, which lets the test go on after a failure, so the clearing still
    // happens.
    ElementTypeDamageCalculator::SetTables(
        std::make_shared<TablesElementMultipliers>(data::PropsData::Instance().Tables()));
    GameAlienController& alien = rig.Spawn(AlienRig::Model());
    rig.Frames(1);
    // The effectiveness word follows the element arguments and not the creature, whose own type is
    // Fire even in the case that passes Water as defender. The amount is shown as given: 12 stays
    // "-12" for a strong and a weak hit alike.
    alien.ReceiveDamage(12, row.attack, row.defender, false, false);
    EXPECT_EQ(rig.ShownTexts(), row.texts);
    ElementTypeDamageCalculator::SetTables(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamageTexts,
    ::testing::Values(TextCase{"WaterOnFire", board::ElementType::Water, board::ElementType::Fire, {"Strong!", "-12"}},
                      TextCase{"FireOnWater", board::ElementType::Fire, board::ElementType::Water, {"Weak!", "-12"}},
                      TextCase{"FireOnFire", board::ElementType::Fire, board::ElementType::Fire, {"-12"}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(GameAlienController, UltimateEffectHidesUnderTheSharedParent) {
    AlienRig rig;
    GameAlienController& alien = rig.Spawn(AlienRig::Model());
    UltimateManager* effect = alien.GetUltimateManager();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetGameObject().Parent()->Tag(), UltimateManager::k_parentTag);
    EXPECT_FALSE(effect->GetGameObject().ActiveSelf());
    ASSERT_NE(alien.Ultimate, nullptr);

    // Loading again with a power of 0 must drop the effect made by the first load, yet still
    // choose the ultimate's behaviour from its type.
    GameAlienModel powerless = AlienRig::Model();
    powerless.UltimatePower = 0;
    powerless.UltimateType = UltimateType::SingleHeal;
    alien.LoadGameAlienController(powerless, GameMode::PVE);
    // A frame runs before the shared parent's children are counted, which gives the old effect
    // time to be removed.
    rig.Frames(1);
    EXPECT_EQ(alien.GetUltimateManager(), nullptr);
    EXPECT_EQ(rig.Engine().FindWithTag(UltimateManager::k_parentTag)->ChildCount(), 0u);
    EXPECT_NE(dynamic_cast<FocusHealUltimate*>(alien.Ultimate.get()), nullptr);
    EXPECT_TRUE(alien.View()->m_barEnergyParent->ActiveSelf()) << "no magic bar without an ultimate";
    EXPECT_FALSE(alien.View()->m_barEnergyManaParent->ActiveSelf());
}

TEST(GameAlienController, ResurrectionBringsFullEnergyBarsAndIdleBack) {
    AlienRig rig;
    GameAlienController& alien = rig.Spawn(AlienRig::Model());
    alien.SubstractEnergy(100, false, false);
    // Lets the defeat play out first, so the stun effect, the hidden bars and the slowed idle are
    // in place for the resurrection to undo.
    rig.RunFor(0.6);
    alien.ResurrectAlien();
    EXPECT_TRUE(alien.IsAlive());
    EXPECT_TRUE(alien.IsFullHP());
    EXPECT_FALSE(alien.View()->m_stunEffect->ActiveSelf());
    EXPECT_EQ(alien.View()->m_healthBarsParent->LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
    rig.RunFor(0.4);
    EXPECT_EQ(alien.View()->m_healthBarSlider->Value(), 1.f);
    ASSERT_NE(Track(alien), nullptr);
    EXPECT_EQ(Track(alien)->TimeScale(), 1.f);
}

TEST(GameAlienController, ItsCardClosesWhenItDiesBesideTheRowsDeathCount) {
    AlienRig rig;
    GameAlienController& alien = rig.Spawn(AlienRig::Model(GroupType::Enemy));
    int deaths = 0;
    // Set before the card is filled, so whatever the card hooks up must leave this listener in
    // place; otherwise deaths would stay 0.
    alien.OnAlienDie = [&deaths](GameAlienController&) { ++deaths; };
    auto source = rig.Engine().Resources().Load<engine::ObjectTemplate>(BattleTemplates::k_alienTooltipPath);
    auto& card = *rig.Engine().Instantiate(*source, rig.canvas).GetComponent<AlienTooltipController>();
    card.FillAlienData(alien);
    ASSERT_TRUE(card.m_parentGO->ActiveSelf());

    alien.SubstractEnergy(100, false, true);

    EXPECT_FALSE(card.m_parentGO->ActiveSelf());
    EXPECT_EQ(deaths, 1);
    card.ShowTooltip(false);
    EXPECT_FALSE(card.m_parentGO->ActiveSelf());
}

}  // namespace
}  // namespace battle
