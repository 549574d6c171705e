#include "BattleTestSupport.h"

#include "battle/rules/PVECombatResolver.h"
#include "battle/rules/PVPCombatResolver.h"

namespace battle {
namespace {

using namespace battle::test;

class UltimateResolverTest : public BattleTest {};

// Each ultimate through the combat rules, as a tap resolves it: a new step, the user's
// magic back to 0, the effect recorded in the step's ultimate.
template <class Resolver>
const AlienUltimate* Use(CombatFixture<Resolver>& f, int user, int focus) {
    f.Ally(user).FillUltimate();
    f.combat.MakeUltimateAttack(GroupType::Ally, user, focus);
    const auto& ultimates = f.Last().alienUltimateAttackers;
    return ultimates.empty() ? nullptr : &ultimates.back();
}

TablesBuilder HealTables(int power) {
    return TablesBuilder()
        .Specie("Healer", ElementType::Plant, UltimateType::AreaHeal, Stats{1, 100, 5, power})
        .Specie("Mender", ElementType::Plant, UltimateType::SingleHeal, Stats{1, 100, 5, power})
        .Specie("Big", ElementType::Water, UltimateType::AreaAttack, Stats{1, 200})
        .Gameplay("k_PVPhealMultiplier", 1.2f);
}

// Power 100 over 3 living allies: 33 each in integer division (1 lost); in PvP
// ceiling(1.2 x 33) = ceiling(39.6) = 40. The dead ally gets nothing and stays dead.
TEST_F(UltimateResolverTest, AreaHealSharesThePowerAmongTheLiving) {
    for (const auto& [mode, each] : {std::pair{GameMode::PVE, 33}, std::pair{GameMode::PVP, 40}}) {
        const std::vector<data::AlienData> squad = {Entry("Healer"), Entry("Big"), Entry("Big"), Entry("Big")};
        auto run = [&, each = each](auto& f) {
            for (int i = 0; i < 4; ++i) f.Ally(i).ReceiveDamage(90);
            f.Ally(3).ReceiveDamage(200);
            const AlienUltimate* ultimate = Use(f, 0, -1);
            ASSERT_NE(ultimate, nullptr);
            EXPECT_TRUE(ultimate->isHeal);
            const auto& heals = ultimate->AlienUltimateAttack.AlienDefenderDamage;
            ASSERT_EQ(heals.size(), 3u);
            for (const DefenderDamage& heal : heals) {
                EXPECT_EQ(heal.Item2, (AlienDamage{each, 0.0f}));
                // Taken before the heal.
                EXPECT_EQ(heal.Item1.alienModel.CurrentEnergy, heal.Item1.squadPosition == 0 ? 10 : 110);
            }
            EXPECT_EQ(f.AllyModel(0).CurrentEnergy, std::min(10 + each, 100));
            EXPECT_EQ(f.AllyModel(1).CurrentEnergy, 110 + each);
            EXPECT_FALSE(f.Ally(3).IsAlive());
        };
        if (mode == GameMode::PVP) {
            CombatFixture<PVPCombatResolver> f(Pvp(squad, {Entry("Big")}), HealTables(100));
            run(f);
        } else {
            CombatFixture<PVECombatResolver> f(Pve(squad, {{Entry("Big")}}), HealTables(100));
            run(f);
        }
    }
}

// Two allies at 50/100 and 100/200, both at one half: the earlier one is healed. The
// record shows the full power even where the creature lacked less life.
TEST_F(UltimateResolverTest, SingleHealTakesTheLowestShareAndTiesGoEarlier) {
    CombatFixture<PVECombatResolver> f(Pve({Entry("Mender"), Entry("Big"), Entry("Healer")}, {{Entry("Big")}}),
                                       HealTables(50));
    f.Ally(0).ReceiveDamage(20);  // 80/100
    f.Ally(1).ReceiveDamage(100); // 100/200
    f.Ally(2).ReceiveDamage(50);  // 50/100
    const AlienUltimate* ultimate = Use(f, 0, -1);
    ASSERT_NE(ultimate, nullptr);
    const auto& heals = ultimate->AlienUltimateAttack.AlienDefenderDamage;
    ASSERT_EQ(heals.size(), 1u);
    EXPECT_EQ(heals[0].Item1.squadPosition, 1);
    EXPECT_EQ(heals[0].Item2, (AlienDamage{50, 0.0f}));
    EXPECT_EQ(f.AllyModel(1).CurrentEnergy, 150);
    EXPECT_EQ(f.AllyModel(2).CurrentEnergy, 50);

    f.Ally(0).ReceiveDamage(55); // 25/100, missing 75 of which 50 come back
    const AlienUltimate* second = Use(f, 0, -1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->AlienUltimateAttack.AlienDefenderDamage.at(0).Item1.squadPosition, 0);
    EXPECT_EQ(f.AllyModel(0).CurrentEnergy, 75);

    CombatFixture<PVECombatResolver> alone(Pve({Entry("Mender")}, {{Entry("Big")}}), HealTables(50));
    alone.Ally(0).ReceiveDamage(20); // missing 20 of the 50 given
    const AlienUltimate* capped = Use(alone, 0, -1);
    ASSERT_NE(capped, nullptr);
    EXPECT_EQ(alone.AllyModel(0).CurrentEnergy, 100);
    EXPECT_EQ(capped->AlienUltimateAttack.AlienDefenderDamage.at(0).Item2.Damage, 50);
}

// Mended: with nobody alive to heal, the single heal records nothing, as the single
// attack does without a target. The step is still opened and the magic spent.
TEST_F(UltimateResolverTest, SingleHealWithNobodyAliveRecordsNothing) {
    CombatFixture<PVPCombatResolver> f(Pvp({Entry("Mender")}, {Entry("Big")}), HealTables(50));
    f.Ally(0).FillUltimate();
    f.Ally(0).ReceiveDamage(100);
    f.combat.MakeUltimateAttack(GroupType::Ally, 0, -1);
    EXPECT_EQ(f.history.GameSnapshots().size(), 2u);
    EXPECT_TRUE(f.Last().alienUltimateAttackers.empty());
    EXPECT_EQ(f.AllyModel(0).CurrentMagic, 0.0f);
}

TablesBuilder AttackTables() {
    return TablesBuilder()
        .Specie("Striker", ElementType::Fire, UltimateType::SingleAttack, Stats{1, 100, 5, 60})
        .Specie("Blaster", ElementType::Fire, UltimateType::AreaAttack, Stats{1, 100, 5, 90})
        .Specie("Moss", ElementType::Plant, UltimateType::AreaAttack, Stats{1, 100})
        .Specie("Drop", ElementType::Water, UltimateType::AreaAttack, Stats{1, 100})
        .Damage(ElementType::Water, ElementType::Fire, 2.0f);
}

struct FocusCase {
    const char* name;
    int focus;
    std::vector<int> dead;   // enemy positions killed first
    int startPosition;       // of the sequence
    int expectedTarget;      // squad position hit; -1 nothing recorded
    int positionAfter;
};

// The sequence is drawn only when the focus is missing or dead: Next(0, living) among the
// living rivals in squad order. Position 0 holds 223 (x 2 / 256 = 1.74), position 4 holds
// 129 (x 3 / 256 = 1.51).
const FocusCase k_focus[] = {
    {"LivingFocusNoDraw", 2, {}, 0, 2, 0},
    {"DeadFocusDrawsAmongThreeLiving", 0, {0}, 4, 2, 5},   // living 1, 2, 3: index 1
    {"NoFocusDraws", -1, {1, 2}, 0, 3, 1},                 // living 0, 3: index 1
    {"FocusPastTheSquadDraws", 9, {0, 2}, 0, 3, 1},        // living 1, 3: index 1
    {"DeadFocusNobodyAliveStaysTheTarget", 1, {0, 1, 2, 3}, 0, 1, 0},
    {"NoFocusNobodyAliveRecordsNothing", -1, {0, 1, 2, 3}, 0, -1, 0},
};

TEST_F(UltimateResolverTest, SingleAttackDrawsOnlyWithoutALivingFocus) {
    for (const FocusCase& c : k_focus) {
        CombatFixture<PVPCombatResolver> f(
            Pvp({Entry("Striker")}, {Entry("Moss"), Entry("Moss"), Entry("Moss"), Entry("Moss")}), AttackTables());
        for (const int position : c.dead) f.Enemy(position).ReceiveDamage(100);
        f.tavin.SetCnt(c.startPosition);
        const AlienUltimate* ultimate = Use(f, 0, c.focus);
        EXPECT_EQ(f.tavin.Cnt(), c.positionAfter) << c.name;
        if (c.expectedTarget < 0) {
            EXPECT_EQ(ultimate, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(ultimate, nullptr) << c.name;
        EXPECT_FALSE(ultimate->isHeal) << c.name;
        const auto& hits = ultimate->AlienUltimateAttack.AlienDefenderDamage;
        ASSERT_EQ(hits.size(), 1u) << c.name;
        EXPECT_EQ(hits[0].Item1.squadPosition, c.expectedTarget) << c.name;
        EXPECT_EQ(hits[0].Item2, (AlienDamage{60, 1.0f})) << c.name;
    }
}

// Power 90 on two living rivals with multipliers 1 and 2: 45 and 90. A dead rival is
// not among the targets.
TEST_F(UltimateResolverTest, AreaAttackHitsEveryLivingRival) {
    CombatFixture<PVPCombatResolver> f(Pvp({Entry("Blaster")}, {Entry("Moss"), Entry("Moss"), Entry("Drop")}),
                                       AttackTables());
    f.Enemy(0).ReceiveDamage(100);
    const AlienUltimate* ultimate = Use(f, 0, -1);
    ASSERT_NE(ultimate, nullptr);
    const auto& hits = ultimate->AlienUltimateAttack.AlienDefenderDamage;
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Item2, (AlienDamage{45, 1.0f}));
    EXPECT_EQ(hits[1].Item2, (AlienDamage{90, 1.0f}));
    EXPECT_EQ(f.EnemyModel(1).CurrentEnergy, 55);
    EXPECT_EQ(f.EnemyModel(2).CurrentEnergy, 10);
    EXPECT_EQ(ultimate->AlienUltimateAttack.Attacker.alienModel.CurrentMagic, 0.0f); // used before the effect
    EXPECT_TRUE(f.Last().player1Aliens->gameAliens[0].ultimateDoneInThisTurn);
}

} // namespace
} // namespace battle
