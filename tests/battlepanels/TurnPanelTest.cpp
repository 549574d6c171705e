/*
 * Covers what tells a player whose turn it is: the turn panel with its lights and name bars, the
 * tooltip with the turns left, and the turn timer. The staff account checks are here because they
 * decide whether the timer shows its debug button. The turn panel works in two steps, storing a
 * snapshot and then applying it, and reports each applied turn through an event that the fixture
 * writes down as text. The tooltip and timer tests move time forward with the harness and read
 * scales and counters afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/LoginIdentities.h"
#include "backend/StaffAccounts.h"
#include "battle/view/TimeController.h"
#include "battle/view/TurnManager.h"
#include "battle/view/TurnsLeftTooltip.h"
#include "battlepanels/PanelsRig.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace battlepanels {
namespace {

using battle::GroupType;
using battle::TurnManager;
using battle::TurnSnapshot;

// Reads each light's own switch and not its place in the hierarchy, so a hidden parent panel does
// not change the result.
std::vector<bool> Shown(const std::vector<engine::Ref<engine::Image>>& lights) {
    std::vector<bool> shown;
    for (const auto& light : lights) shown.push_back(light->GetGameObject().ActiveSelf());
    return shown;
}

std::string Sprite(const engine::Ref<engine::Image>& image) { return image->GetSprite()->Name(); }

class TurnPanel : public testing::Test {
protected:
    TurnPanel() : panel(TurnManager::Build(*rig.canvas)) {
        // Written as side:turn:changed, so one string comparison checks the values and the order
        // of events. Ally is written as 0 and Enemy as 1.
        panel.OnTurnChange.Add([this](GroupType side, std::int32_t turn, bool changed) {
            raised.push_back(std::to_string(static_cast<int>(side)) + ":" + std::to_string(turn) + ":" +
                             (changed ? "changed" : "same"));
        });
    }

    PanelsRig rig;
    TurnManager& panel;
    std::vector<std::string> raised;
};

// SetNewTurnSnapshot only stores. Even a snapshot marked as changed shows no panel and raises no
// event until it is applied.
TEST_F(TurnPanel, ShowsNothingOfATurnBeforeTheFirstChangeAndStoringASnapshotShowsNothingEither) {
    panel.SetNewTurnSnapshot(TurnSnapshot{GroupType::Enemy, 3, 1, true});
    EXPECT_FALSE(panel.m_TurnPanel->ActiveSelf());
    EXPECT_FALSE(panel.m_allyTurnPanel->ActiveSelf());
    EXPECT_FALSE(panel.m_enemyTurnPanel->ActiveSelf());
    EXPECT_TRUE(raised.empty());
}

// The acting side gets the green light and the waiting side the red one. The cover over the board
// goes with the enemy's turn, when the player must not move.
TEST_F(TurnPanel, ChangeTurnCoversTheBoardOnlyWhileTheEnemyActsAndLightsTheActingSide) {
    struct Row {
        GroupType side;
        bool covered;
        const char* allyLight;
        const char* enemyLight;
    };
    const Row rows[] = {
        {GroupType::Enemy, true, TurnManager::k_redLightSprite, TurnManager::k_greenLightSprite},
        {GroupType::Ally, false, TurnManager::k_greenLightSprite, TurnManager::k_redLightSprite},
    };
    // Both rows use the same panel, so the ally's turn must also undo what the enemy's turn has
    // shown.
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.side));
        panel.SetNewTurnSnapshot(TurnSnapshot{row.side, 4, 2, false});
        panel.ChangeTurn();
        EXPECT_EQ(panel.CurrentPlayer(), row.side);
        EXPECT_EQ(panel.m_TurnPanel->ActiveSelf(), row.covered);
        EXPECT_EQ(panel.m_enemyTurnPanel->ActiveSelf(), row.covered);
        EXPECT_EQ(panel.m_allyTurnPanel->ActiveSelf(), !row.covered);
        EXPECT_EQ(Sprite(panel.m_allySemaphore), row.allyLight);
        EXPECT_EQ(Sprite(panel.m_enemySemaphore), row.enemyLight);
    }
    EXPECT_EQ(raised, (std::vector<std::string>{"1:4:same", "0:4:same"}));
}

TEST_F(TurnPanel, OnlyAChangedTurnResetsTheSwapLights) {
    // One light is switched off by hand as a marker. If an unchanged turn reset the lights, it
    // would come back on.
    panel.m_allyTurnMovements[1]->GetGameObject().SetActive(false);
    panel.SetNewTurnSnapshot(TurnSnapshot{GroupType::Enemy, 2, 2, false});
    panel.ChangeTurn();
    EXPECT_EQ(Shown(panel.m_allyTurnMovements), (std::vector<bool>{true, false}));
    EXPECT_EQ(Shown(panel.m_enemyTurnMovements), (std::vector<bool>{true, true}));

    // LoadSnapshot stores and applies in one call. A changed turn lights both swaps of the acting
    // side and darkens both of the other, whatever they showed before.
    panel.LoadSnapshot(TurnSnapshot{GroupType::Enemy, 3, 2, true});
    EXPECT_EQ(Shown(panel.m_allyTurnMovements), (std::vector<bool>{false, false}));
    EXPECT_EQ(Shown(panel.m_enemyTurnMovements), (std::vector<bool>{true, true}));
    EXPECT_EQ(raised.back(), "1:3:changed");
}

// There are two lights on each side, so only 1 and 0 swaps left switch lights off. Counts of 2, 5
// or -1 leave them as they are. When the turn has changed, the side that is not acting goes dark.
TEST_F(TurnPanel, SwapLightsFollowTheSwapsLeft) {
    struct Row {
        const char* name;
        GroupType side;
        std::vector<int> swapsLeft;  // reported in turn
        bool turnChanged;
        std::vector<bool> ally;
        std::vector<bool> enemy;
    };
    // Every row starts with all lights on.
    const Row rows[] = {
        {"OneLeftShowsOnlyTheFirst", GroupType::Ally, {1}, false, {true, false}, {true, true}},
        {"ThenNoneLeftShowsNeither", GroupType::Ally, {1, 0}, false, {false, false}, {true, true}},
        {"AsManyLeftAsLightsChangesNothing", GroupType::Enemy, {2}, false, {true, true}, {true, true}},
        {"MoreLeftThanLightsChangesNothing", GroupType::Enemy, {5}, false, {true, true}, {true, true}},
        {"ANegativeCountChangesNothing", GroupType::Enemy, {-1}, false, {true, true}, {true, true}},
        {"TurnChangedDarkensTheOtherSide", GroupType::Ally, {2}, true, {true, true}, {false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one panel, so all lights are switched on again to keep one row's result
        // out of the next.
        for (auto* lights : {&panel.m_allyTurnMovements, &panel.m_enemyTurnMovements}) {
            for (auto& light : *lights) light->GetGameObject().SetActive(true);
        }
        // The second row reports 1 and then 0, as two swaps made one after the other would.
        for (const int left : row.swapsLeft) panel.SetTurnMovement(row.side, 1, left, row.turnChanged);
        EXPECT_EQ(Shown(panel.m_allyTurnMovements), row.ally);
        EXPECT_EQ(Shown(panel.m_enemyTurnMovements), row.enemy);
    }
}

TEST_F(TurnPanel, PlayerBarsShowBothNames) {
    EXPECT_FALSE(panel.m_allyBar->ActiveSelf());
    panel.ShowPlayerBars("Ana", "Bea");
    EXPECT_TRUE(panel.m_allyBar->ActiveSelf());
    EXPECT_TRUE(panel.m_enemyBar->ActiveSelf());
    EXPECT_EQ(panel.m_allyNickname->Text(), "Ana");
    EXPECT_EQ(panel.m_enemyNickname->Text(), "Bea");
}

// A single turn left has its own background, the singular text and a pulsing number. The number
// grows for half a second and shrinks for half a second, so the checks fall at the peak and at the
// end of one pulse.
TEST(TurnsLeftTooltip, ShowsTheTurnsLeftAndPulsesOnlyTheLastOne) {
    PanelsRig rig;
    battle::TurnsLeftTooltip& tooltip = battle::TurnsLeftTooltip::Build(*rig.canvas, {0.f, 0.f});
    rig.Harness().RunFrames(1);
    engine::GameObject& number = tooltip.m_turnsLeft->GetGameObject();

    tooltip.SetTurns(1);
    EXPECT_TRUE(tooltip.m_allyTurn->ActiveSelf());
    EXPECT_FALSE(tooltip.m_enemyTurn->ActiveSelf());
    EXPECT_EQ(tooltip.m_turnsLeft->Text(), "1");
    EXPECT_EQ(tooltip.m_turnsText->Text(), "Turn left");
    EXPECT_EQ(tooltip.m_background->GetSprite(), tooltip.m_1turnSprite);
    rig.Harness().RunFor(0.5);
    EXPECT_NEAR(number.LocalScale().x, battle::TurnsLeftTooltip::k_pulseScale, 0.02f) << "there in half a pulse";
    rig.Harness().RunFor(0.5);
    EXPECT_NEAR(number.LocalScale().x, 1.f, 0.02f) << "and back";
    // The pulse repeats, so a quarter of a second into the next round the number is growing again.
    // Setting the same 1 once more must not stop it.
    tooltip.SetTurns(1);
    rig.Harness().RunFor(0.25);
    EXPECT_GT(number.LocalScale().x, 1.05f) << "a second 1 keeps the one pulse";

    // Leaving 1 stops the pulse and puts the scale back at once, before another frame runs.
    tooltip.SetTurns(3);
    EXPECT_FALSE(tooltip.IsPulsing());
    EXPECT_FLOAT_EQ(number.LocalScale().x, 1.f);
    EXPECT_EQ(tooltip.m_turnsLeft->Text(), "3");
    EXPECT_EQ(tooltip.m_turnsText->Text(), "Turns left");
    EXPECT_EQ(tooltip.m_background->GetSprite(), tooltip.m_defaultSprite);
    // Time passes once more to show that no leftover animation moves the number.
    rig.Harness().RunFor(0.3);
    EXPECT_FLOAT_EQ(number.LocalScale().x, 1.f);

    // With 0 turns left the tooltip changes from the ally's side to the enemy's.
    tooltip.SetTurns(0);
    EXPECT_TRUE(tooltip.m_enemyTurn->ActiveSelf());
    EXPECT_FALSE(tooltip.m_allyTurn->ActiveSelf());
}

class TurnTimer : public testing::Test {
protected:
    TurnTimer() : timer(battle::TimeController::Build(*rig.canvas)) {
        // Counts the time-outs, so a test can tell one from several.
        timer.OnTimeOut.Add([this] { ++timeOuts; });
    }

    float MaskScale() const { return timer.m_timerMask->LocalScale().x; }

    PanelsRig rig;
    battle::TimeController& timer;
    int timeOuts = 0;
};

// The 10 seconds come from the rig's default tuning. The timer has to be both enabled and set
// running by its owner.
TEST_F(TurnTimer, TakesTheTablesSecondsPerTurnAndStartsPausedAndHidden) {
    EXPECT_FLOAT_EQ(timer.MaxTimer(), 10.f);
    EXPECT_FLOAT_EQ(timer.TimeLeft, 10.f);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FALSE(timer.m_timerGO->ActiveSelf());
    rig.Harness().RunFor(2.0);
    EXPECT_FLOAT_EQ(timer.TimeLeft, 10.f) << "a hidden bar does not count";
}

TEST_F(TurnTimer, WithHalfTheTimeLeftTheMaskShowsFortyNinePercent) {
    timer.EnableTimer(true);
    timer.RunTimer();
    // One frame is added to the 5 seconds because the next frame takes it off again, which leaves
    // exactly half of the 10.
    timer.TimeLeft = 5.f + engine::TestHarness::k_frameTime;
    rig.Harness().RunFrames(1);
    EXPECT_NEAR(timer.TimeLeft, 5.f, 1e-4f);
    EXPECT_NEAR(MaskScale(), 0.49f, 1e-4f);
    // The bar sits inside the mask and is scaled by the inverse, about 2.04 for 0.49, so shrinking
    // the mask cuts the bar off without squeezing it.
    EXPECT_NEAR(timer.m_progressBar->GetGameObject().LocalScale().x * MaskScale(), 1.f, 1e-4f)
        << "the bar keeps its full width inside the mask";
}

TEST_F(TurnTimer, AnUnforcedPauseKeepsCountingAndTimesOutOnceUntilReset) {
    timer.EnableTimer(true);
    timer.PauseTimer(false);
    EXPECT_FALSE(timer.IsRunning());
    rig.Harness().RunFor(10.5);
    EXPECT_EQ(timeOuts, 1);
    EXPECT_FLOAT_EQ(MaskScale(), 0.f);
    rig.Harness().RunFor(3.0);
    EXPECT_EQ(timeOuts, 1) << "once";

    timer.ResetTimer();
    rig.Harness().RunFor(10.5);
    EXPECT_EQ(timeOuts, 2);
}

// A forced pause really stops the count: 20 seconds, twice a full turn, take nothing off. RunTimer
// goes on from where it stopped.
TEST_F(TurnTimer, AForcedPauseFreezesTheCountAndRunResumesIt) {
    timer.EnableTimer(true);
    timer.PauseTimer(true);
    rig.Harness().RunFor(20.0);
    EXPECT_FLOAT_EQ(timer.TimeLeft, 10.f);
    EXPECT_EQ(timeOuts, 0);
    timer.RunTimer();
    EXPECT_TRUE(timer.IsRunning());
    rig.Harness().RunFor(10.5);
    EXPECT_EQ(timeOuts, 1);
}

TEST(StaffAccounts, AnAddressIsStaffWhenTheTextAfterItsLastAtIsAStaffDomainInAnyCase) {
    const std::vector<std::string> domains = {"studio.example", "Partner.Example"};
    const std::pair<const char*, bool> rows[] = {
        {"ana@studio.example", true},    {"ana@STUDIO.example", true},   {"bo@partner.example", true},
        {"a@b@studio.example", true},    {"ana@studio.example.evil", false}, {"ana@evilstudio.example", false},
        {"studio.example", false},       {"ana@", false},                {"", false},
    };
    for (const auto& [address, staff] : rows) {
        EXPECT_EQ(backend::StaffAccounts::IsStaffAddress(address, domains), staff) << address;
    }
}

// The two tests differ in what they look at. With a player's address first and a staff address
// second, the email test stops at the first and says no, while the broad test finds the second. A
// staff address under apple also counts only for the broad test.
TEST(StaffAccounts, TheEmailTestReadsOnlyTheFirstEmailIdentityTheBroadTestAnyIdentity) {
    using List = std::vector<backend::LoginIdentity>;
    // An identity is a set of named texts, of which these tests fill in the provider and the id.
    const auto identity = [](const char* provider, const char* id) {
        backend::LoginIdentity entry;
        entry.insert("provider", provider);
        entry.insert("id", id);
        return entry;
    };
    const std::vector<std::string> domains = {"studio.example"};
    struct Row {
        const char* name;
        // No list at all and an empty list are separate cases, and both mean not staff.
        std::optional<List> identities;
        bool email;
        bool broad;
    };
    const Row rows[] = {
        {"NoList", std::nullopt, false, false},
        {"EmptyList", List{}, false, false},
        {"StaffEmail", List{identity("facebook", "123"), identity("email", "ana@studio.example")}, true, true},
        {"PlayerEmailFirst",
         List{identity("email", "ana@mail.example"), identity("email", "ana@studio.example")}, false, true},
        {"StaffIdOfAnotherProvider", List{identity("apple", "ana@studio.example")}, false, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(backend::StaffAccounts::EmailIdentityIsStaff(row.identities, domains), row.email) << row.name;
        EXPECT_EQ(backend::StaffAccounts::AnyIdentityIsStaff(row.identities, domains), row.broad) << row.name;
    }
}

#if KARVO_DEVTOOLS
TEST(TurnTimerDebugButton, ShowsOnlyForAStaffEmailIdentity) {
    const std::pair<const char*, bool> rows[] = {{"ana@studio.example", true}, {"ana@mail.example", false}};
    for (const auto& [address, shown] : rows) {
        // A new rig for each row, because the button is decided while the timer is being built.
        PanelsRig rig;
        backend::StaffAccounts::Of(rig.Engine()).domains = {"studio.example"};
        backend::LoginIdentity identity;
        identity.insert("provider", "email");
        identity.insert("id", address);
        // The identities are static, so they are set just before Build and cleared right after it.
        // The button keeps its state although the list is gone by the time it is checked.
        backend::LoginIdentities::identities = std::vector<backend::LoginIdentity>{identity};
        battle::TimeController& timer = battle::TimeController::Build(*rig.canvas);
        backend::LoginIdentities::identities.reset();
        EXPECT_EQ(timer.m_webSocketDebuggerBtn->ActiveSelf(), shown) << address;
    }
}
#endif

}  // namespace
}  // namespace battlepanels
