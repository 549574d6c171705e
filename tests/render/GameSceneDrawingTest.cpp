// The battle scene as a player sees it once the battle has started: every
// button that can be pressed is seen and reached, every label shows. The
// frames land under the build tree (render-frames/).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battleflow/BattleFlowRig.h"
#include "render/PixelHarness.h"

namespace render {
namespace {

using battleflow_test::BattleFlowRig;
using battleflow_test::MatchSpec;

TEST(GameSceneDrawing, TheStartedBattleShowsItsBoardRowsAndButtons) {
    MatchSpec spec;
    spec.role = "admin";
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
}

}  // namespace
}  // namespace render
