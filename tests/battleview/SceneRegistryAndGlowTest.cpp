/*
 * Checks the scene-wide lookup tables and two small view components on objects built in a test
 * rig. The vault test wires three tables into one scene object and runs a frame so that the text
 * manager can pick up its looks. The others cover the fallbacks for an unlisted element, showing
 * and closing the element chart, and the angle of a rotating glow over time.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/view/BattleTemplates.h"
#include "battle/view/DNAResources.h"
#include "battle/view/ElementDamageTooltip.h"
#include "battle/view/GameAlienResources.h"
#include "battle/view/InGameTextManager.h"
#include "battle/view/ReferenceVault.h"
#include "battle/view/Rotate_VFXGlow.h"
#include "battleview/BattleViewRig.h"
#include "engine/ui/Button.h"

namespace battleview_test {
namespace {

using board::ElementType;

TEST(ReferenceVault, HandsOutTheSceneTablesAndTheTextManagerTakesTheLooksWhenItStarts) {
    BattleViewRig rig;
    engine::GameObject& scene = rig.Rect("ReferenceVault", {}, {});
    auto& vault = scene.AddComponent<battle::ReferenceVault>();
    vault.m_alienResources = battle::BattleTemplates::AddGameAlienResources(scene);
    vault.m_dnaResources = battle::BattleTemplates::AddDNAResources(scene);
    vault.m_inGameTextManager = battle::BattleTemplates::AddInGameTextManager(scene);
    // The three fields must be set before this frame, as the text manager gets its
    // m_alienResources when it starts.
    rig.Frames(1);

    ASSERT_EQ(battle::ReferenceVault::Instance().Get(), &vault);
    EXPECT_EQ(vault.AlienResources(), scene.GetComponent<battle::GameAlienResources>());
    EXPECT_EQ(vault.DNAResources(), scene.GetComponent<battle::DNAResources>());
    EXPECT_EQ(vault.InGameTextManager(), scene.GetComponent<battle::InGameTextManager>());
    EXPECT_EQ(vault.InGameTextManager()->m_alienResources.Get(), vault.AlienResources());

    rig.Engine().Destroy(&scene);
    // The destroyed scene object is given a frame to go; after it the static instance must read as
    // empty and not point at the old vault.
    rig.Frames(1);
    EXPECT_FALSE(battle::ReferenceVault::Instance());
}

TEST(GameAlienResources, AnElementOutsideTheListsIsWhiteWithoutSprites) {
    BattleViewRig rig;
    battle::GameAlienResources& looks = battle::BattleTemplates::AddGameAlienResources(rig.Rect("Looks", {}, {}));
    EXPECT_EQ(looks.GetTypeSprite(ElementType::Shadow)->Name(), "CreatureIconShadow");
    // Shows that a listed element has a colour of its own, so white on the next line really is the
    // fallback.
    EXPECT_NE(looks.GetTypeColor(ElementType::Water), engine::Color::White());
    EXPECT_EQ(looks.GetTypeColor(ElementType::Count), engine::Color::White());
    EXPECT_EQ(looks.GetTypeSprite(ElementType::Count), nullptr);
    EXPECT_EQ(looks.GetLifeBarSprite(ElementType::Count), nullptr);
    EXPECT_EQ(looks.GetAlienLevelSprite(ElementType::Count), nullptr);
}

TEST(ElementDamageTooltip, TheChartStartsHiddenUnderItsNameAndItsButtonsShowAndHideIt) {
    BattleViewRig rig;
    engine::GameObject& chart = rig.Instantiate(battle::BattleTemplates::k_elementChartPath, rig.canvas);
    EXPECT_EQ(chart.Name(), "CNT_FireWaterLeaf");
    EXPECT_FALSE(chart.ActiveSelf());
    auto& tooltip = *chart.GetComponent<battle::ElementDamageTooltip>();
    tooltip.ShowElementTooltip();
    rig.Frames(1);
    EXPECT_EQ(rig.Engine().Find("CNT_FireWaterLeaf"), &chart) << "found by name, as the tutorials look it up";
    // Invokes the click event directly, so the button's wiring is tested without any pointer input
    // or raycast.
    chart.FindChild("IMG_Panel/BTN_Close")->GetComponent<engine::Button>()->OnClick().Invoke();
    EXPECT_FALSE(chart.ActiveSelf());
}

// A turn lasts 40 s; a turn cut short by a disable does not add to the next.
TEST(Rotate_VFXGlow, TurnsOncePerFortySecondsAlsoAfterBeingDisabledAndEnabledAgain) {
    BattleViewRig rig;
    engine::GameObject& glow = rig.Rect("IMG_Glow", {}, {100.f, 100.f});
    auto& rotate = rig.Rect("VFX_Glow", {}, {}).AddComponent<battle::Rotate_VFXGlow>();
    // Kept disabled while m_glow is assigned, so the enabling below begins the turn with its
    // target in place.
    rotate.SetEnabled(false);
    rotate.m_glow = glow;
    rotate.SetEnabled(true);
    rig.RunFor(10.0);
    // 10 s of a 40 s turn is a quarter, and the turn runs towards negative z. At 9 degrees a
    // second, the tolerance of 0.5 is about 0.06 s of turning.
    EXPECT_NEAR(glow.LocalEulerAngles().z, -90.f, 0.5f);

    rotate.SetEnabled(false);
    rig.RunFor(5.0);
    EXPECT_NEAR(glow.LocalEulerAngles().z, -90.f, 0.5f) << "still while disabled";
    rotate.SetEnabled(true);
    rig.RunFor(20.0);
    // 20 s adds half a turn to the -90 kept from before: -90 - 180 = -270.
    EXPECT_NEAR(glow.LocalEulerAngles().z, -270.f, 0.5f);
    rig.RunFor(40.0);
    // The angle is compared unwrapped, -270 - 360 = -630, so a glow that stood still or turned
    // twice would fail. These 40 s also run past the end of the turn begun at the second enabling.
    EXPECT_NEAR(glow.LocalEulerAngles().z, -630.f, 0.5f) << "one turn in the next 40 s";
}

}  // namespace
}  // namespace battleview_test
