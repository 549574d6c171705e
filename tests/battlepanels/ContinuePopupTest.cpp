/*
 * Follows the continue popup from opening to its possible ends: a paid continue, a failed or
 * refused command, a detour through the gem top-up, and giving up. ContinueRig opens the popup and
 * counts its two callbacks, while commands wait on a scripted transport until a test answers or
 * drops them. The price comes from the rig's tuning, a base of 10 doubled for each continue
 * already used. Gems are taken from the live profile as soon as the command is queued, but the
 * match goes on only after the command has completed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/view/ContinuePopup.h"
#include "battlepanels/PanelsRig.h"
#include "data/ProfileData.h"
#include "economy/BuyGemsPopup.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"

namespace battlepanels {
namespace {

using platform::ScriptedHttpClient;

// The continue popup of a lost level, open, for a player with `gems`.
class ContinueRig {
public:
    // The gems and the continues are set before Open, so the popup works out its first price from
    // them: 10 with no continue used.
    explicit ContinueRig(int gems) : popup(battle::ContinuePopup::Build(*rig.canvas, nullptr)) {
        PanelsRig::LiveProfile().Gems = gems;
        PanelsRig::LiveProfile().CurrentLevel->continues = 0;
        rig.Harness().RunFrames(1);
        Open();
    }

    // Can be called again after the popup has closed. The counters are not cleared, so they hold
    // the totals of the whole test.
    void Open() {
        popup.ShowPopup([this] { ++surrendered; }, [this] { ++continued; });
        rig.Harness().RunFrames(1);
    }
    // The body can be hidden while a top-up is in front, so this is checked apart from IsOpen.
    bool BodyShown() const { return popup.m_parent->ActiveInHierarchy(); }
    // Counts only the open top-ups, so one that was closed but still exists in the scene does not
    // appear.
    std::vector<economy::BuyGemsPopup*> TopUps() {
        std::vector<economy::BuyGemsPopup*> open;
        for (auto* topUp : rig.Harness()->FindObjectsOfType<economy::BuyGemsPopup>()) {
            if (topUp->IsOpen()) open.push_back(topUp);
        }
        return open;
    }
    std::vector<std::string> Commands() const { return rig.SentCommands(); }

    PanelsRig rig;
    battle::ContinuePopup& popup;
    int surrendered = 0;
    int continued = 0;
};

// The price is 10 x 2^0 = 10 at first and 10 x 2^1 = 20 after one continue. The 90 gems left still
// cover the second price, so the button stays usable.
TEST(ContinuePopup, ThePriceIsTheRulesAndGrowsWithEachContinue) {
    ContinueRig run(100);
    EXPECT_EQ(run.popup.Price(), 10);
    EXPECT_EQ(run.popup.m_gemsToContinue->Text(), "10");
    EXPECT_EQ(run.rig.actions, (std::vector<std::string>{"popup.continue.open|match.defeated|auto"}));

    run.popup.Continue();
    EXPECT_EQ(PanelsRig::LiveProfile().Gems, 90) << "the mirrored rule pays at once";
    EXPECT_EQ(run.continued, 0) << "not before the command completes";
    EXPECT_TRUE(run.popup.IsOpen());
    // The reply carries the live profile, which already has the gems taken off, so the backend's
    // answer agrees with the local result.
    run.rig.Answer(ScriptedHttpClient::Reply::Ok(shell::testing::ProfileReply(PanelsRig::LiveProfile())));
    EXPECT_EQ(run.continued, 1);
    EXPECT_FALSE(run.popup.IsOpen());
    EXPECT_EQ(run.Commands(), (std::vector<std::string>{"Continue \"\""}));
    EXPECT_EQ(run.rig.actions.back(), "popup.continue.succeed|button.continue|user");

    run.Open();
    EXPECT_EQ(run.popup.Price(), 20);
    EXPECT_EQ(run.popup.m_gemsToContinue->Text(), "20");
    EXPECT_TRUE(run.popup.m_continueButton->IsInteractable());
}

// One accepted tap is followed by two more tries. A second continue would cost 20 and leave 70
// gems, so the 90 below shows that it was charged once.
TEST(ContinuePopup, ADoubleTapQueuesOneContinue) {
    ContinueRig run(100);
    engine::UiTestDriver ui(run.rig.Harness());
    ASSERT_TRUE(ui.PressButton("BTN_Continue"));
    EXPECT_FALSE(run.popup.m_continueButton->IsInteractable());
    // The button is disabled by now, so this press must do nothing and its result is not checked.
    ui.PressButton("BTN_Continue");
    // Calling the popup directly goes past the disabled button, so the popup itself has to refuse
    // while a command is pending.
    run.popup.Continue();
    run.rig.Answer(ScriptedHttpClient::Reply::Ok(shell::testing::ProfileReply(PanelsRig::LiveProfile())));
    run.rig.Harness().RunFrames(2);
    EXPECT_EQ(run.Commands(), (std::vector<std::string>{"Continue \"\""}));
    EXPECT_EQ(PanelsRig::LiveProfile().Gems, 90);
    EXPECT_EQ(run.continued, 1);
}

// The callback does not run when the command fails, and the button works again so that the player
// can retry or give up.
TEST(ContinuePopup, AFailedCommandLeavesThePopupOpenAndTheMatchLost) {
    ContinueRig run(100);
    run.popup.Continue();
    // Dropped unanswered: the completion reports the failure.
    run.rig.commands->ResetQueue();
    run.rig.Harness().RunFrames(2);
    EXPECT_EQ(run.continued, 0);
    EXPECT_TRUE(run.popup.IsOpen());
    EXPECT_TRUE(run.BodyShown());
    EXPECT_TRUE(run.popup.m_continueButton->IsInteractable()) << "the command has completed";
}

// The price is 10 and the player has 6, so the top-up asks for 10 - 6 = 4. Nothing is sent or
// charged, and closing the top-up returns to the popup at the same price.
TEST(ContinuePopup, FourGemsShortOpensTheTopUpForFourWhoseCloseBringsThePopupBack) {
    ContinueRig run(6);
    run.popup.Continue();
    ASSERT_EQ(run.TopUps().size(), 1u);
    // The list is a temporary, but the popup it points to lives in the scene, so the reference
    // stays good.
    economy::BuyGemsPopup& topUp = *run.TopUps().front();
    EXPECT_EQ(topUp.GemsNeeded(), 4);
    EXPECT_EQ(topUp.AnalyticTrigger(), "button.continue");
    EXPECT_EQ(topUp.m_purchaseText->Text(), "4");
    EXPECT_FALSE(run.BodyShown());
    EXPECT_EQ(run.rig.Posts(), 0u);
    EXPECT_EQ(PanelsRig::LiveProfile().Gems, 6);
    EXPECT_EQ(run.rig.actions.back(), "popup.continue.showbuygems|button.continue|user");

    engine::UiTestDriver ui(run.rig.Harness());
    run.rig.Harness().RunFrames(1);
    ASSERT_TRUE(ui.PressButton("BTN_Close"));
    run.rig.Harness().RunFrames(1);
    EXPECT_TRUE(run.TopUps().empty());
    EXPECT_TRUE(run.BodyShown());
    EXPECT_EQ(run.popup.m_gemsToContinue->Text(), "10");
    // Neither counter ever goes down, so a sum of 0 means that neither callback ran.
    EXPECT_EQ(run.continued + run.surrendered, 0);
}

TEST(ContinuePopup, ATopUpPurchaseIsTrackedAndBringsThePopupBack) {
    ContinueRig run(6);
    run.popup.Continue();
    ASSERT_EQ(run.TopUps().size(), 1u);
    // Reports a finished purchase directly, without going through a store.
    run.TopUps().front()->PurchaseDone();
    run.rig.Harness().RunFrames(1);
    EXPECT_TRUE(run.TopUps().empty());
    EXPECT_TRUE(run.BodyShown());
    EXPECT_EQ(run.rig.actions.back(), "popup.continue.buygems|button.buygems|user");
}

// Giving up is left to the callback; the popup itself posts no command.
TEST(ContinuePopup, GivingUpRunsTheSurrenderAndHides) {
    ContinueRig run(100);
    run.popup.Surrend();
    EXPECT_EQ(run.surrendered, 1);
    EXPECT_FALSE(run.popup.IsOpen());
    EXPECT_EQ(run.rig.actions.back(), "popup.continue.giveup|button.giveup|user");
    EXPECT_EQ(run.rig.Posts(), 0u);
}

TEST(ContinuePopup, ARefusedRuleSendsNoContinueToTheMatch) {
    // Gems enough for the price shown, gone before the tap.
    ContinueRig run(100);
    // 10 gems match the 10 on show, so the popup lets the tap through. The rule then works from
    // the changed profile and asks 10 x 2^3 = 80, so it refuses and takes nothing.
    PanelsRig::LiveProfile().Gems = 10;
    PanelsRig::LiveProfile().CurrentLevel->continues = 3;  // the rule now asks 80
    run.popup.Continue();
    run.rig.Answer(ScriptedHttpClient::Reply::Ok(shell::testing::ProfileReply(PanelsRig::LiveProfile())));
    run.rig.Harness().RunFrames(2);
    EXPECT_EQ(run.continued, 0);
    EXPECT_TRUE(run.popup.IsOpen());
    EXPECT_EQ(PanelsRig::LiveProfile().Gems, 10);
    EXPECT_TRUE(run.popup.m_continueButton->IsInteractable());
}

}  // namespace
}  // namespace battlepanels
