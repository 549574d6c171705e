#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestNames.h"
#include "battle/view/AlienSkeletonGraphic.h"
#include "battle/view/GameAlienView.h"
#include "combatview/CombatRig.h"
#include "engine/effects/SkeletonGraphic.h"
#include "shell/BackButtonManager.h"
#include "shell/widgets/ButtonEvents.h"

namespace combatview_test {
namespace {

void Kill(battle::GameAlienController& alien) {
    alien.ReceiveDamage(1000, ElementType::Fire, ElementType::Fire, false, false);
}

// The focused rival's index counts the dead: the second rival is 1 even with
// the first dead; no focus is -1.
TEST(CombatManager, TheFocusedRivalsPositionIsItsIndexInTheFullRow) {
    RigSetup setup;
    setup.enemies = {"Craby", "Craby"};
    CombatRig rig(std::move(setup));
    EXPECT_EQ(rig.manager->GetFocusedAlienPosition(GroupType::Ally), -1);
    EXPECT_EQ(rig.manager->GetFocusedAlienPosition(), -1);
    Kill(rig.Enemy(0));
    rig.enemies->SetFocusedAlien(&rig.Enemy(1));
    EXPECT_EQ(rig.manager->GetFocusedAlienPosition(GroupType::Ally), 1);
    EXPECT_EQ(rig.manager->GetFocusedAlienPosition(), 1) << "the acting ally's rival";
    EXPECT_EQ(rig.manager->GetFocusedAlien(GroupType::Ally), &rig.Enemy(1));
    EXPECT_EQ(rig.manager->GetFocusedAlienPosition(GroupType::Enemy), -1);
}

// Long presses on body or energy bar of any alive creature raise the down
// callback with it and their release the up callback with false; a short tap
// on an ally only its tap callback; a dead creature nothing.
TEST(CombatManager, LongPressesAndTapsReachTheirCallbacks) {
    RigSetup setup;
    setup.allies = {"Craby", "Craby"};
    CombatRig rig(std::move(setup));
    Kill(rig.Ally(1));
    std::vector<const battle::GameAlienController*> downs;
    std::vector<bool> ups;
    rig.manager->RegisterOnHoldFunction([&](battle::GameAlienController& alien) { downs.push_back(&alien); },
                                        [&](bool shown) { ups.push_back(shown); });
    for (battle::GameAlienController* alien : {&rig.Ally(0), &rig.Enemy(0), &rig.Ally(1)}) {
        for (shell::ButtonEvents* events : {alien->ButtonEvents.Get(), alien->EnergyButtonEvents.Get()}) {
            ASSERT_NE(events, nullptr);
            events->onLongPressDown.Invoke();
            events->onLongPressUp.Invoke();
        }
    }
    EXPECT_EQ(downs, (std::vector<const battle::GameAlienController*>{&rig.Ally(0), &rig.Ally(0), &rig.Enemy(0),
                                                                      &rig.Enemy(0)}));
    EXPECT_EQ(ups, (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(rig.allyTaps.empty());

    rig.Ally(0).ButtonEvents->onClick.Invoke();
    rig.Ally(0).EnergyButtonEvents->onClick.Invoke();
    EXPECT_EQ(rig.allyTaps, (std::vector<battle::GameAlienController*>{&rig.Ally(0), &rig.Ally(0)}));
    EXPECT_EQ(downs.size(), 4u);
}

struct ShakeCase {
    std::string name;
    bool isUltimate;
    float normal;
    float ultimate;
    int frames;
};

class ScreenShake : public ::testing::TestWithParam<ShakeCase> {};

// Each frame of the shake puts the object at its place + (s, s) at depth 0,
// s = sin(time x speed) x force; at the end it is back and the shake over.
TEST_P(ScreenShake, MovesAlongTheDiagonalThenPutsBack) {
    const ShakeCase& row = GetParam();
    RigSetup setup;
    setup.gameplay = {{"k_screenShakeNormalDuration", row.normal},
                      {"k_screenShakeUltimateDuration", row.ultimate},
                      {"k_screenShakeSpeed", 25.f},
                      {"k_screenShakeForce", 0.3f}};
    CombatRig rig(std::move(setup));
    const engine::Vector3 rest = rig.shaken->Position();
    rig.manager->StartCoroutine(rig.manager->ShakeScreen(row.isUltimate));
    int shakenFrames = 0;
    for (int frame = 0; frame < 60 && rig.manager->IsShaking(); ++frame) {
        const float s = std::sin(rig.Engine().Clock().Time() * 25.f) * 0.3f;
        EXPECT_EQ(rig.shaken->Position(), (engine::Vector3{rest.x + s, rest.y + s, 0.f})) << "frame " << frame;
        ++shakenFrames;
        rig.Frames(1);
    }
    // The frames' durations add up in single precision: the last frame may
    // leave a sliver of the duration for one frame more.
    EXPECT_GE(shakenFrames, row.frames);
    EXPECT_LE(shakenFrames, row.frames == 0 ? 0 : row.frames + 1);
    EXPECT_FALSE(rig.manager->IsShaking());
    EXPECT_EQ(rig.shaken->Position(), rest);
}

INSTANTIATE_TEST_SUITE_P(Durations, ScreenShake,
                         ::testing::Values(ShakeCase{"normal 0.1 s", false, 0.1f, 1.f, 6},
                                           ShakeCase{"ultimate 0.2 s", true, 1.f, 0.2f, 12},
                                           ShakeCase{"zero moves nothing", false, 0.f, 1.f, 0}),
                         testnames::RowName());

struct WinnerCase {
    std::string name;
    GroupType winner;
};

class StopAnimations : public ::testing::TestWithParam<WinnerCase> {};

// Only the winner's alive creatures lose their ultimate-ready look.
TEST_P(StopAnimations, PauseOnlyTheWinnersAliveCreatures) {
    RigSetup setup;
    setup.allies = {"Craby", "Craby"};
    setup.enemies = {"Craby", "Craby"};
    CombatRig rig(std::move(setup));
    for (int i = 0; i < 2; ++i) {
        rig.Ally(i).FillUltimate();
        rig.Enemy(i).FillUltimate();
    }
    Kill(rig.Ally(1));
    Kill(rig.Enemy(1));
    const auto ready = [](battle::GameAlienController& alien) {
        return alien.View()->m_chargedUltimateBar->ActiveSelf();
    };
    const bool deadAllyLook = ready(rig.Ally(1));
    const bool deadEnemyLook = ready(rig.Enemy(1));
    rig.manager->SetWinner(GetParam().winner);
    rig.manager->StopAlienAnimations();
    const bool allyWon = GetParam().winner == GroupType::Ally;
    EXPECT_EQ(ready(rig.Ally(0)), !allyWon);
    EXPECT_EQ(ready(rig.Enemy(0)), allyWon);
    EXPECT_EQ(ready(rig.Ally(1)), deadAllyLook);
    EXPECT_EQ(ready(rig.Enemy(1)), deadEnemyLook);
}

INSTANTIATE_TEST_SUITE_P(Winners, StopAnimations,
                         ::testing::Values(WinnerCase{"ally", GroupType::Ally}, WinnerCase{"enemy", GroupType::Enemy}),
                         testnames::RowName());

// A bought continue: the enemies leave their fanfare, the allies come back.
TEST(CombatManager, ContinueGameStopsTheEnemiesFanfareAndRevivesTheAllies) {
    CombatRig rig;
    Kill(rig.Ally(0));
    rig.enemies->PlayGroupAllyVictory(nullptr);
    rig.Frames(1);
    const auto animation = [](battle::GameAlienController& alien) {
        const auto current =
            alien.View()->SkeletonAnimation()->GetSkeletonGraphic()->GetAnimationState()->GetCurrent(0);
        return current ? current->AnimationName() : std::string();
    };
    ASSERT_EQ(animation(rig.Enemy(0)), "FANFARE");
    rig.manager->ContinueGame();
    rig.Frames(1);
    EXPECT_EQ(animation(rig.Enemy(0)), battle::AlienSkeletonGraphic::k_idleAnimation);
    EXPECT_TRUE(rig.Ally(0).IsAlive());
    EXPECT_EQ(rig.Ally(0).GetAlienModel().CurrentEnergy, rig.Ally(0).GetAlienModel().TotalEnergy);
    EXPECT_EQ(rig.allies->AliensDead(), 0);
}

// Init again: both pools are new and the old containers gone; the back key
// opens the settings through the scene's action.
TEST(CombatManager, ASecondInitReplacesBothPoolsAndTheBackKeyOpensTheSettings) {
    CombatRig rig;
    const engine::Ref<engine::GameObject> oldOrbs(rig.manager->CollectOrbsPool()->GetContainer());
    const engine::Ref<engine::GameObject> oldExplosions(rig.manager->ExplosionOrbPool()->GetContainer());
    rig.manager->Init(battle::GameMode::PVE);
    rig.Frames(1);
    EXPECT_FALSE(oldOrbs);
    EXPECT_FALSE(oldExplosions);
    ASSERT_NE(rig.manager->CollectOrbsPool()->GetContainer(), nullptr);
    EXPECT_EQ(rig.manager->CollectOrbsPool()->GetContainer()->Children().size(), 20u);
    EXPECT_EQ(rig.manager->ExplosionOrbPool()->GetContainer()->Children().size(), 20u);

    shell::BackButtonManager::Instance()->PlayBackAction();
    EXPECT_EQ(rig.settingsOpened, 1);
}

}  // namespace
}  // namespace combatview_test
