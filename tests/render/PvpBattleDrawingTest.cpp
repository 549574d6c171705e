// The PvP battle's own screens as a player sees them in the battle scene: the notice
// of a lost connection and the result screen at the end of the match.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/LoginHandler.h"
#include "battle/rules/PVPMessage.h"
#include "battleflow/BattleFlowRig.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "modes/EndPVP.h"
#include "render/PixelHarness.h"
#include "shell/GenericNotificationPopup.h"
#include "shell/LocKit.h"
#include "shell/ManageScenes.h"

namespace render {
namespace {

using battleflow_test::BattleFlowRig;
using battleflow_test::MatchSpec;

MatchSpec Pvp() {
    MatchSpec spec;
    spec.mode = battle::GameMode::PVP;
    spec.enemies = {"Glimmit", "Duskit"};
    return spec;
}

// Active buttons other than those of the battle's own top bar and creature panel,
// which lie out of reach under a screen over the battle, that cannot be seen and hit.
std::vector<std::string> UnreachableButtons(PixelHarness& pixels) {
    std::vector<std::string> problems = pixels.CheckButtons();
    // Both the path and the ending must match. A line for GameRoot/Canvas/TopBar/ that ends in
    // "cannot be both seen and hit" is dropped; the same ending for a button elsewhere, or another
    // ending under the bar, stays a problem.
    std::erase_if(problems, [](const std::string& problem) {
        return (problem.starts_with("button GameRoot/Canvas/TopBar/") ||
                problem.starts_with("button GameRoot/Canvas_Aliens/")) &&
               problem.ends_with(" cannot be both seen and hit");
    });
    return problems;
}

// The rig is a member, so it is built before the constructor body loads the texts, and it outlives
// the PixelHarness each test makes on its engine.
class PvpBattleDrawing : public testing::Test {
protected:
    PvpBattleDrawing() {
        // An ASSERT cannot be used in a constructor, so a failed load is recorded and the test
        // still runs.
        EXPECT_TRUE(shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json")));
    }
    BattleFlowRig rig{Pvp()};
};

TEST_F(PvpBattleDrawing, TheConnectionLostNoticeCoversTheBattleAndLeadsToTheLobby) {
    // Made before the battle starts, so the scene opens at the size it is drawn in.
    PixelHarness pixels(rig.Engine(), 540, 960);
    ASSERT_TRUE(rig.Start());
    rig.RunFor(1.0);
    // Calls the controller's handler directly, in place of a channel that really closes.
    rig.controller->OnPvpChannelClosed();
    rig.RunFor(0.5);
    engine::GameObject* notice = rig.Object("ConnectionLostPopup");
    ASSERT_NE(notice, nullptr);
    auto* popup = notice->GetComponentInChildren<shell::GenericNotificationPopup>(true);
    pixels.Render();
    // Saved before the checks, so the picture exists whatever they find.
    pixels.SavePng("Game-ConnectionLost");
    EXPECT_EQ(UnreachableButtons(pixels), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    EXPECT_TRUE(pixels.Shows(popup->m_bodyTxt->GetGameObject()));
    EXPECT_TRUE(pixels.Shows(popup->m_acceptButton->GetGameObject()));
    // The notice offers one way out: accept.
    EXPECT_FALSE(popup->m_cancelButton->GetGameObject().ActiveInHierarchy());
    // One cell stands for the board: not a single pixel of its piece may be left.
    EXPECT_FALSE(pixels.Shows(rig.boardView->Board()[3][2]->GetGameObject())) << "the board lies under the notice";

    engine::UiTestDriver ui(rig.Harness());
    ASSERT_TRUE(ui.PressButton(popup->m_acceptButton->GetGameObject().Name()));
    // "Battle" is the scene the lobby is in; the match itself runs in "Game". The wait gives up
    // after 10 seconds.
    EXPECT_TRUE(rig.Harness().RunUntil([] { return shell::ManageScenes::IsSceneActived("Battle"); }, 10.0));
}

TEST_F(PvpBattleDrawing, TheResultScreenOpensOverTheBattleAtTheEnd) {
    PixelHarness pixels(rig.Engine(), 540, 960);
    ASSERT_TRUE(rig.Start());
    // The same id comes back as currentPlayer in the closing message, and the test then expects
    // the winning side of the screen.
    backend::LoginHandler::LoginData()->Email = "id-A";
    // With a multiplier of 1, the 25 trophies in the reply read as "+25" on the screen.
    data::PlayerProgressController::Instance().ProfileData()->TrophiesMultiplier = 1;
    battle::PVPMessage ready;
    ready.status = "matchready";
    // The messages go in as JSON text, "matchready" first and "matchended" after it.
    rig.controller->PVPSyncMessage(json::Write(ready));
    rig.RunFor(0.5);
    battle::PVPMessage ended;
    ended.status = "matchended";
    ended.currentPlayer = "id-A";
    rig.controller->PVPSyncMessage(json::Write(ended));
    // Long enough for the match to end, while the result request has not been answered yet.
    rig.RunFor(0.1);
    EXPECT_TRUE(rig.controller->GameEnd());
    EXPECT_FALSE(rig.Object("Canvas/TimerBar")->ActiveSelf()) << "the turn timer stops with the match";
    rig.RunFor(3.0);
    // Exactly one request may have gone out. This has to stop the test on failure, since the next
    // line reads the first body.
    ASSERT_EQ(rig.Bodies().size(), 1u);
    EXPECT_NE(rig.Bodies()[0].find("GetLastPVPResult"), std::string::npos) << rig.Bodies()[0];
    // A copy, so the new trophy total reaches the game only through the reply.
    data::ProfileData profile = *data::PlayerProgressController::Instance().ProfileData();
    profile.Trophies = 125;
    // The reply carries both the total, 125, and the gain, 25; the screen must show the gain.
    rig.Answer(platform::ScriptedHttpClient::Reply::Ok(BattleFlowRig::ProfileReply(profile, R"({"Trophies":25})")));
    rig.RunFor(0.5);
    auto* result = rig.Harness()->FindObjectOfType<modes::EndPVP>(true);
    ASSERT_NE(result, nullptr);
    // The search can also return an inactive screen, so finding it does not prove that it opened.
    ASSERT_TRUE(result->GetGameObject().ActiveInHierarchy());
    pixels.Render();
    pixels.SavePng("Game-EndPVP-InBattle");
    EXPECT_EQ(UnreachableButtons(pixels), std::vector<std::string>{});
    EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
    EXPECT_TRUE(pixels.Shows(*result->m_win));
    EXPECT_EQ(result->wonTrophiesText->Text(), "+25");
    // Asked again because the reply and the result screen came after the first check.
    EXPECT_FALSE(rig.Object("Canvas/TimerBar")->ActiveSelf()) << "the turn timer stops with the match";

    engine::UiTestDriver ui(rig.Harness());
    ASSERT_TRUE(ui.PressButton("BTN_Close"));
    EXPECT_TRUE(rig.Harness().RunUntil([] { return shell::ManageScenes::IsSceneActived("Battle"); }, 10.0));
}

}  // namespace
}  // namespace render
