// The end of a PvE match: the fanfare, the continue offer after a defeat and
// the one report of the result.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/view/ContinuePopup.h"
#include "battleflow/BattleFlowRig.h"
#include "modes/EndLevel.h"

namespace battleflow_test {
namespace {

constexpr double k_fanfare = 2.5;  // k_fanfareAnimationDuration of the fixture tables

std::size_t CountWith(const std::vector<std::string>& texts, const std::string& part) {
    return static_cast<std::size_t>(
        std::count_if(texts.begin(), texts.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; }));
}

TEST(EndOfMatch, AWinShowsTheBannerThenReportsOnceAndOpensTheEndScreenWithTheReplysLoot) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    rig.controller->OnCheat();
    rig.RunFor(0.1);
    EXPECT_TRUE(rig.controller->GameEnd());
    EXPECT_TRUE(rig.Object("Canvas/IMG_WellDone")->ActiveSelf());
    EXPECT_FALSE(rig.input->IsEnabled());
    // A second end during the fanfare (a cheat) starts nothing more.
    rig.controller->OnCheat();
    rig.RunFor(k_fanfare - 0.3);
    EXPECT_TRUE(rig.Object("Canvas/IMG_WellDone")->ActiveSelf());
    EXPECT_EQ(CountWith(rig.actions, "section.match.ends"), 0u);
    rig.RunFor(0.4);
    EXPECT_FALSE(rig.Object("Canvas/IMG_WellDone")->ActiveSelf());
    EXPECT_EQ(rig.actions.back(), "section.match.ends|player.win|auto");
    rig.RunFor(k_fanfare * 2);
    const std::vector<std::string> bodies = rig.Bodies();
    EXPECT_EQ(CountWith(bodies, "AddLoots"), 1u);
    EXPECT_EQ(CountWith(rig.actions, "section.match.ends"), 1u);

    data::ProfileData served = *data::PlayerProgressController::Instance().ProfileData();
    served.Gems = 777;
    rig.Answer(platform::ScriptedHttpClient::Reply::Ok(BattleFlowRig::ProfileReply(served, R"({"Gems":5})")));
    rig.RunFor(0.5);
    EXPECT_EQ(data::PlayerProgressController::Instance().ProfileData()->Gems, 777);
    modes::EndLevel* endLevel = rig.controller->GetEndLevelPopup();
    ASSERT_NE(endLevel, nullptr);
}

TEST(EndOfMatch, ADefeatOffersTheContinueAfterTheFanfareAndBeforeAnyJingle) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    battle::ContinuePopup* popup = rig.Harness()->FindObjectOfType<battle::ContinuePopup>(true);
    ASSERT_NE(popup, nullptr);
    rig.controller->OnCheatLose();
    rig.RunFor(k_fanfare - 0.2);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_FALSE(rig.Object("Canvas/IMG_WellDone")->ActiveSelf());
    rig.RunFor(0.4);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(CountWith(rig.actions, "section.match.ends"), 0u);

    // Giving up reports the defeat.
    popup->Surrend();
    rig.RunFor(0.2);
    EXPECT_EQ(rig.actions.back(), "section.match.ends|player.lose|auto");
    EXPECT_EQ(CountWith(rig.Bodies(), "AddLoots"), 1u);
}

TEST(EndOfMatch, AContinueResumesInputAndASecondDefeatOffersItAgain) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    rig.controller->OnCheatLose();
    rig.RunFor(k_fanfare + 0.2);
    rig.controller->ContinueGame();
    rig.RunFor(0.2);
    EXPECT_FALSE(rig.controller->GameEnd());
    EXPECT_TRUE(rig.input->IsEnabled());
    EXPECT_EQ(CountWith(rig.actions, "section.match.ends"), 0u);

    battle::ContinuePopup* popup = rig.Harness()->FindObjectOfType<battle::ContinuePopup>(true);
    popup->ClosePopup();
    rig.controller->OnCheatLose();
    rig.RunFor(k_fanfare + 0.2);
    EXPECT_TRUE(popup->IsOpen());
}

}  // namespace
}  // namespace battleflow_test
