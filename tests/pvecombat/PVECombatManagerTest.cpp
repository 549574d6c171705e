// The combat replay against the computer: banners and rounds, the enemy
// phase, the result with its celebrations, the magic hit enemies take, the
// sync log, projectile start points and the drop of a killed enemy, on rows
// built from a hand-built last combat snapshot at 60 frames a second.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestNames.h"
#include "battle/view/ProjectileManager.h"
#include "logging/Logger.h"
#include "pvecombat/CombatRig.h"

namespace pvecombat_test {
namespace {

using battle::GameAlienController;
using Rig = CombatRig<battle::PVECombatManager>;

constexpr double k_frame = 1.0 / 60.0;

// "At": not before, at most three frames after.
void ExpectAt(double actual, double expected, const std::string& what) {
    // The tiny margin absorbs rounding in summed frame times. An expected 2.0 accepts roughly 2.0
    // to 2.05, three frames being 0.05 s; anything earlier fails, because a wait must not end
    // short.
    EXPECT_GE(actual, expected - 1e-6) << what;
    EXPECT_LE(actual, expected + 3 * k_frame + 1e-6) << what;
}

bool Logged(const logging::ScopedLogCapture& log, const std::string& part) {
    for (const std::string& text : log.Texts()) {
        if (text.find(part) != std::string::npos) return true;
    }
    return false;
}

// 1000 is far beyond the 100 energy a creature starts with, so a single call kills it.
void Kill(GameAlienController& alien) {
    alien.ReceiveDamage(1000, board::ElementType::Fire, alien.AlienType(), false, true);
}

// An empty row answers false for either value, so a row that was never built cannot pass as hidden
// or as shown.
bool AllVisible(const battle::GameAlienGroup& row, bool visible) {
    for (const auto& alien : row.AllAliens()) {
        if (alien->GetGameObject().ActiveSelf() != visible) return false;
    }
    return !row.AllAliens().empty();
}

// What the banner showed, each change with its time from Init, and when the
// round callbacks came.
struct BannerRun {
    // Filled by watching the banner, while the two lists below are filled by event handlers; the
    // banner test therefore keeps two separate runs.
    std::vector<std::pair<std::string, double>> shown;
    std::vector<double> nextRound;
    std::vector<double> endRound;
};

// Fills `shown` alone. The text already on the banner at the start is not recorded, only changes
// from it, and the label is looked at once a frame, so a change is dated to the end of the frame
// it appears in.
BannerRun RunBanner(Rig& rig, double seconds, double start) {
    BannerRun run;
    std::string current = rig.Banner();
    for (double t = 0.0; t < seconds; t += k_frame) {
        rig.rig.Frames(1);
        if (rig.Banner() != current) {
            current = rig.Banner();
            run.shown.emplace_back(current, rig.Now() - start);
        }
    }
    return run;
}

// Times count from just before Build. A change to the empty string means that the banner was
// hidden.
struct BannerCase {
    std::string name;
    int rounds;
    bool showRounds;
    std::vector<std::pair<std::string, double>> shown;  // after the text set inside Init
    std::string shownAtInit;
    std::vector<double> nextRound;
    std::vector<double> endRound;
};

class PVECombatBanner : public ::testing::TestWithParam<BannerCase> {};

TEST_P(PVECombatBanner, ShowsTheLevelThenTheFirstRoundAndBringsTheEnemiesOn) {
    const BannerCase& c = GetParam();
    Rig rig(c.rounds);
    // Taken before Build, so a callback fired inside Init counts as time 0, as in the NoBanner
    // case.
    const double start = rig.Now();
    BannerRun run;
    // Subscribed before Build, because without a banner OnNextRound already fires inside Init and
    // would be missed afterwards.
    rig.manager->OnNextRound.Add([&] { run.nextRound.push_back(rig.Now() - start); });
    rig.manager->OnEndRound.Add([&] { run.endRound.push_back(rig.Now() - start); });
    logging::ScopedLogCapture log;
    rig.Build(3, c.showRounds);

    EXPECT_EQ(rig.Banner(), c.shownAtInit);
    // Holds right after Build in the case without a banner as well.
    EXPECT_TRUE(rig.manager->m_showingRound);
    EXPECT_TRUE(AllVisible(*rig.enemyRow, !c.showRounds)) << "built hidden while a banner comes";
    // Five seconds outlast the longest case, whose banner goes at 4.0, so an unexpected further
    // change would be caught too.
    const BannerRun later = RunBanner(rig, 5.0, start);
    // The counts are asserted first, here and for both callbacks, because the loops index the two
    // lists together.
    ASSERT_EQ(later.shown.size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
        EXPECT_EQ(later.shown[i].first, c.shown[i].first);
        ExpectAt(later.shown[i].second, c.shown[i].second, c.shown[i].first);
    }
    ASSERT_EQ(run.nextRound.size(), c.nextRound.size());
    for (std::size_t i = 0; i < c.nextRound.size(); ++i) ExpectAt(run.nextRound[i], c.nextRound[i], "OnNextRound");
    ASSERT_EQ(run.endRound.size(), c.endRound.size());
    for (std::size_t i = 0; i < c.endRound.size(); ++i) ExpectAt(run.endRound[i], c.endRound[i], "OnEndRound");
    EXPECT_TRUE(AllVisible(*rig.enemyRow, true));
    EXPECT_EQ(rig.manager->m_totalRounds, c.rounds);
    EXPECT_EQ(Logged(log, "the match has no enemy round"), c.rounds == 0);
}

// Each text stays for 2 s. A single round goes from the level straight to the fight at 2.0; with
// three rounds OnEndRound fires at 2.0 as "ROUND 1/3" replaces the level, and OnNextRound at 4.0.
INSTANTIATE_TEST_SUITE_P(
    Rounds, PVECombatBanner,
    ::testing::Values(BannerCase{"OneRound", 1, true, {{"", 2.0}}, "LEVEL 3", {2.0}, {}},
                      BannerCase{"ThreeRounds", 3, true, {{"ROUND 1/3", 2.0}, {"", 4.0}}, "LEVEL 3", {4.0}, {2.0}},
                      // A titan battle: no banner, the enemies come on inside Init.
                      BannerCase{"NoBanner", 1, false, {}, "", {0.0}, {}},
                      // A match without rounds is logged; the row is built from the snapshot.
                      BannerCase{"NoRounds", 0, true, {{"", 2.0}}, "LEVEL 3", {2.0}, {}}),
    testnames::RowName{});

TEST(PVECombatManager, TheNextRoundShowsItsBannerAndRebuildsTheEnemiesFromTheSnapshot) {
    Rig rig(3);
    rig.Build(3, true);
    // Passes the 4.0 s opening of a three-round match, so the first round's enemies are on before
    // they are killed.
    rig.rig.RunFor(4.2);
    int wins = 0;
    rig.manager->OnPlayerWin.Add([&](bool) { ++wins; });

    for (int i = 0; i < 3; ++i) Kill(rig.Enemy(i));
    // Clearing a round that is not the last raises this flag and advances the counter, but reports
    // no win.
    EXPECT_TRUE(rig.manager->m_startNewRound);
    EXPECT_EQ(rig.manager->CurrentRound(), 2);
    EXPECT_FALSE(rig.manager->FinalRound());
    EXPECT_EQ(wins, 0);

    // Two creatures instead of three, one with a cooldown, so a rebuilt row cannot be mistaken for
    // the old one.
    auto next = Squad(GroupType::Enemy, 2);
    next[1].alienModel.PVECurrentCooldown = 2;
    rig.Last().PVEnewRoundAliens = battle::AlienGroupSnapshot{next};
    rig.Last().player2Aliens = battle::AlienGroupSnapshot{next};
    int nextRounds = 0;
    rig.manager->OnNextRound.Add([&] { ++nextRounds; });
    logging::ScopedLogCapture log;
    // The test takes the controlling side's part here: it lowers the flag and starts the banner
    // itself.
    rig.manager->m_startNewRound = false;
    rig.manager->StartCoroutine(rig.manager->ShowRoundText());
    EXPECT_EQ(rig.Banner(), "ROUND 2/3");
    // Together with the 0.15 s below this brackets the 2 s banner: nothing at 1.9, the new round
    // by 2.05.
    rig.rig.RunFor(1.9);
    EXPECT_EQ(nextRounds, 0);
    rig.rig.RunFor(0.15);
    EXPECT_EQ(nextRounds, 1);
    EXPECT_EQ(rig.Banner(), "");
    ASSERT_EQ(rig.enemyRow->AllAliens().size(), 2u);
    EXPECT_EQ(rig.enemyRow->Aliens().size(), 2u);
    // The dead count belongs to the row's present creatures; carried over from the three kills it
    // would end the new round too early.
    EXPECT_EQ(rig.enemyRow->AliensDead(), 0);
    EXPECT_TRUE(AllVisible(*rig.enemyRow, true));
    EXPECT_EQ(rig.Enemy(1).PVECurrentCooldown(), 2);
    EXPECT_TRUE(log.Contains("PVE     Enemies count: 2.  Allies count: 3"));

    // The last round's creatures missing from the snapshot: logged with the
    // snapshot, and the battle goes on with the row as it was.
    for (int i = 0; i < 2; ++i) Kill(rig.Enemy(i));
    EXPECT_EQ(rig.manager->CurrentRound(), 3);
    // Removes just the new round's creatures. player2Aliens keeps its two entries, so the row must
    // not be built from those without a word.
    rig.Last().PVEnewRoundAliens.reset();
    // Drops the text of the earlier round, so the matches below can only come from this one.
    log.Clear();
    rig.manager->StartCoroutine(rig.manager->ShowRoundText());
    EXPECT_EQ(rig.Banner(), "ROUND 3/3");
    rig.rig.RunFor(2.1);
    // The round still starts although its row could not be rebuilt, so the battle does not hang on
    // the banner.
    EXPECT_EQ(nextRounds, 2);
    EXPECT_TRUE(Logged(log, "could not be built"));
    EXPECT_TRUE(Logged(log, "{\"player1Aliens\":"));
    EXPECT_EQ(wins, 0);
}

// The enemy phase started now and run for `seconds`: how many attackers
// were announced at once and in all, and when the phase ended.
struct PhaseRun {
    // Read as soon as StartCoroutine returns, so it counts what the coroutine did before its first
    // wait.
    int startedAtOnce = 0;
    int started = 0;
    std::vector<double> stopped;
};

// Both handlers capture locals of this function, so they are removed before it returns; the
// manager lives on and may fire again.
PhaseRun RunEnemyPhase(Rig& rig, double seconds) {
    PhaseRun run;
    const double start = rig.Now();
    const auto started = rig.manager->OnPVEAlienStartAttacking.Add([&] { ++run.started; });
    const auto stopped = rig.manager->OnPVEAlienStopAttacking.Add([&] { run.stopped.push_back(rig.Now() - start); });
    rig.manager->StartCoroutine(rig.manager->MakePveAttacks());
    run.startedAtOnce = run.started;
    rig.rig.RunFor(seconds);
    rig.manager->OnPVEAlienStartAttacking.Remove(started);
    rig.manager->OnPVEAlienStopAttacking.Remove(stopped);
    return run;
}

TEST(PVECombatManager, TheEnemyPhaseAnnouncesEveryAttackerBeforeTheChargeWaitAndRefreshesTheCooldowns) {
    // The cooldowns become 3, 2 and 1, different for each position, so a value given to the wrong
    // creature would show.
    Rig rig;
    rig.Build(3, false);
    for (int i = 0; i < 3; ++i)
        rig.Last().player2Aliens->gameAliens[static_cast<std::size_t>(i)].alienModel.PVECurrentCooldown = 3 - i;
    // The ally's entry comes first in the list on purpose: the enemy phase has to skip it without
    // counting it as an attacker.
    rig.Last().alienAttackers = {Attacker(Entry(GroupType::Ally, 2), {Hit(Entry(GroupType::Enemy, 2), 5)}),
                                 Attacker(Entry(GroupType::Enemy, 0), {Hit(Entry(GroupType::Ally, 0), 10)}),
                                 Attacker(Entry(GroupType::Enemy, 1), {Hit(Entry(GroupType::Ally, 1), 20)})};
    EXPECT_TRUE(rig.manager->EnemiesAttack());
    const PhaseRun run = RunEnemyPhase(rig, 3.0);
    EXPECT_EQ(run.startedAtOnce, 2) << "both before the charge wait";
    EXPECT_EQ(run.started, 2);
    // The phase ends once. Its time is checked from below only, against 0.2 + 0.4 + 0.4 + 0.5 =
    // 1.5 s.
    ASSERT_EQ(run.stopped.size(), 1u);
    // The charge wait, two attacks of 0.4 s each, then k_attackDuration.
    EXPECT_GE(run.stopped[0], 0.2 + 0.4 + 0.4 + 0.5);
    // Both hits land on creatures with 100 energy: 100 - 10 = 90 and 100 - 20 = 80. The ally's hit
    // of 5 would have left enemy 2 at 95.
    EXPECT_EQ(rig.Ally(0).GetAlienModel().CurrentEnergy, 90);
    EXPECT_EQ(rig.Ally(1).GetAlienModel().CurrentEnergy, 80);
    EXPECT_EQ(rig.Enemy(2).GetAlienModel().CurrentEnergy, 100) << "the ally's entry is not the enemies'";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.Enemy(i).PVECurrentCooldown(), 3 - i);
}

TEST(PVECombatManager, WithoutEnemyAttacksThePhaseEndsAfterTheChargeWaitAlone) {
    Rig rig;
    rig.Build(3, false);
    rig.Last().player2Aliens->gameAliens[1].alienModel.PVECurrentCooldown = 4;
    // Only an ally attacks, so the list is not empty and yet EnemiesAttack has to answer false.
    rig.Last().alienAttackers = {Attacker(Entry(GroupType::Ally, 0), {Hit(Entry(GroupType::Enemy, 0), 5)})};
    EXPECT_FALSE(rig.manager->EnemiesAttack());
    const PhaseRun run = RunEnemyPhase(rig, 1.0);
    EXPECT_EQ(run.started, 0);
    ASSERT_EQ(run.stopped.size(), 1u);
    ExpectAt(run.stopped[0], 0.2, "OnPVEAlienStopAttacking");
    // The cooldowns are refreshed even in a phase without attacks.
    EXPECT_EQ(rig.Enemy(1).PVECurrentCooldown(), 4);
}

TEST(PVECombatManager, AnEnemyUltimatePlaysBeforeAnyEnemyAttack) {
    Rig rig;
    rig.Build(3, false);
    battle::AlienUltimate ultimate;
    ultimate.AlienUltimateAttack = Attacker(Entry(GroupType::Enemy, 2), {Hit(Entry(GroupType::Ally, 0), 30)});
    // Ultimates come from a list of their own, apart from the ordinary attackers set on the next
    // line.
    rig.Last().alienUltimateAttackers = {ultimate};
    rig.Last().alienAttackers = {Attacker(Entry(GroupType::Enemy, 0), {Hit(Entry(GroupType::Ally, 1), 10)})};
    // The creature gets a full charge and the mark that it is using its ultimate; the checks below
    // expect the phase to clear both.
    rig.Enemy(2).FillUltimate();
    rig.Enemy(2).IsUsingHisUltimate = true;
    std::vector<double> started;
    const double start = rig.Now();
    rig.manager->OnPVEAlienStartAttacking.Add([&] { started.push_back(rig.Now() - start); });

    rig.manager->StartCoroutine(rig.manager->MakePveAttacks());
    // Announced before the first wait, so the ultimate does not sit out the charge wait.
    ASSERT_EQ(started.size(), 1u) << "the ultimate first";
    EXPECT_FALSE(rig.Enemy(2).UltimateAvailable()) << "the creature used it";
    EXPECT_FALSE(rig.manager->IsUsingUltimate()) << "resolved with the player's move: no guard";
    rig.rig.RunFor(2.0);
    // The ultimate's 30 has landed after 2 s, 100 - 30 = 70, while the other ally is still
    // untouched.
    EXPECT_EQ(rig.Ally(0).GetAlienModel().CurrentEnergy, 70);
    EXPECT_EQ(rig.Ally(1).GetAlienModel().CurrentEnergy, 100) << "no enemy attack during the ultimate";
    rig.rig.RunFor(3.0);
    // Five seconds in all are enough for the ultimate to run its full length and the ordinary
    // attack to follow.
    ASSERT_EQ(started.size(), 2u);
    ExpectAt(started[1], battle::AttackUltimate::k_waitSeconds, "the attack after the ultimate's length");
    EXPECT_FALSE(rig.Enemy(2).IsUsingHisUltimate);
    EXPECT_EQ(rig.Ally(1).GetAlienModel().CurrentEnergy, 90);
}

TEST(PVECombatManager, AnEnemyUltimateShowsTheCinematicsEnemyLookFirst) {
    Rig rig;
    rig.Build(3, false);
    // Added after Build; the manager of the previous test has no cinematic, which is why its
    // ultimate starts at once.
    engine::GameObject& card = rig.AddCinematic();
    battle::AlienUltimate ultimate;
    ultimate.AlienUltimateAttack = Attacker(Entry(GroupType::Enemy, 1), {Hit(Entry(GroupType::Ally, 0), 30)});
    rig.Last().alienUltimateAttackers = {ultimate};
    int started = 0;
    rig.manager->OnPVEAlienStartAttacking.Add([&] { ++started; });

    rig.manager->StartCoroutine(rig.manager->MakePveAttacks());
    // The negative x scale mirrors the card, and it is already set when StartCoroutine returns.
    EXPECT_EQ(card.LocalScale(), (engine::Vector3{-1.f, 1.f, 1.f})) << "the enemy look";
    EXPECT_EQ(started, 0) << "the ultimate starts after its cinematic";
    // Intro, hold and exit of the fixture tables: 0.6 + 2.2 + 0.5 s.
    rig.rig.RunFor(3.25);
    // The cinematic lasts 3.3 s. At 3.25 the ultimate must still be waiting, and 0.1 s later it
    // must have started.
    EXPECT_EQ(started, 0);
    rig.rig.RunFor(0.1);
    EXPECT_EQ(started, 1);
}

TEST(PVECombatManager, TheLastEnemyWinsBeforeTheAlliesCelebrateAndTheLastAllyLosesToSilentEnemies) {
    {
        Rig rig;
        rig.Build(3, false);
        // The number of clips playing is taken inside the callback. A 0 there and a 2 afterwards
        // prove that the win is reported before the celebrations begin.
        std::vector<std::pair<bool, int>> wins;  // the result, and celebrations playing then
        rig.manager->OnPlayerWin.Add(
            [&](bool won) { wins.emplace_back(won, rig.rig.Playing(Rig::k_phase2Celebration)); });
        // One ally dies first, so the expected count is 2 and a dead creature that celebrated
        // would make it 3.
        Kill(rig.Ally(2));
        for (int i = 0; i < 3; ++i) Kill(rig.Enemy(i));
        ASSERT_EQ(wins.size(), 1u);
        EXPECT_EQ(wins[0], std::make_pair(true, 0));
        EXPECT_EQ(rig.rig.Playing(Rig::k_phase2Celebration), 2) << "one per alive ally, phase 2";
        EXPECT_EQ(rig.manager->Winner(), GroupType::Ally);
        EXPECT_TRUE(rig.manager->FinalRound());
        // The default match has a single round, so clearing it ends the battle and asks for no
        // further one.
        EXPECT_FALSE(rig.manager->m_startNewRound);
    }
    {
        Rig rig;
        rig.Build(3, false);
        std::vector<bool> wins;
        rig.manager->OnPlayerWin.Add([&](bool won) { wins.push_back(won); });
        // Gives one winner the charged look, so that there is something to pause when the battle
        // ends.
        rig.Enemy(0).FillUltimate();
        for (int i = 0; i < 3; ++i) Kill(rig.Ally(i));
        // Comparing the whole list checks the result and also that it was reported exactly once.
        EXPECT_EQ(wins, std::vector<bool>{false});
        EXPECT_EQ(rig.rig.Playing(Rig::k_phase2Celebration), 0) << "enemies celebrate silently";
        EXPECT_EQ(rig.manager->Winner(), GroupType::Enemy);
        EXPECT_FALSE(rig.Enemy(0).View()->m_chargedUltimateBar->ActiveSelf()) << "the winners' ready look paused";
    }
}

TEST(PVECombatManager, AKilledEnemyDropsOnceAndHitEnemiesTakeTheirMagic) {
    Rig rig;
    rig.Build(3, false);
    // Used for two hits below: 200 kills the creature and 50 strikes it once it is dead, which
    // must not cause a second drop.
    AlienSnapshot dropping = Entry(GroupType::Enemy, 1);
    dropping.orbsToDrop = 7;
    dropping.dropsAnEgg = true;
    // Set in the last snapshot and not on the hit's target entry, so the manager has to look it up
    // there by position.
    rig.Last().player2Aliens->gameAliens[2].ultimateDoneInThisTurn = true;
    std::vector<std::pair<GameAlienController*, int>> drops;
    // Reads the orbs inside the callback, so the amount must have been passed to the creature
    // before its death is announced.
    rig.manager->OnEnemyAlienDie.Add([&](GameAlienController& alien) { drops.emplace_back(&alien, alien.OrbsToDrop); });

    rig.manager->StartCoroutine(
        rig.manager->Attack(Entry(GroupType::Ally, 0),
                            {Hit(dropping, 200), Hit(dropping, 50), Hit(Entry(GroupType::Enemy, 0), 10, 4.5f),
                             Hit(Entry(GroupType::Enemy, 2), 10, 1.f)},
                            false, 0.f));
    rig.rig.RunFor(2.0);
    ASSERT_EQ(drops.size(), 1u) << "once per death";
    // The 7 was set only on the attack's target entry, so it has to be taken from there.
    EXPECT_EQ(drops[0], std::make_pair(&rig.Enemy(1), 7));
    EXPECT_TRUE(rig.Enemy(1).DropsAnEgg);
    EXPECT_FLOAT_EQ(rig.Enemy(0).GetAlienModel().CurrentMagic, 4.5f);
    EXPECT_FALSE(rig.Enemy(0).UltimateAvailable());
    // Its entry says it used its ultimate this turn: it shows ready, full.
    EXPECT_TRUE(rig.Enemy(2).UltimateAvailable());
    EXPECT_TRUE(rig.Enemy(2).IsUsingHisUltimate);
    // The hit brings magic 1, but the mark for the used ultimate wins and the creature shows its
    // full Mana.
    EXPECT_FLOAT_EQ(rig.Enemy(2).GetAlienModel().CurrentMagic, rig.Enemy(2).GetAlienModel().Mana);
}

TEST(PVECombatManager, ASnapshotShorterThanTheRowIsLoggedAndNeverReadPastItsEnd) {
    Rig rig;
    rig.Build(3, false);
    // Leaves positions 0 and 1, so the row's third creature has no entry to read.
    rig.Last().player2Aliens->gameAliens.resize(2);
    rig.Last().player2Aliens->gameAliens[1].alienModel.PVECurrentCooldown = 5;
    // Gives the creature without an entry a known cooldown, so a refresh that touched it would be
    // noticed.
    rig.Enemy(2).RefreshCooldown(1);
    logging::ScopedLogCapture log;

    // Passes magic 6 to the creature outside the snapshot; it is logged and the magic stays at 0.
    rig.manager->AttackEnd(false, rig.Ally(0), rig.Enemy(2), 6.f);
    EXPECT_TRUE(Logged(log, "outside the snapshot's 2 enemies"));
    EXPECT_FLOAT_EQ(rig.Enemy(2).GetAlienModel().CurrentMagic, 0.f);
    // Creatures with an entry are still refreshed, while the one beyond the end keeps its 1.
    rig.manager->RefreshCooldown();
    EXPECT_EQ(rig.Enemy(1).PVECurrentCooldown(), 5);
    EXPECT_EQ(rig.Enemy(2).PVECurrentCooldown(), 1);
    rig.manager->CheckCombatWithSnapshot();
    EXPECT_TRUE(Logged(log, "Craby2 at 2 has no snapshot entry"));
}

TEST(PVECombatManager, ProjectilesStartAboveTheCreature) {
    Rig rig;
    rig.Build(3, false);
    const engine::Vector3 expected = rig.Ally(0).GetAlienPosition() + engine::Vector3{0.f, 0.3f, 0.f};
    // Guards the test itself: were the two points equal, a projectile from the wrong one would
    // pass too.
    ASSERT_NE(expected, rig.Ally(0).GetCollectAndShootPoint()) << "the fixture must tell the two apart";
    rig.manager->StartCoroutine(
        rig.manager->Attack(Entry(GroupType::Ally, 0), {Hit(Entry(GroupType::Enemy, 1), 10)}, false, 0.f));
    // A moment at which the projectile has been created and has not yet been removed.
    rig.rig.RunFor(0.45);
    const auto projectiles = rig.rig.Engine().FindObjectsOfType<battle::ProjectileManager>();
    ASSERT_EQ(projectiles.size(), 1u);
    // The stored start position leaves out the offset and 0.1 in z, so both are added back before
    // it is compared with the point 0.3 above the creature.
    const engine::Vector3 spawn =
        projectiles[0]->m_startPosition + projectiles[0]->offset + engine::Vector3{0.f, 0.f, 0.1f};
    EXPECT_NEAR(spawn.x, expected.x, 1e-4f);
    EXPECT_NEAR(spawn.y, expected.y, 1e-4f);
    EXPECT_NEAR(spawn.z, expected.z, 1e-4f);
}

struct SyncCase {
    std::string name;
    // A plain function pointer, so the lambdas in the table cannot capture and get everything
    // through the rig.
    void (*change)(Rig&);
    std::vector<std::string> lines;      // the labelled check
    std::vector<std::string> bareLines;  // the check of every creature
};

class PVECombatSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(PVECombatSync, LogsEachDifferenceOfAnAliveCreatureAndChangesNothing) {
    Rig rig;
    rig.Build(3, false);
    GetParam().change(rig);
    // A copy taken after the change and before the checks, to show that they only report and do
    // not bring the row into line with the snapshot.
    const battle::GameAlienModel before = rig.Ally(0).GetAlienModel();
    logging::ScopedLogCapture log;
    rig.manager->CheckCombatWithSnapshot();
    EXPECT_EQ(log.Texts(), GetParam().lines);
    // Cleared so that the second check is compared with its own lines alone.
    log.Clear();
    rig.manager->CheckCombatWithSnapshot_();
    EXPECT_EQ(log.Texts(), GetParam().bareLines);
    EXPECT_EQ(rig.Ally(0).GetAlienModel(), before);
}

// For one difference the labelled check writes two lines, the side with the creature and then both
// values; the bare check writes one line without values. InStep expects neither to write anything.
INSTANTIATE_TEST_SUITE_P(
    Fields, PVECombatSync,
    ::testing::Values(SyncCase{"InStep", [](Rig&) {}, {}, {}},
                      SyncCase{"AllyEnergy",
                               [](Rig& rig) {
                                   // Puts row and snapshot apart on purpose: the row drops to 100
                                   // - 60 = 40 while the snapshot is set to 35, and the log must
                                   // name both numbers.
                                   rig.Ally(0).ReceiveDamage(60, board::ElementType::Fire, board::ElementType::Fire,
                                                             false, false);
                                   rig.Last().player1Aliens->gameAliens[0].alienModel.CurrentEnergy = 35;
                               },
                               {"Allies ENERGY SYNC PROBLEM WITH --->Craby0", "View: 40, resolver: 35"},
                               {"ENERGY SYNC PROBLEM WITH --->Craby0"}},
                      SyncCase{"EnemyMagic",
                               [](Rig& rig) { rig.Last().player2Aliens->gameAliens[1].alienModel.CurrentMagic = 2.5f; },
                               {"Enemies MAGIC SYNC PROBLEM WITH --->Craby1", "View: 0, resolver: 2.5"},
                               {"MAGIC SYNC PROBLEM WITH --->Craby1"}},
                      SyncCase{
                          "AllyUltimate",
                          [](Rig& rig) { rig.Last().player1Aliens->gameAliens[2].alienModel.UltimateAvailable = true; },
                          {"Allies ULTIMATE SYNC PROBLEM WITH --->Craby2", "View: False, resolver: True"},
                          {"ULTIMATE AVAILABLE SYNC PROBLEM WITH --->Craby2"}},
                      // A dead creature is left out of the labelled check only.
                      SyncCase{"DeadEnemy",
                               [](Rig& rig) {
                                   // The kill comes before the snapshot's energy is set to 7, so
                                   // the values differ on a dead creature, which the bare check
                                   // still reports.
                                   Kill(rig.Enemy(2));
                                   rig.Last().player2Aliens->gameAliens[2].alienModel.CurrentEnergy = 7;
                               },
                               {},
                               {"ENERGY SYNC PROBLEM WITH --->Craby2"}}),
    testnames::RowName{});

}  // namespace
}  // namespace pvecombat_test
