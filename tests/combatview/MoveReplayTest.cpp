#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestNames.h"
#include "backend/LoginHandler.h"
#include "battle/view/ChargeAttack.h"
#include "battle/view/GameAlienView.h"
#include "battle/view/ProjectileManager.h"
#include "board/view/MatchVFXComponent.h"
#include "combatview/CombatRig.h"
#include "data/OwnedSpeciesLevels.h"
#include "data/SpeciesManager.h"
#include "logging/Logger.h"

namespace combatview_test {
namespace {

using battle::AlienAttacker;
using battle::AlienSnapshot;

// The timings of the move rows: flights of exactly 0.3 s, 0.4 s from the
// absorption to the attacks.
const std::vector<std::pair<std::string, float>> k_moveTimes = {
    {"k_absorbedOrbsMinTime", 0.3f}, {"k_absorbedOrbsMaxTime", 0.f}, {"k_TimeBetweenOrbsAbsorbAndAttack", 0.4f}};

RigSetup MoveSetup(std::vector<std::string> enemies = {"Craby"}) {
    RigSetup setup;
    setup.gameplay = k_moveTimes;
    setup.enemies = std::move(enemies);
    return setup;
}

AlienAttacker Attacker(CombatRig& rig, int ally, std::vector<battle::DefenderDamage> targets) {
    AlienAttacker attacker;
    attacker.Attacker = rig.Entry(GroupType::Ally, ally);
    attacker.AlienDefenderDamage = std::move(targets);
    return attacker;
}

bool Logged(const logging::ScopedLogCapture& log, const std::string& fragment) {
    for (const std::string& text : log.Texts()) {
        if (text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

int Projectiles(CombatRig& rig) {
    return static_cast<int>(rig.Engine().FindObjectsOfType<battle::ProjectileManager>().size());
}

// One collecting step (two Fire orbs for the Fire ally, one Water orb
// unclaimed) and one attacker with one target, started at 0.
TEST(MoveReplay, OrbsFlyThenTheAttackerThrowsAndTheMoveEnds) {
    CombatRig rig(MoveSetup());
    rig.CollectSteps({{rig.Entry(GroupType::Ally, 0)}});
    rig.Last().alienAttackers = {Attacker(rig, 0, {CombatRig::Hit(rig.Entry(GroupType::Enemy, 0), 12)})};
    const auto orbs = rig.Orbs({ElementType::Fire, ElementType::Fire, ElementType::Water});
    rig.Step(orbs, 0);
    rig.manager->MakeAllAliensAttack();
    EXPECT_EQ(rig.Ally(0).CollectedOrbs(), 0) << "counted as each flight lands";

    double hiddenAt = -1.0;
    double thrownAt = -1.0;
    double hitAt = -1.0;
    int mostCollected = 0;
    ASSERT_TRUE(rig.RunUntil([&] {
        mostCollected = std::max(mostCollected, rig.Ally(0).CollectedOrbs());
        if (hiddenAt < 0.0 && mostCollected > 0 && rig.Ally(0).CollectedOrbs() == 0) hiddenAt = rig.Now();
        if (thrownAt < 0.0 && Projectiles(rig) > 0) thrownAt = rig.Now();
        if (hitAt < 0.0 && rig.Enemy(0).GetAlienModel().CurrentEnergy < 100) hitAt = rig.Now();
        return rig.At("OnAttackEnd") >= 0.0 && hitAt >= 0.0;
    }));
    EXPECT_EQ(mostCollected, 2) << "one flight per matching orb";
    EXPECT_TRUE(CombatRig::IsAt(rig.At("OnOrbsAbsorbed"), 0.3));
    EXPECT_TRUE(CombatRig::IsAt(rig.At("OnAllyStartAttack"), 0.7));
    EXPECT_TRUE(CombatRig::IsAt(hiddenAt, 1.1));
    EXPECT_TRUE(CombatRig::IsAt(thrownAt, 1.1));
    EXPECT_TRUE(CombatRig::IsAt(rig.At("OnAttackEnd"), 1.6));
    EXPECT_TRUE(CombatRig::IsAt(hitAt, 1.6)) << "k_attackDuration after the throw";
    EXPECT_EQ(rig.Enemy(0).GetAlienModel().CurrentEnergy, 88);
    ASSERT_EQ(rig.manager->hits.size(), 1u);
    EXPECT_FALSE(rig.manager->hits[0].isUltimate);
}

// Three targets: thrown k_TimeBetweenAttacks (0.05 s) apart, and the screen
// shakes from the moment the first lands.
TEST(MoveReplay, ThreeTargetsAreThrownApartAndTheFirstToLandShakesTheScreen) {
    CombatRig rig(MoveSetup({"Craby", "Craby", "Craby"}));
    rig.CollectSteps({{rig.Entry(GroupType::Ally, 0)}});
    std::vector<battle::DefenderDamage> targets;
    for (int i = 0; i < 3; ++i) targets.push_back(CombatRig::Hit(rig.Entry(GroupType::Enemy, i), 5));
    rig.Last().alienAttackers = {Attacker(rig, 0, targets)};
    rig.Step(rig.Orbs({ElementType::Fire}), 0);
    rig.manager->MakeAllAliensAttack();

    std::vector<double> thrown;
    double shakeAt = -1.0;
    double firstHitAt = -1.0;
    const engine::Vector3 rest = rig.shaken->Position();
    ASSERT_TRUE(rig.RunUntil([&] {
        while (static_cast<int>(thrown.size()) < Projectiles(rig)) thrown.push_back(rig.Now());
        if (shakeAt < 0.0 && rig.manager->IsShaking()) {
            shakeAt = rig.Now();
            EXPECT_NE(rig.shaken->Position(), rest);
        }
        if (firstHitAt < 0.0 && rig.Enemy(0).GetAlienModel().CurrentEnergy < 100) firstHitAt = rig.Now();
        return rig.At("OnAttackEnd") >= 0.0 && rig.manager->hits.size() == 3u && !rig.manager->IsShaking();
    }));
    ASSERT_EQ(thrown.size(), 3u);
    EXPECT_TRUE(CombatRig::IsAt(thrown[0], 1.1));
    EXPECT_NEAR(thrown[1] - thrown[0], 0.05, 1e-4);
    EXPECT_NEAR(thrown[2] - thrown[1], 0.05, 1e-4);
    EXPECT_TRUE(CombatRig::IsAt(firstHitAt, thrown[0] + 0.5));
    EXPECT_DOUBLE_EQ(shakeAt, firstHitAt);
    EXPECT_EQ(rig.shaken->Position(), rest) << "put back after the shake";
}

// Every cleared orb unclaimed and nobody attacking: no wait for flights, no
// charge, and the move ends 0.5 s after the absorption.
TEST(MoveReplay, WithoutCollectorsOrAttackersTheMoveEndsHalfASecondAfterTheAbsorption) {
    CombatRig rig(MoveSetup());
    rig.CollectSteps({{}});
    rig.Last().alienAttackers.clear();
    rig.Step(rig.Orbs({ElementType::Water, ElementType::Plant}), 0);
    rig.manager->MakeAllAliensAttack();
    ASSERT_GE(rig.RunUntilRaised("OnAttackEnd"), 0.0);
    EXPECT_TRUE(CombatRig::IsAt(rig.At("OnOrbsAbsorbed"), 0.0));
    EXPECT_DOUBLE_EQ(rig.At("OnAllyStartAttack"), rig.At("OnOrbsAbsorbed")) << "no charge wait";
    EXPECT_TRUE(CombatRig::IsAt(rig.At("OnAttackEnd"), rig.At("OnOrbsAbsorbed") + 0.5));
}

// The rules may take the next move (a rival's replayed swap, the first swap of a new
// turn) before a move's attack has been shown: the attack is still the move's own.
TEST(MoveReplay, AnAttackShowsItsOwnMoveWhenTheNextMoveIsRecordedFirst) {
    CombatRig rig(MoveSetup());
    rig.CollectSteps({{rig.Entry(GroupType::Ally, 0)}});
    rig.Last().alienAttackers = {Attacker(rig, 0, {CombatRig::Hit(rig.Entry(GroupType::Enemy, 0), 12)})};
    const int before = rig.Enemy(0).GetAlienModel().CurrentEnergy;
    rig.Step(rig.Orbs({ElementType::Fire}), 0);
    rig.manager->MakeAllAliensAttack();
    rig.History().AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
    rig.Last().alienAttackers = {Attacker(rig, 0, {CombatRig::Hit(rig.Entry(GroupType::Enemy, 0), 50)})};
    ASSERT_GE(rig.RunUntilRaised("OnAttackEnd"), 0.0);
    rig.RunFor(2.0);
    EXPECT_EQ(rig.Enemy(0).GetAlienModel().CurrentEnergy, before - 12);
}

struct SoundCase {
    std::string name;
    bool soundOn;
};

class MoveSound : public ::testing::TestWithParam<SoundCase> {};

// The sound-effect switch decides the unclaimed orbs' explosions and the
// step's sounds; the flights and the timeline are the same either way.
TEST_P(MoveSound, DecidesExplosionsAndStepSoundsButNotTheFlights) {
    CombatRig rig(MoveSetup());
    backend::LoginHandler::LoginData()->SoundFxEnabled = GetParam().soundOn;
    rig.CollectSteps({{rig.Entry(GroupType::Ally, 0)}});
    rig.Last().alienAttackers.clear();
    rig.Step(rig.Orbs({ElementType::Fire, ElementType::Water}), 0);
    rig.manager->MakeAllAliensAttack();

    int explosions = 0;
    for (auto* effect : rig.Engine().FindObjectsOfType<board::MatchVFXComponent>()) {
        explosions += effect->GetGameObject().ActiveInHierarchy() ? 1 : 0;
    }
    const int expected = GetParam().soundOn ? 1 : 0;
    EXPECT_EQ(explosions, expected);
    EXPECT_EQ(rig.Playing(shell::SoundsDictionary::COLLECT_ORBS_UP[0]), expected);
    int noCollect = 0;
    for (const std::string& path : shell::SoundsDictionary::NOCOLLECT_ORB) noCollect += rig.Playing(path);
    EXPECT_EQ(noCollect, expected);
    ASSERT_GE(rig.RunUntilRaised("OnAttackEnd"), 0.0);
    EXPECT_TRUE(CombatRig::IsAt(rig.At("OnOrbsAbsorbed"), 0.3));
    EXPECT_EQ(rig.Ally(0).CollectedOrbs(), 1);
}

INSTANTIATE_TEST_SUITE_P(Switch, MoveSound, ::testing::Values(SoundCase{"on", true}, SoundCase{"off", false}),
                         testnames::RowName());

// The two ways the end of a move could wait for good: a step that lists a
// collector but clears none of its orbs (no flight starts), and a first
// step's flight that lands after the last step's.
TEST(MoveReplay, EndsWhenAStepStartsNoFlightAndWhenTheFirstStepsFlightLandsLast) {
    {
        CombatRig rig(MoveSetup());
        rig.CollectSteps({{rig.Entry(GroupType::Ally, 0)}});
        rig.Step(rig.Orbs({ElementType::Water}), 0);
        rig.manager->MakeAllAliensAttack();
        EXPECT_GE(rig.RunUntilRaised("OnAttackEnd", 3.0), 0.0) << "a collector without a flight";
    }
    {
        RigSetup setup = MoveSetup();
        setup.gameplay = {{"k_absorbedOrbsMinTime", 0.1f}, {"k_absorbedOrbsMaxTime", 0.6f}};
        CombatRig rig(std::move(setup));
        engine::TweenManager::Of(rig.Engine())
            .SetRandomSource(std::make_unique<ScriptedDraws>(std::vector<float>{0.5f, 0.2f}));
        rig.CollectSteps({{rig.Entry(GroupType::Ally, 0)}, {rig.Entry(GroupType::Ally, 0)}});
        rig.Step(rig.Orbs({ElementType::Fire}), 0);
        rig.RunFor(0.1);
        rig.Step(rig.Orbs({ElementType::Fire}), 1);
        rig.manager->MakeAllAliensAttack();
        ASSERT_GE(rig.RunUntilRaised("OnAttackEnd", 3.0), 0.0) << "the first step's flight landing last";
        EXPECT_TRUE(CombatRig::IsAt(rig.At("OnOrbsAbsorbed"), 0.5)) << "once every flight has landed";
        EXPECT_EQ(rig.Ally(0).CollectedOrbs(), 2);
    }
}

// Each collecting step of a move plays the next variant of the collect
// sound and the last one repeats; the next move starts again at the first.
TEST(MoveReplay, CollectingStepsPlayTheCollectSoundsInTurnAndTheNextMoveStartsAgain) {
    CombatRig rig(MoveSetup());
    rig.CollectSteps(std::vector<std::vector<AlienSnapshot>>(5, {rig.Entry(GroupType::Ally, 0)}));
    const auto& clips = shell::SoundsDictionary::COLLECT_ORBS_UP;
    const auto playing = [&] {
        std::vector<int> counts;
        for (const std::string& clip : clips) counts.push_back(rig.Playing(clip));
        return counts;
    };
    for (int step = 0; step < 5; ++step) rig.Step(rig.Orbs({ElementType::Fire}), step);
    EXPECT_EQ(playing(), (std::vector<int>{1, 1, 1, 2}));
    rig.manager->MakeAllAliensAttack();
    ASSERT_GE(rig.RunUntilRaised("OnAttackEnd"), 0.0);
    EXPECT_EQ(rig.manager->AudioPointer(), 0);
    rig.Step(rig.Orbs({ElementType::Fire}), 0);
    EXPECT_EQ(playing(), (std::vector<int>{2, 1, 1, 2}));
}

// A step of 25 flights at once grows the pool of 20 by five copies; once
// they have landed, another such step takes them again.
TEST(MoveReplay, TheFlyingOrbPoolGrowsOnlyWhenEveryCopyIsInUse) {
    CombatRig rig(MoveSetup());
    rig.CollectSteps({{rig.Entry(GroupType::Ally, 0)}, {rig.Entry(GroupType::Ally, 0)}});
    const auto copies = [&] { return rig.manager->CollectOrbsPool()->GetContainer()->Children().size(); };
    EXPECT_EQ(copies(), 20u);
    const std::vector<ElementType> fire(25, ElementType::Fire);
    rig.Step(rig.Orbs(fire), 0);
    EXPECT_EQ(copies(), 25u);
    rig.RunFor(0.5);
    EXPECT_EQ(rig.manager->OutstandingFlights(), 0);
    rig.Step(rig.Orbs(fire), 1);
    EXPECT_EQ(copies(), 25u);
}

class OwnedAt final : public data::OwnedSpeciesLevels {
public:
    explicit OwnedAt(std::optional<int> level) : m_level(level) {}
    std::optional<int> GetOwnedLevel(std::string_view) const override { return m_level; }

private:
    std::optional<int> m_level;
};

struct AttackSoundCase {
    std::string name;
    std::optional<int> ownedLevel;
    std::string key;
};

class AttackSound : public ::testing::TestWithParam<AttackSoundCase> {
protected:
    void TearDown() override { data::SpeciesManager::SetOwnedSpeciesLevels(nullptr); }
};

// The attack sound follows the phase of the player's own creature of the
// species: level 10 (0-based) is Craby's second phase.
TEST_P(AttackSound, FollowsThePhaseOfThePlayersOwnCreature) {
    CombatRig rig(MoveSetup());
    rig.RegisterClip(GetParam().key);
    data::SpeciesManager::SetOwnedSpeciesLevels(std::make_shared<OwnedAt>(GetParam().ownedLevel));
    rig.CollectSteps({});
    rig.Last().alienAttackers = {Attacker(rig, 0, {CombatRig::Hit(rig.Entry(GroupType::Enemy, 0), 1)})};
    rig.manager->MakeAllAliensAttack();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Playing(GetParam().key) == 1; }, 1.0));
}

INSTANTIATE_TEST_SUITE_P(Phases, AttackSound,
                         ::testing::Values(AttackSoundCase{"owned at phase 2", 10, "Audio/Craby_Attack_03_YoungAttack"},
                                           AttackSoundCase{"not owned", std::nullopt,
                                                           "Audio/Craby_Attack_05_AdultAttack"}),
                         testnames::RowName());

// A killing hit in PvE gives the enemy its drop and reports it once, however
// often it is hit afterwards; in PvP nothing is reported.
TEST(MoveReplay, AKilledPveEnemyIsReportedOnceWithItsDrop) {
    for (const battle::GameMode mode : {battle::GameMode::PVE, battle::GameMode::PVP}) {
        RigSetup setup = MoveSetup();
        setup.mode = mode;
        CombatRig rig(std::move(setup));
        AlienSnapshot target = rig.Entry(GroupType::Enemy, 0);
        target.orbsToDrop = 3;
        target.dropsAnEgg = true;
        rig.CollectSteps({});
        rig.Last().alienAttackers = {Attacker(rig, 0, {CombatRig::Hit(target, 150), CombatRig::Hit(target, 10)})};
        rig.manager->MakeAllAliensAttack();
        ASSERT_TRUE(rig.RunUntil([&] { return rig.manager->hits.size() == 2u; }));
        EXPECT_FALSE(rig.Enemy(0).IsAlive());
        EXPECT_EQ(rig.Enemy(0).OrbsToDrop, 3);
        EXPECT_TRUE(rig.Enemy(0).DropsAnEgg);
        if (mode == battle::GameMode::PVE) {
            EXPECT_EQ(rig.enemyDeaths, (std::vector<std::pair<std::string, int>>{{"Craby", 3}}));
        } else {
            EXPECT_TRUE(rig.enemyDeaths.empty());
        }
    }
}

// A PvP rival's move: the enemy row collects and attacks, the local side's
// entries are skipped, and the charge call still goes to the ally row, so the
// rival's glow stays off.
TEST(MoveReplay, ARivalsMoveReplaysTheRivalsCollectorsAndAttackers) {
    RigSetup setup = MoveSetup();
    setup.mode = battle::GameMode::PVP;
    CombatRig rig(std::move(setup));
    rig.manager->SetActing(GroupType::Enemy);
    rig.Last().actualPlayerGroup = GroupType::Enemy;
    rig.CollectSteps({{rig.Entry(GroupType::Enemy, 0)}});
    AlienAttacker rival;
    rival.Attacker = rig.Entry(GroupType::Enemy, 0);
    rival.AlienDefenderDamage = {CombatRig::Hit(rig.Entry(GroupType::Ally, 0), 7)};
    rig.Last().alienAttackers = {Attacker(rig, 0, {CombatRig::Hit(rig.Entry(GroupType::Enemy, 0), 9)}), rival};
    rig.Step(rig.Orbs({ElementType::Fire}), 0);
    rig.manager->MakeAllAliensAttack();
    ASSERT_GE(rig.RunUntilRaised("OnOrbsAbsorbed"), 0.0);
    EXPECT_EQ(rig.Enemy(0).CollectedOrbs(), 1);
    EXPECT_EQ(rig.Ally(0).CollectedOrbs(), 0);
    rig.Frames(6);
    EXPECT_FALSE(rig.Enemy(0).View()->m_absorbedGlow->m_active);
    ASSERT_GE(rig.RunUntilRaised("OnAttackEnd"), 0.0);
    rig.RunFor(1.0);
    EXPECT_EQ(rig.Ally(0).GetAlienModel().CurrentEnergy, 93);
    EXPECT_EQ(rig.Enemy(0).GetAlienModel().CurrentEnergy, 100);
}

// Indices a snapshot should not hold are logged and skipped: a step past the
// recorded ones, a creature position past its row, and a replay while no side
// acts still ends its move.
TEST(MoveReplay, IndicesOutsideTheSnapshotAndAnUnsetActingSideAreLoggedAndSkipped) {
    CombatRig rig(MoveSetup());
    logging::ScopedLogCapture log;
    AlienSnapshot stranger = rig.Entry(GroupType::Ally, 0);
    stranger.squadPosition = 7;
    rig.CollectSteps({{stranger}});
    rig.Step(rig.Orbs({ElementType::Fire}), 0);
    rig.Step(rig.Orbs({ElementType::Fire}), 3);
    EXPECT_EQ(rig.manager->OutstandingFlights(), 0);
    EXPECT_TRUE(Logged(log, "squad position 7"));
    EXPECT_TRUE(Logged(log, "step 3 is outside"));

    rig.CollectSteps({});
    rig.manager->ClearActing();
    EXPECT_FALSE(rig.manager->IsPlayerTurn(GroupType::Ally));
    EXPECT_FALSE(rig.manager->IsPlayerTurn(GroupType::Enemy));
    EXPECT_EQ(rig.manager->GetFocusedAlienPosition(), -1);
    rig.Last().alienAttackers = {Attacker(rig, 0, {CombatRig::Hit(rig.Entry(GroupType::Enemy, 0), 1)})};
    rig.manager->MakeAllAliensAttack();
    EXPECT_GE(rig.RunUntilRaised("OnAttackEnd", 2.0), 0.0);
    EXPECT_TRUE(Logged(log, "no side is acting"));
    EXPECT_TRUE(rig.manager->hits.empty());
}

}  // namespace
}  // namespace combatview_test
