// Board input, the player's moves and auto-play in a running battle.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battleflow/BattleFlowRig.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace battleflow_test {
namespace {

using battle::GroupType;

struct BlockRow {
    const char* name;
    std::function<void(BattleFlowRig&)> block;
    bool enabled;
};

class EnableInputBlocks : public testing::TestWithParam<BlockRow> {};

TEST_P(EnableInputBlocks, KeepInputOff) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    GetParam().block(rig);
    rig.controller->EnableInput(false);
    rig.controller->EnableInput(true);
    EXPECT_EQ(rig.input->IsEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, EnableInputBlocks,
    testing::Values(BlockRow{"Nothing", [](BattleFlowRig&) {}, true},
                    BlockRow{"AutoPlay", [](BattleFlowRig& rig) { rig.controller->OnToggleAuto(); }, false},
                    BlockRow{"SnapshotPanel",
                             [](BattleFlowRig& rig) {
                                 rig.Harness()->FindObjectOfType<battle::SnapshotLoader>(true)->Show();
                             },
                             false},
                    BlockRow{"MatchEnded",
                             [](BattleFlowRig& rig) {
                                 rig.controller->OnCheat();
                                 rig.RunFor(0.1);
                             },
                             false},
                    BlockRow{"ServerTimeOut", [](BattleFlowRig& rig) { rig.controller->SetPvpTimeout(true); }, false},
                    BlockRow{"ClientTimeOut",
                             [](BattleFlowRig& rig) { rig.controller->SetClientTimeout(true); }, false},
                    BlockRow{"RoundBanner", [](BattleFlowRig& rig) { rig.Pve()->m_showingRound = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

MatchSpec Pvp() {
    MatchSpec spec;
    spec.mode = battle::GameMode::PVP;
    spec.enemies = {"Glimmit", "Duskit"};
    return spec;
}

TEST(Moves, ASwipeOnTheEnemysTurnOnlyCountsTheRequest) {
    BattleFlowRig rig(Pvp());
    ASSERT_TRUE(rig.Start());
    rig.ShowTurn(GroupType::Enemy);
    const auto [from, to] = rig.AnyValidSwap();
    rig.controller->SwapOrbsAlly(from, to);
    rig.controller->DoubleClickOrb(from);
    rig.RunFor(0.1);
    EXPECT_EQ(rig.Object("Canvas/TXT_Moves")->GetComponent<engine::Label>()->Text(), "1:0:0");
    EXPECT_EQ(rig.controller->SentMessages().size(), 1u) << "only playerready";
    EXPECT_FALSE(rig.boardView->Moving());
    EXPECT_EQ(rig.Rules().GetSnapshotManager().GameSnapshots().size(), 1u);
}

TEST(Moves, APvpSwipeOnTheOwnTurnSendsTheMoveAndPlaysItWithInputOff) {
    BattleFlowRig rig(Pvp());
    ASSERT_TRUE(rig.Start());
    rig.ShowTurn(GroupType::Ally);
    const auto [from, to] = rig.AnyValidSwap();
    rig.controller->SwapOrbsAlly(from, to);
    ASSERT_EQ(rig.controller->SentMessages().size(), 2u);
    const std::string& move = rig.controller->SentMessages()[1];
    EXPECT_NE(move.find(R"("action":"move")"), std::string::npos) << move;
    EXPECT_NE(move.find("\"x\":" + std::to_string(from.x) + ",\"y\":" + std::to_string(from.y)), std::string::npos)
        << move;
    rig.RunFor(0.05);
    EXPECT_TRUE(rig.boardView->Moving());
    EXPECT_FALSE(rig.input->IsEnabled());
}

TEST(Moves, APvpDoubleTapOnAPlainOrbSendsNothingButIsCounted) {
    BattleFlowRig rig(Pvp());
    ASSERT_TRUE(rig.Start());
    rig.ShowTurn(GroupType::Ally);
    rig.controller->DoubleClickOrb({3, 2});
    EXPECT_EQ(rig.controller->SentMessages().size(), 1u);
    EXPECT_EQ(rig.controller->Bombs(), 1);
}

TEST(Moves, AValidPveMoveEndsWithTheTurnAppliedAndInputBack) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    const auto [from, to] = rig.AnyValidSwap();
    rig.controller->SwapOrbsAlly(from, to);
    rig.RunFor(0.05);
    EXPECT_FALSE(rig.input->IsEnabled());
    ASSERT_TRUE(rig.Harness().RunUntil([&] { return rig.input->IsEnabled(); }, 30.0));
    EXPECT_EQ(rig.controller->ActingSide(), rig.Rules().GetSnapshotManager().GetLastTurnSnapshot().currentPlayer);
    EXPECT_GT(rig.Rules().GetSnapshotManager().GameSnapshots().size(), 1u);
}

TEST(Moves, TheTutorialsWaitHoldsTheEnemyPhaseAndItsTurnInput) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    rig.controller->waitingTutorial = true;
    const auto [from, to] = rig.AnyValidSwap();
    rig.controller->SwapOrbsAlly(from, to);
    rig.RunFor(20.0);
    EXPECT_FALSE(rig.input->IsEnabled());
    rig.controller->waitingTutorial = false;
    ASSERT_TRUE(rig.Harness().RunUntil([&] { return rig.input->IsEnabled(); }, 5.0));
}

TEST(AutoPlay, TogglingOnShowsThePauseLookKeepsTheScreenAwakeAndMovesHalfASecondLater) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    engine::GameObject* autoButton = rig.Object("Canvas/BTN_Auto");
    rig.controller->OnToggleAuto();
    EXPECT_TRUE(rig.controller->AutoPlayDesired());
    EXPECT_TRUE(rig.controller->AutoPlay());
    EXPECT_TRUE(rig.controller->KeepingScreenAwake());
    EXPECT_TRUE(autoButton->Child(0)->ActiveSelf());
    EXPECT_EQ(autoButton->Child(1)->GetComponent<engine::Image>()->GetSprite()->Name(), "ICN_Pause");
    EXPECT_FALSE(rig.input->IsEnabled());
    rig.RunFor(0.45);
    EXPECT_EQ(rig.controller->Moves() + rig.controller->Bombs() + rig.controller->Specials(), 0);
    rig.RunFor(0.1);
    EXPECT_EQ(rig.controller->Moves() + rig.controller->Bombs(), 1);

    // Off again: the play look at once, but the move under way ends first.
    rig.controller->OnToggleAuto();
    EXPECT_FALSE(autoButton->Child(0)->ActiveSelf());
    EXPECT_EQ(autoButton->Child(1)->GetComponent<engine::Image>()->GetSprite()->Name(), "ICN_Play");
    EXPECT_FALSE(rig.controller->KeepingScreenAwake());
    EXPECT_TRUE(rig.controller->AutoPlay());
    ASSERT_TRUE(rig.Harness().RunUntil([&] { return rig.input->IsEnabled(); }, 30.0));
    EXPECT_FALSE(rig.controller->AutoPlay());
    rig.RunFor(2.0);
    EXPECT_EQ(rig.controller->Moves() + rig.controller->Bombs(), 1);
}

TEST(AutoPlay, AMoveScheduledBeforeTheToggleStillPlays) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    rig.controller->OnToggleAuto();
    rig.RunFor(0.2);
    rig.controller->OnToggleAuto();
    rig.RunFor(0.4);
    EXPECT_EQ(rig.controller->Moves() + rig.controller->Bombs(), 1);
}

// The loop goes on move after move; when the bot's move starts nothing (an
// ultimate the presentation refuses), auto-play stops and the player gets the
// board back instead of a board locked for good.
TEST(AutoPlay, PlaysMoveAfterMoveAndNeverLeavesTheBoardLocked) {
    BattleFlowRig rig;
    ASSERT_TRUE(rig.Start());
    rig.controller->OnToggleAuto();
    rig.Harness().RunUntil([&] { return !rig.controller->AutoPlayDesired() || rig.controller->GameEnd(); }, 60.0);
    EXPECT_GE(rig.controller->Moves() + rig.controller->Bombs() + rig.controller->Specials(), 1);
    if (!rig.controller->AutoPlayDesired()) {
        rig.RunFor(1.0);
        EXPECT_TRUE(rig.input->IsEnabled());
        EXPECT_FALSE(rig.controller->AutoPlay());
        EXPECT_EQ(rig.Object("Canvas/BTN_Auto")->Child(1)->GetComponent<engine::Image>()->GetSprite()->Name(),
                  "ICN_Play");
    }
}

}  // namespace
}  // namespace battleflow_test
