// The round banner over the battlefield as a player sees it: its text shows
// over the creature rows while it is up, and nothing of it once it is gone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alienview/AlienRig.h"
#include "battle/view/PVECombatView.h"
#include "engine/ui/Label.h"
#include "render/PixelHarness.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace render {
namespace {

using alienview_test::AlienRig;

// The rows and the backdrop are there so that the banner has something to be drawn over; without
// them a banner hidden behind the creatures would go unnoticed.
TEST(RoundBannerDrawing, TheRoundTextShowsOverTheRowsAndLeavesNothingBehind) {
    AlienRig rig;
    PixelHarness pixels(rig.Engine(), 540, 960);
    engine::GameObject& canvas = rig.Engine().CreateObject("Canvas_Battle");
    shell::SceneTable::AddCanvas(canvas);
    engine::GameObject& background = canvas.CreateChild("Background");
    shell::SceneTable::Stretch(background);
    shell::PopupLayout::AddImage(background, "", {0.16f, 0.2f, 0.3f, 1.f});
    for (battle::GroupType side : {battle::GroupType::Enemy, battle::GroupType::Ally}) {
        battle::GameAlienGroup& row = rig.Row(side);
        row.GetGameObject().SetParent(&canvas, false);
        // Both rows share the same x and differ in height: 150 for the enemies, 800 units lower at
        // -650 for the allies.
        row.GetGameObject().UiRect().anchoredPosition = {-530.f, side == battle::GroupType::Enemy ? 150.f : -650.f};
        std::vector<battle::AlienSnapshot> squad(3);
        for (int i = 0; i < 3; ++i) {
            // Each creature gets its own place in the row, 0 to 2.
            squad[i].squadPosition = i;
            squad[i].alienModel = AlienRig::Model(side);
        }
        row.Initialize(squad, battle::GameMode::PVE);
    }
    battle::PVECombatView& view = battle::PVECombatView::Build(rig.Engine());
    rig.Frames(2);

    // SetText is a coroutine, so it advances only while the rig runs frames: the banner is looked
    // at after 1.0 second.
    view.StartCoroutine(view.SetText("ROUND 2/3"));
    rig.RunFor(1.0);
    pixels.Render();
    EXPECT_TRUE(pixels.Shows(view.m_roundText->GetGameObject()));
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{}) << "the banner takes no touch";
    pixels.SavePng("Battle-RoundBanner");

    // Brings the total to 2.1 seconds, by which time the whole banner has to be gone, not only its
    // text.
    rig.RunFor(1.1);
    pixels.Render();
    EXPECT_FALSE(pixels.Shows(*view.m_banner));
}

}  // namespace
}  // namespace render
