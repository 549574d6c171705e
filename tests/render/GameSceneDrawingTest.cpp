// The battle scene as a player sees it once the battle has started: every
// button that can be pressed is seen and reached, every label shows. The
// frames land under the build tree (render-frames/).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/view/PVECombatView.h"
#include "battleflow/BattleFlowRig.h"
#include "data/LootRecords.h"
#include "engine/ui/Label.h"
#include "modes/EndLevel.h"
#include "render/PixelHarness.h"

namespace render {
namespace {

using battleflow_test::BattleFlowRig;
using battleflow_test::MatchSpec;

// Both tests draw a battle from BattleFlowRig offscreen and ask PixelHarness what can really be
// seen. The first starts the battle, lets it run and checks buttons, labels and a board orb; the
// second opens the result screen while the level banner is up and checks which of the two is on
// top. The label helper collects texts from the whole engine, not from one object.
std::vector<std::string> LabelTexts(engine::Engine& engine) {
    std::vector<std::string> texts;
    for (const engine::Label* label : engine.FindObjectsOfType<engine::Label>()) texts.push_back(label->Text());
    return texts;
}

TEST(GameSceneDrawing, TheStartedBattleShowsItsBoardRowsAndButtons) {
    MatchSpec spec;
    spec.role = "admin";
    spec.texts = true;
    BattleFlowRig rig(spec);
    PixelHarness pixels(rig.Engine(), 540, 960);
    ASSERT_TRUE(rig.Start());
    rig.RunFor(3.0);
    pixels.Render();
    pixels.SavePng("Battle-Game");
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    EXPECT_TRUE(pixels.Shows(*rig.Object("Canvas_Aliens/Panel/IMG_Settings")));
    EXPECT_TRUE(pixels.Shows(*rig.Object("Canvas/BTN_Auto")));
    EXPECT_TRUE(pixels.Shows(rig.boardView->Board()[3][2]->GetGameObject())) << "an orb in the middle of the board";
    const std::vector<std::string> texts = LabelTexts(rig.Engine());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Your turn"), texts.end()) << testing::PrintToString(texts);
    // A text that still starts with "#" is a key the text table did not translate.
    EXPECT_EQ(std::find_if(texts.begin(), texts.end(), [](const std::string& text) { return text.starts_with("#"); }),
              texts.end())
        << testing::PrintToString(texts);
}

// A result screen opened while the level's banner is still up lies above it.
TEST(GameSceneDrawing, AResultScreenOpenedDuringTheLevelBannerCoversIt) {
    MatchSpec spec;
    spec.texts = true;
    BattleFlowRig rig(spec);
    PixelHarness pixels(rig.Engine(), 540, 960);
    // Inactive objects are included, as the banner's view may not be showing yet.
    battle::PVECombatView* banner = rig.Harness()->FindObjectOfType<battle::PVECombatView>(true);
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(rig.Harness().RunUntil([&] { return banner->m_banner->ActiveInHierarchy(); }, 5.0));
    modes::EndLevel* screen = rig.controller->GetEndLevelPopup();
    ASSERT_NE(screen, nullptr);
    // A loss with empty loot and no earlier profile is enough here, since only the drawing order
    // matters.
    screen->ShowPopup(false, data::Loot{}, nullptr, false, "");
    rig.RunFor(0.5);
    // If the banner had already gone, its round text would be hidden anyway and the last check
    // would prove nothing.
    ASSERT_TRUE(banner->m_banner->ActiveInHierarchy()) << "the banner is still up";
    pixels.Render();
    pixels.SavePng("Battle-ResultOverBanner");
    EXPECT_TRUE(pixels.Shows(screen->m_levelText->GetGameObject()));
    EXPECT_FALSE(pixels.Shows(banner->m_roundText->GetGameObject()));
}

}  // namespace
}  // namespace render
