// The combat replay of a match against another player: the acting row
// follows the turn, the winners celebrate for 2 s before the result, hits
// give no magic and drop nothing, projectiles leave from the collect point.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestNames.h"
#include "battle/view/ProjectileManager.h"
#include "pvecombat/CombatRig.h"

namespace pvecombat_test {
namespace {

using battle::GameAlienController;
using Rig = CombatRig<battle::PVPCombatManager>;

// Damages the alien directly through its controller, with no Attack coroutine, so a whole squad
// can fall between two frames.
void Kill(GameAlienController& alien) {
    alien.ReceiveDamage(1000, board::ElementType::Fire, alien.AlienType(), false, false);
}

TEST(PVPCombatManager, NoSideActsBeforeTheFirstTurnAndOnlyTheActingSideUsesAnUltimate) {
    Rig rig;
    rig.Build();
    // The two rows focus different positions, 1 and 2, so the number returned later tells which
    // row was read.
    rig.enemyRow->SetFocusedAlien(&rig.Enemy(1));
    rig.allyRow->SetFocusedAlien(&rig.Ally(2));
    // Charged before any turn, so the two refusals below can only come from the turn and not from
    // an empty bar.
    rig.Enemy(0).FillUltimate();

    EXPECT_FALSE(rig.manager->IsPlayerTurn(GroupType::Ally));
    EXPECT_FALSE(rig.manager->IsPlayerTurn(GroupType::Enemy));
    // Both rows have a focus by now, yet -1 is returned until a side acts.
    EXPECT_EQ(rig.manager->GetFocusedAlienPosition(), -1);
    rig.manager->MakeUltimateAttack(rig.Enemy(0), -1);
    EXPECT_FALSE(rig.manager->IsUsingUltimate());

    rig.manager->SetAlienTurn(GroupType::Ally, 1);
    EXPECT_TRUE(rig.manager->IsPlayerTurn(GroupType::Ally));
    EXPECT_EQ(rig.manager->GetFocusedAlienPosition(), 1) << "the rival row's focus";
    rig.manager->MakeUltimateAttack(rig.Enemy(0), -1);
    EXPECT_FALSE(rig.manager->IsUsingUltimate()) << "not the rival's turn";

    rig.manager->SetAlienTurn(GroupType::Enemy, 2);
    EXPECT_TRUE(rig.manager->IsPlayerTurn(GroupType::Enemy));
    EXPECT_EQ(rig.manager->GetFocusedAlienPosition(), 2);
    // Same alien and same charge as in the two refused calls; only the turn has changed.
    rig.manager->MakeUltimateAttack(rig.Enemy(0), -1);
    EXPECT_TRUE(rig.manager->IsUsingUltimate());
}

TEST(PVPCombatManager, ARivalUltimateShowsTheCinematicsAllyLook) {
    Rig rig;
    rig.Build();
    engine::GameObject& card = rig.AddCinematic();
    rig.manager->SetAlienTurn(GroupType::Enemy, 2);
    rig.Enemy(1).FillUltimate();
    rig.manager->MakeUltimateAttack(rig.Enemy(1), -1);
    EXPECT_TRUE(card.Parent()->ActiveSelf());
    // A scale of 1 on every axis means the card is not mirrored, although a rival fired the
    // ultimate.
    EXPECT_EQ(card.LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
}

// One row per losing side. The celebration count is 3 when the local squad wins and 0 when the
// rival does, so only local winners play that clip.
struct ResultCase {
    std::string name;
    GroupType dead;
    bool localWon;
    int celebrating;  // phase-2 celebration clips playing
};

class PVPCombatResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(PVPCombatResult, TheWinnersCelebrateForTwoSecondsBeforeTheResult) {
    const ResultCase& c = GetParam();
    Rig rig;
    rig.Build();
    rig.manager->SetAlienTurn(GroupType::Ally, 1);
    std::vector<std::pair<bool, double>> results;
    // Taken before the kills, so the measured delay covers everything from the last blow to the
    // event.
    const double start = rig.Now();
    rig.manager->OnPlayerWin.Add([&](bool won) { results.emplace_back(won, rig.Now() - start); });

    GameAlienController& winner = c.dead == GroupType::Ally ? rig.Enemy(0) : rig.Ally(0);
    winner.FillUltimate();
    // Reads the bar afresh on each call, since the test expects it on during the celebration and
    // off after it.
    const auto ready = [&] { return winner.View()->m_chargedUltimateBar->ActiveSelf(); };
    // All three fall before a frame runs, so the manager meets a fully dead squad on its next
    // update.
    for (int i = 0; i < 3; ++i) Kill(c.dead == GroupType::Ally ? rig.Ally(i) : rig.Enemy(i));
    rig.rig.Frames(1);
    EXPECT_EQ(rig.rig.Playing(Rig::k_phase2Celebration), c.celebrating);
    rig.rig.RunFor(1.9);
    EXPECT_TRUE(results.empty());
    // Ally is expected in both rows here; only the LocalSquadDies row goes on to show the value
    // changing, to Enemy.
    EXPECT_EQ(rig.manager->Winner(), GroupType::Ally) << "unchanged while they celebrate";
    EXPECT_TRUE(ready());
    // One frame, 1.9 s and 0.2 s add up to just over 2.1 s, past the 2 s mark. Exactly one result
    // also rules out a repeated event.
    rig.rig.RunFor(0.2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, c.localWon);
    EXPECT_GE(results[0].second, 2.0);
    EXPECT_EQ(rig.manager->Winner(), c.localWon ? GroupType::Ally : GroupType::Enemy);
    EXPECT_FALSE(ready()) << "the winners' ready look paused";
}

INSTANTIATE_TEST_SUITE_P(Sides, PVPCombatResult,
                         ::testing::Values(ResultCase{"RivalSquadDies", GroupType::Enemy, true, 3},
                                           ResultCase{"LocalSquadDies", GroupType::Ally, false, 0}),
                         testnames::RowName{});

TEST(PVPCombatManager, HitsGiveNoMagicAndDropNothingAndProjectilesLeaveTheCollectPoint) {
    Rig rig;
    rig.Build();
    rig.manager->SetAlienTurn(GroupType::Ally, 1);
    int drops = 0;
    rig.manager->OnEnemyAlienDie.Add([&](GameAlienController&) { ++drops; });
    // Read before the attack starts, so nothing the attack does to the ally can shift the expected
    // point.
    const engine::Vector3 expected = rig.Ally(0).GetCollectAndShootPoint();

    rig.manager->StartCoroutine(rig.manager->Attack(
        Entry(GroupType::Ally, 0), {Hit(Entry(GroupType::Enemy, 0), 10, 4.5f), Hit(Entry(GroupType::Enemy, 1), 500)},
        false, 0.f));
    // Stops early in the attack, while projectiles still exist to be inspected.
    rig.rig.RunFor(0.45);
    const auto projectiles = rig.rig.Engine().FindObjectsOfType<battle::ProjectileManager>();
    ASSERT_FALSE(projectiles.empty());
    // The start position and offset together lie 0.1 short of the collect point in z, so that step
    // is added back before comparing.
    const engine::Vector3 spawn =
        projectiles[0]->m_startPosition + projectiles[0]->offset + engine::Vector3{0.f, 0.f, 0.1f};
    EXPECT_NEAR(spawn.x, expected.x, 1e-4f);
    EXPECT_NEAR(spawn.y, expected.y, 1e-4f);
    EXPECT_NEAR(spawn.z, expected.z, 1e-4f);

    rig.rig.RunFor(1.5);
    // The death is checked first: without it, zero drops would prove nothing.
    EXPECT_FALSE(rig.Enemy(1).IsAlive());
    EXPECT_EQ(drops, 0);
    EXPECT_FLOAT_EQ(rig.Enemy(0).GetAlienModel().CurrentMagic, 0.f);
}

}  // namespace
}  // namespace pvecombat_test
