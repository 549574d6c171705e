#include "BattleTestSupport.h"

#include "battle/rules/PVECombatResolver.h"

namespace battle {
namespace {

using namespace battle::test;
using board::test::ScriptedRandom;

class PveRoundsTest : public BattleTest {
protected:
    // Keys all 0 (enemies act in squad order) and every drawn target index 0.
    void SetUp() override {
        BattleTest::SetUp();
        BattleRandom::SetPveForTests(std::make_unique<ScriptedRandom>());
    }
};

TablesBuilder RoundTables() {
    return TablesBuilder()
        .Specie("Ember", ElementType::Fire, UltimateType::AreaAttack, Stats{50, 300, 99})
        .Specie("Gnat", ElementType::Plant, UltimateType::AreaAttack, Stats{1, 10})
        .Specie("Brute", ElementType::Water, UltimateType::AreaAttack, Stats{10, 1000, 10, 30, 6})
        .Specie("Sting", ElementType::Light, UltimateType::AreaAttack, Stats{10, 1000, 10, 30, 99});
}

void ClearRound(CombatFixture<PVECombatResolver>& f) {
    f.NewStep();
    f.combat.CollectMatchOrbs(Orbs({{ElementType::Fire, 3}}));
    f.combat.MakeAttacksAndCheckAliens(-1, GameMode::PVP);
}

// Three rounds of one Gnat each: a won round shows the next round's number and squad in
// its step; the last one finishes the battle in the step that wins it.
TEST_F(PveRoundsTest, RoundsFollowEachOtherUntilTheLastIsWon) {
    CombatFixture<PVECombatResolver> f(Pve({Entry("Ember")}, {{Entry("Gnat")}, {Entry("Gnat"), Entry("Gnat")}, {Entry("Gnat")}}),
                                       RoundTables());
    ClearRound(f);
    EXPECT_EQ(f.Last().currentRound, 2);
    ASSERT_TRUE(f.Last().PVEnewRoundAliens);
    EXPECT_EQ(f.Last().PVEnewRoundAliens->gameAliens.size(), 2u);
    EXPECT_EQ(f.Last().player2Aliens->gameAliens.size(), 1u); // the beaten squad, as it fell
    EXPECT_FALSE(f.Last().player2Aliens->gameAliens[0].alienModel.Alive);
    EXPECT_FALSE(f.Last().gameFinished);
    EXPECT_EQ(f.combat.ActualRound(), 2);

    // One attacker, two Gnats: the round goes on; the next step shows the new squad.
    ClearRound(f);
    EXPECT_EQ(f.Last().currentRound, 1);
    EXPECT_FALSE(f.Last().PVEnewRoundAliens);
    EXPECT_EQ(f.Last().player2Aliens->gameAliens.size(), 2u);
    ClearRound(f);
    EXPECT_EQ(f.Last().currentRound, 3);

    ClearRound(f);
    EXPECT_EQ(f.Last().currentRound, 1);
    EXPECT_TRUE(f.Last().finalRound);
    EXPECT_TRUE(f.Last().gameFinished);
    EXPECT_EQ(f.Last().winner, GroupType::Ally);
    EXPECT_FALSE(f.Last().PVEnewRoundAliens);
    EXPECT_TRUE(f.combat.FinalRound());
}

TEST_F(PveRoundsTest, ASingleRoundEndsTheBattleAtOnce) {
    CombatFixture<PVECombatResolver> f(Pve({Entry("Ember")}, {{Entry("Gnat")}}), RoundTables());
    ClearRound(f);
    EXPECT_TRUE(f.Last().finalRound);
    EXPECT_TRUE(f.Last().gameFinished);
    EXPECT_EQ(f.Last().currentRound, 1);
}

// Brute (cooldown 2, strength 1.5) starts with its ultimate full; Sting (cooldown 1,
// strength 2). Phase 1: Brute's ultimate first, 30 shared over two allies = 15 each; then
// only Sting's cooldown runs out: 2 x 1 = 2 orbs x attack 10 = 20 on the first ally.
// Phase 2: Brute attacks with 1.5 x 2 = 3 orbs (30), then Sting again (20).
TEST_F(PveRoundsTest, EnemiesAnswerWithUltimatesThenAttacksByCooldown) {
    std::vector<data::AlienData> enemies = {Entry("Brute"), Entry("Sting")};
    enemies[0].Every = 2;
    enemies[0].Cabronity = 1.5f;
    enemies[1].Every = 1;
    enemies[1].Cabronity = 2.0f;
    CombatFixture<PVECombatResolver> f(Pve({Entry("Ember"), Entry("Ember")}, {enemies}), RoundTables());
    EXPECT_EQ(f.EnemyModel(0).Mana, 6.0f); // enemies use EnemyMana
    EXPECT_EQ(f.AllyModel(0).Mana, 99.0f);
    f.Enemy(0).FillUltimate();

    f.NewStep();
    f.combat.MakeAttacksAndCheckAliens(-1, GameMode::PVP);
    ASSERT_EQ(f.Last().alienUltimateAttackers.size(), 1u);
    EXPECT_EQ(f.Last().alienUltimateAttackers[0].AlienUltimateAttack.Attacker.squadPosition, 0);
    EXPECT_TRUE(f.Last().player2Aliens->gameAliens[0].ultimateDoneInThisTurn);
    EXPECT_EQ(f.EnemyModel(0).CurrentMagic, 0.0f);
    ASSERT_EQ(f.Last().alienAttackers.size(), 1u);
    EXPECT_EQ(f.Last().alienAttackers[0].Attacker.squadPosition, 1);
    EXPECT_EQ(f.Last().alienAttackers[0].AlienDefenderDamage.at(0).Item2, (AlienDamage{20, 2.0f}));
    EXPECT_EQ(f.AllyModel(0).CurrentEnergy, 300 - 15 - 20);
    EXPECT_EQ(f.AllyModel(1).CurrentEnergy, 300 - 15);
    EXPECT_EQ(f.Last().player1Aliens->gameAliens[0].alienModel.CurrentEnergy, 265);

    f.NewStep();
    f.combat.MakeAttacksAndCheckAliens(-1, GameMode::PVP);
    EXPECT_TRUE(f.Last().alienUltimateAttackers.empty());
    ASSERT_EQ(f.Last().alienAttackers.size(), 2u);
    EXPECT_EQ(f.Last().alienAttackers[0].AlienDefenderDamage.at(0).Item2, (AlienDamage{30, 3.0f}));
    EXPECT_EQ(f.Last().alienAttackers[1].AlienDefenderDamage.at(0).Item2, (AlienDamage{20, 2.0f}));
    EXPECT_EQ(f.AllyModel(0).CurrentEnergy, 265 - 50);
}

// Enemies killed by the player do not answer, and a new round's squad does not act in the
// step that brings it.
TEST_F(PveRoundsTest, DeadAndNewEnemiesDoNotAnswer) {
    std::vector<data::AlienData> second = {Entry("Sting")};
    second[0].Every = 1;
    second[0].Cabronity = 1.0f;
    std::vector<data::AlienData> first = {Entry("Gnat")};
    first[0].Every = 1;
    CombatFixture<PVECombatResolver> f(Pve({Entry("Ember")}, {first, second}), RoundTables());
    ClearRound(f);
    EXPECT_EQ(f.Last().alienAttackers.size(), 1u); // the player's attack only
    EXPECT_EQ(f.AllyModel(0).CurrentEnergy, 300);
    f.NewStep();
    f.combat.MakeAttacksAndCheckAliens(-1, GameMode::PVP);
    EXPECT_EQ(f.AllyModel(0).CurrentEnergy, 290); // 1 x 1 orb x attack 10
    EXPECT_EQ(f.Last().alienAttackers.size(), 1u);
}

} // namespace
} // namespace battle
