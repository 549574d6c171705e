/*
 * Covers the league lookups, the PvP result screen and the curve its flying text follows. A screen
 * test sets the live profile, calls ShowPopup, which fills the change text and queues a command,
 * then answers that command through the rig. Only a good answer shows the screen; it first
 * displays the old trophies and switches to the new ones when the flight lands. The rig's clock is
 * stepped by hand, so nothing waits in real time.
 */
#include "modes/EndPVP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "matchmaking/EndPVPRig.h"
#include "modes/LeagueController.h"

namespace modes {
namespace {

using matchmaking_test::EndPVPRig;

TEST(LeagueController, LookupsFollowTheTablesOrder) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, int>> leagues;
        int trophies;
        int currentGoal;
        int nextGoal;
        std::string currentName;
    };
    // The current league has the highest goal not above the trophies, or is the table's first when
    // all goals are higher. The next league has the lowest goal above the current league's goal,
    // or is the current one at the top. With 500 trophies the current goal is 1000 and the next
    // 1200, not 1000.
    const std::vector<std::pair<std::string, int>> ladder{{"Bronze", 1000}, {"Silver", 1200}, {"Gold", 1500}};
    const Row rows[] = {
        {"below every goal", ladder, 500, 1000, 1200, "Bronze"},
        {"on a goal", ladder, 1200, 1200, 1500, "Silver"},
        {"inside a league", ladder, 1499, 1200, 1500, "Silver"},
        {"at the top", ladder, 9000, 1500, 1500, "Gold"},
        {"equal goals: the first", {{"A", 0}, {"B", 1000}, {"C", 1000}, {"D", 2000}}, 1500, 1000, 2000, "B"},
        {"equal next goals: the first", {{"A", 0}, {"C", 900}, {"B", 900}}, 100, 0, 900, "A"},
        {"below all, unsorted", {{"Gold", 1500}, {"Bronze", 1000}}, 10, 1500, 1500, "Gold"},
        {"no leagues", {}, 10, 0, 0, "Unknown"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LeagueController::Leagues leagues;
        // Insertion order matters: it decides ties and the fallback for a player below every goal.
        for (const auto& [name, goal] : row.leagues) leagues.insert(name, data::LeaguesInfo{goal, {}});
        const data::LeaguesInfo current = LeagueController::getCurrentLeague(leagues, row.trophies);
        EXPECT_EQ(current.Goal, row.currentGoal);
        EXPECT_EQ(LeagueController::getNextLeague(leagues, row.trophies).Goal, row.nextGoal);
        EXPECT_EQ(LeagueController::getLeagueName(leagues, current.Goal), row.currentName);
    }
    LeagueController::Leagues leagues;
    leagues.insert("Bronze", data::LeaguesInfo{1000, {}});
    // A name is found by its exact goal, not by range, so 999 does not fall back to Bronze.
    EXPECT_EQ(LeagueController::getLeagueName(leagues, 999), "Unknown");
}

TEST(EndPVP, ShowsTheChangeThenTheServersTrophiesBeforeAndAfterTheFlight) {
    struct Row {
        const char* name;
        bool win;
        int trophies;
        int multiplier;
        int newTrophies;
        int change;
        std::string shown;
        std::string before, after;
        float barBefore, barAfter;
        int num, total;
    };
    // A win shows 25 times the multiplier, 3 giving +75, while a loss is -25 even at multiplier
    // 10. The bar is the way from the current goal to the next: (1100 - 1000) / 200 = 0.5, then
    // 175 / 200 = 0.875. Below the first goal it stays at 0, and in the top league at 1.
    const Row rows[] = {
        {"win at multiplier 3", true, 1100, 3, 1175, 75, "+75", "1100 / 1200", "1175 / 1200", 0.5f, 0.875f, 1, 1},
        {"loss below every goal", false, 1010, 10, 985, -25, "-25", "1010 / 1200", "985 / 1200", 0.05f, 0.f, 1, 0},
        {"a change of 0", true, 1600, 0, 1600, 0, "+0", "1600 / 1500", "1600 / 1500", 1.f, 1.f, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EndPVPRig rig;
        rig.SetProfile(row.trophies, row.multiplier);
        rig.screen->ShowPopup(row.win);
        // Checked before any reply, so the change comes from the live profile and not from the
        // server.
        EXPECT_EQ(rig.WonText(), row.shown);
        EXPECT_EQ(rig.screen->m_win->ActiveSelf(), row.win);
        EXPECT_EQ(rig.screen->m_lose->ActiveSelf(), !row.win);
        EXPECT_FALSE(rig.Shown()) << "hidden until the reply";
        EXPECT_EQ(rig.Queue().SentCommands(), std::vector<std::string>{R"(GetLastPVPResult "")"});

        rig.AnswerResult(row.newTrophies, row.change);
        ASSERT_TRUE(rig.Shown());
        // The reply already holds the new trophies, but the label keeps the old ones until
        // landing.
        EXPECT_EQ(rig.TrophiesText(), row.before);
        EXPECT_FLOAT_EQ(rig.Bar(), row.barBefore);
        EXPECT_EQ(rig.screen->m_num, row.num);
        EXPECT_EQ(rig.screen->m_total, row.total);

        rig.Harness().RunFor(1.5);
        EXPECT_EQ(rig.TrophiesText(), row.before) << "the flight has not landed yet";
        engine::GameObject& flown = rig.screen->wonTrophiesText->GetGameObject();
        // The limit of 3 seconds is counted on the fake clock and makes a flight that never ends
        // fail.
        ASSERT_TRUE(rig.Harness().RunUntil([&] { return rig.screen->FlightDone(); }, 3.0));
        EXPECT_EQ(rig.TrophiesText(), row.after);
        EXPECT_FLOAT_EQ(rig.Bar(), row.barAfter);
        EXPECT_FALSE(flown.ActiveSelf());
        const engine::Vector3 landed = flown.Position();
        const engine::Vector3 target = rig.Harness()->Find(EndPVP::k_flightTarget)->Position();
        EXPECT_NEAR(landed.x, target.x, 0.01f);
        EXPECT_NEAR(landed.y, target.y, 0.01f);
        EXPECT_NEAR(flown.LocalScale().x, EndPVP::k_landedScale, 0.01f);
    }
}

TEST(EndPVP, AFailedReplyLeavesItHidden) {
    EndPVPRig rig;
    rig.SetProfile(1100, 3);
    rig.screen->ShowPopup(true);
    // The queue sends a failed batch once more before it gives up.
    rig.Answer(EndPVPRig::Reply::Status(500, "boom"));
    EXPECT_FALSE(rig.Shown());
    rig.Answer(EndPVPRig::Reply::Status(500, "boom"));
    EXPECT_FALSE(rig.Shown());
    EXPECT_EQ(rig.Queue().Posts(), 2u);
    // The shown change was only a forecast; without a good reply the stored trophies stay as they
    // were.
    EXPECT_EQ(data::PlayerProgressController::Instance().ProfileData()->Trophies, 1100);
}

TEST(EndPVP, TheBezierPointAndItsClamp) {
    const engine::Vector3 a{0.f, 0.f, 0.f}, b{10.f, 10.f, 0.f}, c{20.f, 0.f, 0.f};
    struct Row {
        float t;
        engine::Vector3 expected;
    };
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25, so x = 5 + 5 = 10 and y = 5. Values of t
    // outside 0 to 1 give the end points.
    for (const Row& row : {Row{0.f, a}, Row{0.5f, {10.f, 5.f, 0.f}}, Row{1.f, c}, Row{-1.f, a}, Row{2.f, c}}) {
        const engine::Vector3 point = EndPVP::Bezier(row.t, a, b, c);
        EXPECT_FLOAT_EQ(point.x, row.expected.x) << row.t;
        EXPECT_FLOAT_EQ(point.y, row.expected.y) << row.t;
    }
}

}  // namespace
}  // namespace modes
