/*
 * Runs ultimates through the combat manager on a simulated clock and checks what the screen, the
 * rules and the PvP channel see, and when. A RigSetup has to be complete before CombatRig takes
 * it; the tests then ready a creature, call MakeUltimateAttack and advance frames until
 * OnUltimateAttackEnd is raised. The creatures on screen and those in the rules keep separate
 * energy and readiness, so a test that prepares state by hand has to change both unless the
 * mismatch is its subject. With no cinematic added, the rules resolve inside the tap itself; with
 * one, they resolve when it finishes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestNames.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/PVPMessage.h"
#include "battle/view/UltimateManager.h"
#include "combatview/CombatRig.h"
#include "devbackend/TestBackend.h"
#include "logging/Logger.h"
#include "modes/MatchmakingManager.h"

namespace combatview_test {
namespace {

// Cinematic intro, hold and exit of 0.2, 1.0 and 0.3 s: 1.5 s in all.
const std::vector<std::pair<std::string, float>> k_cinematicTimes = {
    {"k_ultimateIntroAnimationTime", 0.2f}, {"k_ultimateCinematicTime", 1.0f}, {"k_ultimateExitAnimationTime", 0.3f}};

// The second ally gives a test another creature to play an ultimate with, or one whose position is
// not 0.
RigSetup TwoAllies() {
    RigSetup setup;
    setup.allies = {"Craby", "Craby"};
    return setup;
}

// One way to make a tap on Ally 0 fail. The preparation runs after Ally 0 has been made ready, so
// each row spoils a single condition and leaves the others met.
struct GateCase {
    std::string name;
    std::function<void(CombatRig&)> prepare;
    // Rule calls and ends of the first ultimate the preparation starts.
    std::size_t ultimatesBefore;
};

class UltimateGate : public ::testing::TestWithParam<GateCase> {};

// A tap on Ally 0 that one of the four conditions refuses changes nothing:
// no rule call, no callback, no ultimate flag of its own.
TEST_P(UltimateGate, ARefusedTapRaisesNothingAndCallsNoRule) {
    CombatRig rig(TwoAllies());
    rig.Ready(GroupType::Ally, 0);
    GetParam().prepare(rig);
    // Counted after the preparation: in the "another playing" row the first ultimate has no
    // cinematic, so its rule call is already in the history and is not mistaken for one made by
    // the refused tap.
    const std::size_t steps = rig.History().GameSnapshots().size();
    rig.manager->MakeUltimateAttack(rig.Ally(0), -1);
    EXPECT_EQ(rig.History().GameSnapshots().size(), steps);
    // Five seconds outlast the 3 s an attack ultimate needs after its rule call, so the first
    // ultimate of the "another playing" row ends inside this window. That gives its one callback
    // and clears the flag; a second callback would mean the refused tap had been stored and played
    // later.
    rig.RunFor(5.0);
    EXPECT_EQ(rig.History().GameSnapshots().size(), steps);
    EXPECT_EQ(rig.Count("OnUltimateAttackEnd"), static_cast<int>(GetParam().ultimatesBefore));
    EXPECT_FALSE(rig.manager->IsUsingUltimate());
}

INSTANTIATE_TEST_SUITE_P(Refusals, UltimateGate,
                         ::testing::Values(GateCase{"another playing",
                                                    [](CombatRig& rig) {
                                                        rig.Ready(GroupType::Ally, 1);
                                                        rig.manager->MakeUltimateAttack(rig.Ally(1), -1);
                                                        // A failed ASSERT_TRUE leaves only this lambda, not
                                                        // the test that called it. It also needs the lambda
                                                        // to return void.
                                                        ASSERT_TRUE(rig.manager->IsUsingUltimate());
                                                    },
                                                    1},
                                           GateCase{"not its side's turn",
                                                    [](CombatRig& rig) { rig.manager->SetActing(GroupType::Enemy); },
                                                    0},
                                           GateCase{"not ready", [](CombatRig& rig) { rig.Ally(0).UseUltimate(); }, 0},
                                           GateCase{"dead",
                                                    [](CombatRig& rig) {
                                                        rig.Ally(0).ReceiveDamage(500, ElementType::Fire,
                                                                                  ElementType::Fire, false, true);
                                                    },
                                                    0}),
                         testnames::RowName());

// An area attack with the cinematic and an effect showing its damage 0.6 s
// in: the rules at the cinematic's end, the damage one frame, 0.4 s and
// 0.6 s later, and the end 3 s after the rules.
TEST(UltimatePlayback, AnAttackUltimateResolvesAfterTheCinematicAndShowsItsDamageAfterTheEffectsDelay) {
    RigSetup setup;
    setup.gameplay = k_cinematicTimes;
    CombatRig rig(std::move(setup));
    rig.AddCinematic();
    rig.Ready(GroupType::Ally, 0);
    battle::UltimateManager* effect = rig.Ally(0).GetUltimateManager();
    ASSERT_NE(effect, nullptr);
    // The delay is set before the tap so that this playback uses it.
    effect->m_timeToApplyDamage = 0.6f;
    const std::size_t steps = rig.History().GameSnapshots().size();
    rig.manager->MakeUltimateAttack(rig.Ally(0), -1);
    EXPECT_TRUE(rig.manager->IsUsingUltimate());

    // Negative means "not seen yet", which keeps 0.0 usable as a real time.
    double resolvedAt = -1.0;
    double damageAt = -1.0;
    // The condition is polled as time advances, and the checks for a negative value keep the first
    // moment of each change. The wait goes on to the end callback, so all three times come from a
    // single playback.
    ASSERT_TRUE(rig.RunUntil([&] {
        if (resolvedAt < 0.0 && rig.History().GameSnapshots().size() > steps) resolvedAt = rig.Now();
        if (damageAt < 0.0 && rig.Enemy(0).GetAlienModel().CurrentEnergy < 100) damageAt = rig.Now();
        return rig.At("OnUltimateAttackEnd") >= 0.0;
    }));
    // With the intro, hold and exit, 0.2 + 1.0 + 0.3 = 1.5 s. Damage follows at 1.5 + 0.4 + 0.6 =
    // 2.5 s, with the single frame left out of the figure, and the end at 1.5 + 3 = 4.5 s.
    EXPECT_TRUE(CombatRig::IsAt(resolvedAt, 1.5));
    EXPECT_TRUE(CombatRig::IsAt(damageAt, 2.5));
    EXPECT_TRUE(CombatRig::IsAt(rig.At("OnUltimateAttackEnd"), 4.5));
    EXPECT_FALSE(rig.manager->IsUsingUltimate());
    EXPECT_FALSE(rig.Ally(0).UltimateAvailable());
    // The screen applies its damage a second after the rules do, so the two energies differ for a
    // while; by the end they have to agree again.
    EXPECT_EQ(rig.Enemy(0).GetAlienModel().CurrentEnergy,
              rig.Rules().EnemyAliens().FocusedAlien(0)->GetGameAlienModel().CurrentEnergy);
}

// A heal moves the bars as the rules resolve it and ends 2 s later.
TEST(UltimatePlayback, AHealShowsOnTheBarsAtOnceAndEndsTwoSecondsLater) {
    RigSetup setup;
    setup.gameplay = k_cinematicTimes;
    // The default tables are replaced because this test needs Craby's ultimate to heal rather than
    // attack.
    setup.rules = battle::test::TablesBuilder().Specie("Craby", ElementType::Fire, battle::UltimateType::AreaHeal,
                                                       battle::test::Stats{10, 100, 10, 40});
    CombatRig rig(std::move(setup));
    rig.AddCinematic();
    // The same 50 is taken from the creature on screen and from its counterpart in the rules. If
    // only one were hurt, the heal would be worked out from a different energy than the bar shows.
    rig.Ally(0).ReceiveDamage(50, ElementType::Fire, ElementType::Fire, false, true);
    rig.Rules().AllyAliens().FocusedAlien(0)->ReceiveDamage(50);
    rig.Ready(GroupType::Ally, 0);
    rig.manager->MakeUltimateAttack(rig.Ally(0), -1);
    double healedAt = -1.0;
    ASSERT_TRUE(rig.RunUntil([&] {
        // Energy stands at 50 after the damage, so the first value above 50 marks the heal
        // reaching the bar.
        if (healedAt < 0.0 && rig.Ally(0).GetAlienModel().CurrentEnergy > 50) healedAt = rig.Now();
        return rig.At("OnUltimateAttackEnd") >= 0.0;
    }));
    EXPECT_TRUE(CombatRig::IsAt(healedAt, 1.5));
    // 50 left after the damage plus a heal of 40 gives 90, below the full 100, so the figure is
    // not merely the result of a cap.
    EXPECT_EQ(rig.Ally(0).GetAlienModel().CurrentEnergy, 90);
    EXPECT_TRUE(CombatRig::IsAt(rig.At("OnUltimateAttackEnd"), 3.5));
}

// The attacker's species decides the kind of ultimate: Craby's hits an area, Bug_r's a single
// target.
struct AimCase {
    std::string name;
    std::string attacker;
};

class UltimateAim : public ::testing::TestWithParam<AimCase> {};

// An area attack aims at the rival row's centre less (0, 0.3, 0), a single
// one at its first target; both at depth 0, and both shake the screen.
TEST_P(UltimateAim, AreaAtTheRivalRowSingleAtTheFirstTarget) {
    RigSetup setup;
    setup.allies = {GetParam().attacker};
    setup.enemies = {"Craby", "Craby"};
    CombatRig rig(std::move(setup));
    // The row is moved off the origin in height and depth. An effect left at its default place, or
    // one that copied the row's depth of 2, would then miss the expected position.
    rig.enemies->GetGameObject().SetPosition({0.f, 4.f, 2.f});
    rig.Ready(GroupType::Ally, 0);
    battle::UltimateManager* effect = rig.Ally(0).GetUltimateManager();
    ASSERT_NE(effect, nullptr);
    // Focusing enemy 1 rather than 0 shows that "first target" means the first one the attack
    // selects, not the first creature in the row. In the area case the expected point does not
    // depend on this index.
    rig.manager->MakeUltimateAttack(rig.Ally(0), 1);
    // The effect's object becomes active when it is shown, so its position is read only after
    // that. The 2 s limit ends the wait if it never appears.
    ASSERT_TRUE(rig.RunUntil([&] { return effect->GetGameObject().ActiveSelf(); }, 2.0));
    EXPECT_TRUE(rig.manager->IsShaking());
    engine::Vector3 expected;
    if (GetParam().attacker == "Bug_r") {
        expected = rig.Enemy(1).GetGameObject().Position();
    } else {
        const engine::Vector2 centre = rig.enemies->GetGameObject().WorldUiRect().Center();
        expected = {centre.x, centre.y - 0.3f, 0.f};
    }
    // Needed for the single case, where the expected point was read from the target with whatever
    // depth it has; the area case is at 0 already.
    expected.z = 0.f;
    EXPECT_EQ(effect->GetGameObject().Position(), expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UltimateAim, ::testing::Values(AimCase{"area", "Craby"}, AimCase{"single", "Bug_r"}),
                         testnames::RowName());

// Only an enemy the attack ultimate kills gets AttackEnd, with the magic its
// record gives; a survivor gets none.
TEST(UltimatePlayback, OnlyAKilledTargetOfAnAttackUltimateGetsItsAttackEnd) {
    RigSetup setup;
    setup.enemies = {"Craby", "Craby"};
    CombatRig rig(std::move(setup));
    // Enemy 0 is brought from 100 down to 5 on screen and in the rules, low enough for the area
    // attack to kill it, while enemy 1 enters at full energy and survives.
    rig.Enemy(0).ReceiveDamage(95, ElementType::Fire, ElementType::Fire, false, true);
    rig.Rules().EnemyAliens().FocusedAlien(0)->ReceiveDamage(95);
    rig.Ready(GroupType::Ally, 0);
    rig.manager->MakeUltimateAttack(rig.Ally(0), -1);
    ASSERT_GE(rig.RunUntilRaised("OnUltimateAttackEnd"), 0.0);
    const auto& targets =
        rig.History().GetLastCombatSnapshot().alienUltimateAttackers.front().AlienUltimateAttack.AlienDefenderDamage;
    // Both enemies have a damage record, so the single hit checked below comes from picking out
    // the killed one and not from the survivor being absent from the record.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_FALSE(rig.Enemy(0).IsAlive());
    EXPECT_TRUE(rig.Enemy(1).IsAlive());
    ASSERT_EQ(rig.manager->hits.size(), 1u);
    EXPECT_TRUE(rig.manager->hits[0].isUltimate);
    EXPECT_EQ(rig.manager->hits[0].target, &rig.Enemy(0));
    EXPECT_EQ(rig.manager->hits[0].magic, targets[0].Item3);
}

// A rival's ultimate in PvP shows the card's ally look, unmirrored.
TEST(UltimatePlayback, ARivalsUltimateShowsTheCardsAllyLook) {
    RigSetup setup;
    setup.mode = battle::GameMode::PVP;
    CombatRig rig(std::move(setup));
    battle::UltimateCinematicController& cinematic = rig.AddCinematic();
    engine::GameObject& container = cinematic.GetGameObject().CreateChild("Container");
    // Starting out mirrored makes the later check meaningful: a scale of 1 can only be there
    // because the playback wrote it.
    container.SetLocalScale({-1.f, 1.f, 1.f});
    cinematic.m_container = container;
    // The turn is held twice, by the rules and by the manager, and both have to pass to the enemy
    // before its tap is accepted. The cast to a reference throws unless the rig was built in PvP
    // mode.
    dynamic_cast<battle::PVPCombatResolver&>(rig.Rules()).SetAlienTurn(GroupType::Enemy, 2);
    rig.manager->SetActing(GroupType::Enemy);
    rig.Ready(GroupType::Enemy, 0);
    rig.manager->MakeUltimateAttack(rig.Enemy(0), -1);
    EXPECT_TRUE(cinematic.GetGameObject().ActiveSelf());
    EXPECT_EQ(container.LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
    ASSERT_GE(rig.RunUntilRaised("OnUltimateAttackEnd"), 0.0);
    EXPECT_FALSE(cinematic.GetGameObject().ActiveSelf());
}

// The rules refuse an ultimate the screen thought ready (no entry recorded):
// the playback ends the next frame, the creature stays ready, and the next
// tap, once the rules agree, plays.
TEST(UltimatePlayback, AnUltimateTheRulesRefuseEndsTheNextFrameAndTheNextTapWorks) {
    CombatRig rig;
    logging::ScopedLogCapture log;
    // Only the creature on screen is filled, whereas Ready prepares the rules as well. This is the
    // disagreement the test is about.
    rig.Ally(0).FillUltimate();
    rig.manager->MakeUltimateAttack(rig.Ally(0), -1);
    EXPECT_TRUE(rig.Last().alienUltimateAttackers.empty());
    rig.Frames(1);
    EXPECT_EQ(rig.Count("OnUltimateAttackEnd"), 1);
    EXPECT_FALSE(rig.manager->IsUsingUltimate());
    EXPECT_TRUE(rig.Ally(0).UltimateAvailable());
    bool logged = false;
    for (const std::string& text : log.Texts())
        logged = logged || text.find("recorded no ultimate") != std::string::npos;
    EXPECT_TRUE(logged);

    // The screen's creature kept its readiness through the refusal, so only the rules have to
    // catch up before the second tap.
    rig.Rules().AllyAliens().FocusedAlien(0)->FillUltimate();
    rig.manager->MakeUltimateAttack(rig.Ally(0), -1);
    EXPECT_FALSE(rig.Last().alienUltimateAttackers.empty());
    // There is no cinematic here, so the end comes 3 s after the tap and 3.1 s is just enough. The
    // count of 2 includes the end of the refused playback.
    rig.RunFor(3.1);
    EXPECT_EQ(rig.Count("OnUltimateAttackEnd"), 2);
    EXPECT_LT(rig.Enemy(0).GetAlienModel().CurrentEnergy, 100);
}

// In PvP the local player's ultimate reaches the rival through the run's
// channel exactly once, after the cinematic; a replayed rival ultimate sends
// nothing. Against the development backend on a seeded account's channel.
TEST(UltimatePlayback, APvpUltimateIsSentOnceAfterTheCinematicAndARivalsNotAtAll) {
    devbackend::TestBackend backend;
    backend.Accounts().SeedAccount("player-ana", "token-ana", "ana@example.com");
    RigSetup setup = TwoAllies();
    setup.mode = battle::GameMode::PVP;
    setup.gameplay = k_cinematicTimes;
    CombatRig rig(std::move(setup));
    battle::PVPMessage ready;
    ready.Ally = battle::Player{};
    ready.Enemy = battle::Player{};
    battle::MatchSetupData::Instance().SetNextMatchPVP(std::nullopt, ready);
    rig.AddCinematic();

    // The channel is reached through a static function and would carry over into later tests. A
    // destructor resets it even when an ASSERT returns early, and since this is declared after the
    // backend and the rig, it runs before either of them is destroyed.
    struct Reset {
        ~Reset() { modes::MatchmakingManager::ResetWebSocketWrapper(); }
    } reset;
    backend::WebSocketWrapper& channel = modes::MatchmakingManager::WebSocketWrapper();
    channel.AttachTo(rig.Engine());
    std::vector<double> sentAt;
    channel.OnSent.Add([&](const std::string&) { sentAt.push_back(rig.Now()); });
    // Socket traffic takes real time, which the rig's simulated clock does not measure. Frames are
    // therefore run one by one against a 20 s wall-clock limit, yielding so that other threads can
    // work. The condition is evaluated once more at the end, so the result is right even when the
    // limit was reached.
    const auto realUntil = [&](const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < end) {
            rig.Frames(1);
            std::this_thread::yield();
        }
        return condition();
    };
    channel.Init(backend::WebSocketWrapper::ChannelAddress("ws://127.0.0.1:" + std::to_string(backend.Port()) + "/pvp",
                                                           "ana@example.com"),
                 "token-ana");
    // Gives a copy of what the first connected peer has received, or an empty list while there is
    // no peer.
    const auto received = [&]() -> std::vector<std::string> {
        const auto peers = backend.Sockets().Peers();
        return peers.empty() ? std::vector<std::string>{} : peers.front().received;
    };
    // Both ends have to report the connection open before the tap, so that the send time depends
    // on the cinematic and not on the handshake.
    ASSERT_TRUE(realUntil([&] {
        const auto peers = backend.Sockets().Peers();
        return channel.State() == platform::WebSocketState::Open && !peers.empty() && peers.front().open;
    }));

    // Connecting used up an unpredictable number of frames. Restarting the clock makes the
    // expected 1.5 s count from the tap.
    rig.ResetClock();
    // Ally 1 is used so that the message has to carry position 1, which a forgotten field left at
    // 0 would not match.
    rig.Ready(GroupType::Ally, 1);
    rig.manager->MakeUltimateAttack(rig.Ally(1), -1);
    ASSERT_GE(rig.RunUntilRaised("OnUltimateAttackEnd"), 0.0);
    ASSERT_EQ(sentAt.size(), 1u);
    EXPECT_TRUE(CombatRig::IsAt(sentAt[0], 1.5));
    // OnSent fires on this side, so the arrival at the backend still has to be awaited in real
    // time.
    ASSERT_TRUE(realUntil([&] { return !received().empty(); }));
    EXPECT_EQ(received(), (std::vector<std::string>{
                              R"({"action":"ultimate","orb1":null,"orb2":null,"alienPosition":1,"focused":-1})"}));

    dynamic_cast<battle::PVPCombatResolver&>(rig.Rules()).SetAlienTurn(GroupType::Enemy, 2);
    rig.manager->SetActing(GroupType::Enemy);
    rig.Ready(GroupType::Enemy, 0);
    rig.manager->MakeUltimateAttack(rig.Enemy(0), -1);
    // The rival's playback lasts 1.5 + 3 = 4.5 s, so 5 s covers all of it, including the
    // cinematic's end where the player's own ultimate was sent. The unchanged counts of 1 are the
    // first message.
    rig.RunFor(5.0);
    EXPECT_EQ(rig.Count("OnUltimateAttackEnd"), 2);
    EXPECT_EQ(sentAt.size(), 1u);
    EXPECT_EQ(received().size(), 1u);
}

}  // namespace
}  // namespace combatview_test
