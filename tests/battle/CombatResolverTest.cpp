#include "BattleTestSupport.h"

#include "battle/rules/PVECombatResolver.h"
#include "battle/rules/PVPCombatResolver.h"

namespace battle {
namespace {

using namespace battle::test;

class CombatResolverTest : public BattleTest {};

// One fire and two water creatures act against two plant creatures; the multiplier is 1.5.
TablesBuilder CollectTables() {
    return TablesBuilder()
        .Specie("Ember", ElementType::Fire, UltimateType::AreaAttack, Stats{10, 500, 20})
        .Specie("Drop", ElementType::Water, UltimateType::AreaAttack, Stats{7, 500, 20})
        .Specie("Moss", ElementType::Plant, UltimateType::AreaAttack, Stats{5, 1000, 20})
        .Gameplay("k_CollectElementMuliplier", 1.5f);
}

// 3 fire and 4 water orbs: the fire creature gains trunc(4.5) = 4 magic, each water one
// trunc(6.0) = 6; they keep the raw counts 3, 4 and 4 and attack fire first, then the two
// water creatures in squad order. PvE without focus, so each hits a drawn living enemy.
TEST_F(CombatResolverTest, ACascadeStepChargesTheActingSideByElement) {
    CombatFixture<PVECombatResolver> f(Pve({Entry("Drop"), Entry("Ember"), Entry("Drop")}, {{Entry("Moss")}}),
                                       CollectTables());
    f.combat.CollectMatchOrbs(Orbs({{ElementType::Fire, 3}, {ElementType::Water, 4}}));
    EXPECT_EQ(f.AllyModel(1).CurrentMagic, 4.0f);
    EXPECT_EQ(f.AllyModel(0).CurrentMagic, 6.0f);
    EXPECT_EQ(f.AllyModel(2).CurrentMagic, 6.0f);
    ASSERT_EQ(f.Last().AliensMagicAfterOrbsCollect.size(), 1u);
    const auto& collected = f.Last().AliensMagicAfterOrbsCollect[0].aliens;
    ASSERT_EQ(collected.size(), 3u);
    EXPECT_EQ(collected[0].squadPosition, 1);
    EXPECT_EQ(collected[1].squadPosition, 0);
    EXPECT_EQ(collected[2].squadPosition, 2);
    EXPECT_EQ(collected[0].alienModel.CurrentMagic, 4.0f);
    EXPECT_EQ(f.Last().player1Aliens->gameAliens[1].alienModel.CurrentMagic, 4.0f);
    ASSERT_EQ(f.Last().AliensMagicAfterUltimateOrbsCollect.size(), 1u);
    EXPECT_TRUE(f.Last().AliensMagicAfterUltimateOrbsCollect[0].aliens.empty());

    f.combat.MakeAttacksAndCheckAliens(-1, GameMode::PVP);
    const auto& attacks = f.Last().alienAttackers;
    ASSERT_EQ(attacks.size(), 3u);
    EXPECT_EQ(attacks[0].Attacker.squadPosition, 1);
    EXPECT_EQ(attacks[0].AlienDefenderDamage.at(0).Item2, (AlienDamage{30, 3.0f})); // 10 x 3
    EXPECT_EQ(attacks[1].Attacker.squadPosition, 0);
    EXPECT_EQ(attacks[1].AlienDefenderDamage.at(0).Item2, (AlienDamage{28, 4.0f})); // 7 x 4
    EXPECT_EQ(attacks[2].Attacker.squadPosition, 2);
    EXPECT_EQ(f.EnemyModel(0).CurrentEnergy, 1000 - 30 - 28 - 28);
}

// Kept as the server runs it: a dead creature still attacks with the orbs it collected.
TEST_F(CombatResolverTest, ADeadCreatureGainsNoMagicButStillAttacks) {
    CombatFixture<PVPCombatResolver> f(Pvp({Entry("Ember"), Entry("Drop")}, {Entry("Moss")}), CollectTables());
    f.Ally(0).ReceiveDamage(500);
    f.combat.CollectMatchOrbs(Orbs({{ElementType::Fire, 3}}));
    EXPECT_EQ(f.AllyModel(0).CurrentMagic, 0.0f);
    f.combat.MakeAttacksAndCheckAliens(0, GameMode::PVP);
    ASSERT_EQ(f.Last().alienAttackers.size(), 1u);
    EXPECT_FALSE(f.Last().alienAttackers[0].Attacker.alienModel.Alive);
    EXPECT_EQ(f.EnemyModel(0).CurrentEnergy, 1000 - 30);
}

struct DamageCase {
    const char* name;
    int attack;
    int power;
    float orbs;
    bool ultimate;
    float multiplier;    // damage table, defender Plant, attacker Fire
    float pvpMultiplier; // only in PvP
    GameMode mode;
    int targets;
    int expected;        // each target
};

// Damage = ceiling(v x ceiling(m x b / n)), v the PvP multiplier (1 in PvE), b the attack
// times the orbs or the ultimate's power.
const DamageCase k_damage[] = {
    {"FourOrbsStrong", 50, 0, 4.0f, false, 1.5f, 1.0f, GameMode::PVE, 1, 300},    // 1.5 x 200
    {"AreaShare", 0, 100, 1.0f, true, 1.0f, 1.0f, GameMode::PVE, 3, 34},          // ceiling(33.33)
    {"PvpMultiplierAfterInnerCeiling", 43, 0, 7.0f, false, 1.0f, 0.75f, GameMode::PVP, 1, 226}, // 301 x 0.75 = 225.75
    // ceiling(1.1) = 2, x 1.9 = 3.8, so 4 (one ceiling over 1.9 x 1.1 = 2.09 would give 3)
    {"PvpInnerCeilingFirst", 2, 0, 1.0f, false, 0.55f, 1.9f, GameMode::PVP, 1, 4},
    {"PveUsesNoMultiplier", 10, 0, 3.0f, false, 1.0f, 0.5f, GameMode::PVE, 1, 30},
    {"WeakFractionalOrbs", 12, 0, 2.5f, false, 0.5f, 1.0f, GameMode::PVE, 2, 8}, // 0.5 x 30 / 2 = 7.5
    {"NoEntryIsOne", 20, 0, 2.0f, false, -1.0f, 1.0f, GameMode::PVE, 1, 40},
};

TEST_F(CombatResolverTest, TheDamageFormula) {
    for (const DamageCase& c : k_damage) {
        TablesBuilder tables;
        tables.Specie("Ember", ElementType::Fire, UltimateType::AreaAttack, Stats{c.attack, 500, 10, c.power})
            .Specie("Moss", ElementType::Plant, UltimateType::AreaAttack, Stats{1, 10000})
            .Gameplay("k_PVPdamageMultiplier", c.pvpMultiplier);
        if (c.multiplier > 0.0f) tables.Damage(ElementType::Plant, ElementType::Fire, c.multiplier);
        // Neither the reverse pairing nor another attacker of the defender is read.
        tables.Damage(ElementType::Fire, ElementType::Plant, 9.0f).Damage(ElementType::Plant, ElementType::Water, 2.0f);
        std::vector<data::AlienData> enemies(static_cast<std::size_t>(c.targets), Entry("Moss"));
        CombatFixture<PVPCombatResolver> f(Pvp({Entry("Ember")}, enemies), tables);
        if (c.ultimate) f.history.AddNewUltimateSnapshot(f.Ally(0).GetSnapshot(), false);
        f.combat.Attack(f.Ally(0), f.combat.EnemyAliens().Aliens(), c.orbs, c.mode, c.ultimate);
        for (int i = 0; i < c.targets; ++i) EXPECT_EQ(f.EnemyModel(i).CurrentEnergy, 10000 - c.expected) << c.name;
        const AlienAttacker& record = c.ultimate ? f.history.GetCurrentUltimateSnapshot()->AlienUltimateAttack
                                                 : f.Last().alienAttackers.at(0);
        ASSERT_EQ(record.AlienDefenderDamage.size(), static_cast<std::size_t>(c.targets)) << c.name;
        EXPECT_EQ(record.AlienDefenderDamage[0].Item2, (AlienDamage{c.expected, c.orbs})) << c.name;
        EXPECT_EQ(record.AlienDefenderDamage[0].Item1.alienModel.CurrentEnergy, 10000 - c.expected) << c.name;
        EXPECT_EQ(f.Last().alienAttackers.size(), c.ultimate ? 0u : 1u) << c.name;
    }
}

// The magic table is read the other way round: a Fire attacker hitting a Water enemy
// gives it mana[Fire][Water] x orbs, not mana[Water][Fire] x orbs.
TEST_F(CombatResolverTest, AnEnemyAbsorbsByTheReversedMagicMultiplier) {
    const auto tables = TablesBuilder()
                            .Specie("Ember", ElementType::Fire, UltimateType::AreaAttack, Stats{10, 500})
                            .Specie("Drop", ElementType::Water, UltimateType::AreaAttack, Stats{1, 1000, 10, 40, 20})
                            .Mana(ElementType::Fire, ElementType::Water, 0.5f)
                            .Mana(ElementType::Water, ElementType::Fire, 3.0f);
    CombatFixture<PVECombatResolver> f(Pve({Entry("Ember")}, {{Entry("Drop")}}), tables);
    f.combat.Attack(f.Ally(0), {&f.Enemy(0)}, 4.0f, GameMode::PVE, false);
    EXPECT_EQ(f.EnemyModel(0).CurrentMagic, 2.0f);
    EXPECT_EQ(f.Last().alienAttackers.at(0).AlienDefenderDamage.at(0).Item3, 2.0f);
    // An ultimate charges nobody; the player's creatures never absorb.
    f.history.AddNewUltimateSnapshot(f.Ally(0).GetSnapshot(), false);
    f.combat.Attack(f.Ally(0), {&f.Enemy(0)}, 1.0f, GameMode::PVE, true);
    EXPECT_EQ(f.EnemyModel(0).CurrentMagic, 2.0f);
    f.combat.Attack(f.Enemy(0), {&f.Ally(0)}, 4.0f, GameMode::PVE, false);
    EXPECT_EQ(f.AllyModel(0).CurrentMagic, 0.0f);
}

// Two attackers aim at a focused rival that dies from the first: the second draws a new
// target from the sequence among the living ones. Position 5 holds 94: 94/256 x 2 = 0.73,
// index 0 of the two living rivals (squad positions 1 and 2).
TEST_F(CombatResolverTest, TargetsAreTakenAgainForEveryAttacker) {
    const auto tables = TablesBuilder()
                            .Specie("Ember", ElementType::Fire, UltimateType::AreaAttack, Stats{50, 500})
                            .Specie("Moss", ElementType::Plant, UltimateType::AreaAttack, Stats{1, 100});
    CombatFixture<PVPCombatResolver> f(Pvp({Entry("Ember"), Entry("Ember")}, {Entry("Moss"), Entry("Moss"), Entry("Moss")}),
                                       tables);
    f.tavin.SetCnt(5);
    f.combat.CollectMatchOrbs(Orbs({{ElementType::Fire, 3}}));
    f.combat.MakeAttacksAndCheckAliens(0, GameMode::PVP);
    EXPECT_FALSE(f.Enemy(0).IsAlive());
    EXPECT_EQ(f.EnemyModel(1).CurrentEnergy, -50);
    EXPECT_EQ(f.EnemyModel(2).CurrentEnergy, 100);
    EXPECT_EQ(f.tavin.Cnt(), 6);
    EXPECT_EQ(f.Last().alienAttackers.at(1).AlienDefenderDamage.at(0).Item1.squadPosition, 1);
}

// Kept as the server runs it: both squads dead after one move gives the PvP win to the
// Ally (the Enemy is named first, then the Enemy's defeat overwrites it).
TEST_F(CombatResolverTest, BothSquadsDeadGivesThePvpWinToTheAlly) {
    const auto tables = TablesBuilder().Specie("Moss", ElementType::Plant, UltimateType::AreaAttack, Stats{1, 10});
    CombatFixture<PVPCombatResolver> pvp(Pvp({Entry("Moss")}, {Entry("Moss")}), tables);
    pvp.Ally(0).ReceiveDamage(10);
    pvp.combat.CheckAliensDead();
    EXPECT_TRUE(pvp.Last().gameFinished);
    EXPECT_EQ(pvp.Last().winner, GroupType::Enemy);
    pvp.Enemy(0).ReceiveDamage(10);
    pvp.combat.CheckAliensDead();
    EXPECT_EQ(pvp.Last().winner, GroupType::Ally);
    EXPECT_EQ(pvp.combat.Winner(), GroupType::Ally);
}

TEST_F(CombatResolverTest, ARefusedUltimateStillOpensAStep) {
    const auto tables = TablesBuilder().Specie("Moss", ElementType::Plant, UltimateType::AreaAttack, Stats{1, 100, 5, 40});
    CombatFixture<PVPCombatResolver> f(Pvp({Entry("Moss")}, {Entry("Moss")}), tables);
    int opened = 0;
    f.combat.OnNewGameSnapshot.Add([&] { ++opened; });
    f.Enemy(0).FillUltimate(); // ready, but the Enemy is not acting
    f.combat.MakeUltimateAttack(GroupType::Enemy, 0, 0);
    f.combat.MakeUltimateAttack(GroupType::Ally, 0, 0); // acting, not ready
    f.combat.MakeUltimateAttack(GroupType::Ally, 7, 0); // no such creature
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(f.history.GameSnapshots().size(), 4u);
    EXPECT_TRUE(f.Last().alienUltimateAttackers.empty());
    EXPECT_EQ(f.AllyModel(0).CurrentEnergy, 100);
    EXPECT_TRUE(f.Enemy(0).UltimateAvailable());
    ASSERT_TRUE(f.Last().player1Aliens);
    EXPECT_EQ(f.Last().player1Aliens->gameAliens.size(), 1u);

    f.Ally(0).FillUltimate();
    f.combat.MakeUltimateAttack(GroupType::Ally, 0, 0);
    ASSERT_EQ(f.Last().alienUltimateAttackers.size(), 1u);
    EXPECT_TRUE(f.Last().player1Aliens->gameAliens[0].ultimateDoneInThisTurn);
    EXPECT_EQ(f.AllyModel(0).CurrentMagic, 0.0f);
    EXPECT_EQ(f.EnemyModel(0).CurrentEnergy, 60);
}

TEST_F(CombatResolverTest, AContinueRevivesTheAllySquadInANewStep) {
    const auto tables = TablesBuilder().Specie("Moss", ElementType::Plant, UltimateType::AreaAttack, Stats{1, 100});
    CombatFixture<PVECombatResolver> f(Pve({Entry("Moss"), Entry("Moss")}, {{Entry("Moss")}}), tables);
    f.Ally(0).ReceiveDamage(150);
    f.Ally(1).ReceiveDamage(30);
    f.Ally(1).GetGameAlienModel().CurrentMagic = 3.0f;
    f.combat.RefillAllyAliensEnergy();
    EXPECT_EQ(f.history.GameSnapshots().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(f.Ally(i).IsAlive());
        EXPECT_EQ(f.Last().player1Aliens->gameAliens[static_cast<std::size_t>(i)].alienModel.CurrentEnergy, 100);
    }
    EXPECT_EQ(f.AllyModel(1).CurrentMagic, 3.0f);
}

TEST_F(CombatResolverTest, TheGroupSnapshotFollowsItsSquad) {
    const auto tables = TablesBuilder().Specie("Moss", ElementType::Plant, UltimateType::AreaAttack, Stats{1, 100});
    CombatFixture<PVECombatResolver> f(Pve({Entry("Moss"), Entry("Moss")}, {{Entry("Moss")}}), tables);
    AlienGroupSnapshot group;
    group.gameAliens.resize(3);
    group.gameAliens[0].ultimateDoneInThisTurn = true;
    group.gameAliens[0].squadPosition = 9;
    CombatResolver::RefreshAlienGroupSnapshotModel(group, f.combat.AllyAliens());
    ASSERT_EQ(group.gameAliens.size(), 2u);
    EXPECT_TRUE(group.gameAliens[0].ultimateDoneInThisTurn); // kept members
    EXPECT_EQ(group.gameAliens[0].squadPosition, 9);
    EXPECT_EQ(group.gameAliens[1].alienModel.CurrentEnergy, 100);
    group.gameAliens.pop_back();
    CombatResolver::RefreshAlienGroupSnapshotModel(group, f.combat.AllyAliens());
    ASSERT_EQ(group.gameAliens.size(), 2u);
    EXPECT_EQ(group.gameAliens[1].squadPosition, 1); // appended
}

} // namespace
} // namespace battle
