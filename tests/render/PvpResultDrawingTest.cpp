// The PvP result screen as a player sees it: the banner, the trophy change, the
// league bar with its count and the close button, which returns to the lobby.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/testing/UiTestDriver.h"
#include "matchmaking/EndPVPRig.h"
#include "render/PixelHarness.h"

namespace render {
namespace {

TEST(PvpResultDrawing, TheResultShowsItsBannerBarAndCloseButton) {
    matchmaking_test::EndPVPRig rig(true);
    PixelHarness pixels(rig.Harness().GetEngine(), 540, 960);
    rig.SetProfile(1100, 3);
    rig.screen->ShowPopup(true);
    rig.AnswerResult(1175, 75);
    rig.Harness().RunFor(0.5);

    pixels.Render();
    EXPECT_TRUE(pixels.Shows(*rig.screen->m_win));
    EXPECT_FALSE(pixels.Shows(*rig.screen->m_lose));
    EXPECT_TRUE(pixels.Shows(rig.screen->wonTrophiesText->GetGameObject()));
    EXPECT_TRUE(pixels.Shows(rig.screen->progressSlider->GetGameObject()));
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
    pixels.SavePng("Game-EndPVP-Win");

    ASSERT_TRUE(rig.Harness().RunUntil([&] { return rig.screen->FlightDone(); }, 4.0));
    pixels.Render();
    EXPECT_FALSE(pixels.Shows(rig.screen->wonTrophiesText->GetGameObject())) << "flown into the bar";
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    pixels.SavePng("Game-EndPVP-Landed");

    int closes = 0;
    rig.screen->OnClose.Add([&] { ++closes; });
    engine::UiTestDriver ui(rig.Harness());
    ASSERT_TRUE(ui.PressButton("BTN_Close"));
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace render
