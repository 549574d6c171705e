/*
 * Checks the walk that applies one trigger to a profile's missions, and the queries that read
 * mission rows from the tables. A mission that advances reports a progression event; one that
 * completes also raises a new-content flag, reports an accomplished event and sends a
 * mission-completed trigger through the same list. The walk tests therefore compare the order of
 * the events as well as the progress and flags left in the profile. The query tests compare ids in
 * table order, or in draw order where a scripted random source picks them.
 */
#include "data/MissionRules.h"

#include "data/MissionTriggers.h"
#include "data/ProfileResolverFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The mission walk and the queries on the fixture tables' Missions (daily 1
// levelUpMonsters, 2 openEgg, 3 winLevels, 4 getAllDailyMissions; weekly 5 openEpicEgg,
// 6 openLegendaryEgg, 7 destroyOrbs). The fixture profile holds mission 1 at 2 of 3,
// mission 4 at 0 of 1 (both daily) and mission 7 at 120 of 500 (weekly).
namespace data {
namespace {

using testing::RulesTest;
using testing::ScriptedRandom;
using Frequency = MissionAssigner::EventFrequency;
using Events = std::vector<analytics::StringifiedEvent>;

constexpr const char* k_progression = "Quirvelgames.Events.Mission.MissionProgressionEvent";
constexpr const char* k_accomplished = "Quirvelgames.Events.Mission.MissionAccomplishedEvent";

class MissionRulesTest : public RulesTest {
protected:
    // Reduces events to pairs of type and value, so that one comparison covers content, order and
    // count. A missing type or value becomes an empty string.
    static std::vector<std::pair<std::string, std::string>> Described(const Events& events) {
        std::vector<std::pair<std::string, std::string>> described;
        for (const auto& event : events) described.emplace_back(event.type.value_or(""), event.value.value_or(""));
        return described;
    }
};

// A completion runs the mission-completed trigger over the whole list before the walk goes on.
TEST_F(MissionRulesTest, CompletionCompletesTheAllDailyMissionsMissionThroughTheRecursion) {
    ProfileData profile = FixtureProfile();
    profile.NewNewnessEventStruct->Missions.Event = Frequency::None;
    Events events;
    // Mission 1 goes from 2 to 3 of 3 and completes. The trigger this sends takes mission 4 from 0
    // to 1 of 1, which completes it too. That sends the trigger once more, but mission 4 is now
    // full and is passed over, so the recursion ends.
    MissionRules::onMission(OnLevelUpEvent(), profile, events);

    EXPECT_EQ(Described(events), (std::vector<std::pair<std::string, std::string>>{
                                     {k_progression, R"({"MissionId":"1","AccomplishedPct":1.0})"},
                                     {k_accomplished, R"({"MissionId":"1"})"},
                                     {k_progression, R"({"MissionId":"4","AccomplishedPct":1.0})"},
                                     {k_accomplished, R"({"MissionId":"4"})"},
                                 }));
    EXPECT_EQ(profile.NewNewnessEventStruct->Missions.Event, Frequency::Daily);
    EXPECT_EQ(profile.Missions->Missions[2].Progress, 120); // not a level-up mission
}

TEST_F(MissionRulesTest, CompleteMissionsAreNotAdvanced) {
    ProfileData profile = FixtureProfile();
    // Already at 3 of 3. Advancing it again would report the same completion twice; the text
    // comparison also shows that no flag was raised.
    profile.Missions->Missions[0].Progress = 3;
    const std::string before = Text(profile);
    Events events;
    MissionRules::onMission(OnLevelUpEvent(), profile, events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Text(profile), before);
}

TEST_F(MissionRulesTest, WeeklyCompletionRaisesTheWeeklyFlag) {
    ProfileData profile = FixtureProfile();
    profile.NewNewnessEventStruct->Missions.Event = Frequency::None;
    // Mission 4 is daily and would complete through the recursion, adding the Daily flag to the
    // Weekly one expected below. Mission 1 keeps index 0.
    profile.Missions->Missions.erase(profile.Missions->Missions.begin() + 1); // no all-daily mission
    profile.Missions->Missions[0].Frequency = "Weekly";                      // compared in lower case
    Events events;
    MissionRules::onMission(OnLevelUpEvent(), profile, events);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(profile.NewNewnessEventStruct->Missions.Event, Frequency::Weekly);
}

// Raising the flag fails without new-content flags or without a frequency: logged, and
// only the accomplished event is lost; the walk and its recursion go on.
TEST_F(MissionRulesTest, AFailedFlagCostsOnlyTheAccomplishedEvent) {
    for (const bool noFlags : {true, false}) {
        ProfileData profile = FixtureProfile();
        if (noFlags) {
            profile.NewNewnessEventStruct.reset();
        } else {
            // The frequency is removed from all missions, so raising the flag fails for mission 1
            // and for mission 4 alike.
            for (Mission& mission : profile.Missions->Missions) mission.Frequency.reset();
        }
        Events events;
        MissionRules::onMission(OnLevelUpEvent(), profile, events);
        EXPECT_EQ(Described(events), (std::vector<std::pair<std::string, std::string>>{
                                         {k_progression, R"({"MissionId":"1","AccomplishedPct":1.0})"},
                                         {k_progression, R"({"MissionId":"4","AccomplishedPct":1.0})"},
                                     }));
        // Mission 4 advances only through the mission-completed trigger, so this shows that the
        // recursion ran although the flag for mission 1 had failed.
        EXPECT_EQ(profile.Missions->Missions[1].Progress, 1);
    }
}

TEST_F(MissionRulesTest, NoMissionsRecordIsNothingToAdvance) {
    ProfileData profile = FixtureProfile();
    profile.Missions.reset();
    Events events;
    MissionRules::onMission(OnLevelUpEvent(), profile, events);
    EXPECT_TRUE(events.empty());
}

TEST_F(MissionRulesTest, AHandlerErrorReachesTheCaller) {
    ProfileData profile = FixtureProfile();
    Mission team;
    team.Frequency = "daily";
    team.Type = "winSpecificTeam";
    team.Amount = 1;
    // A bare name, where this mission type takes a JSON array such as ["Duskit"]. Unlike a failed
    // flag, the error isn't logged and passed over but ends the walk.
    team.ExtraInfo = "Duskit";
    profile.Missions->Missions.push_back(team);
    MatchResult won;
    won.WonMatch = true;
    Events events;
    EXPECT_THROW(MissionRules::onMission(OnWinWithSpecificTeam(won, SharedTables()), profile, events),
                 std::invalid_argument);
}

// A query puts its own argument in lower case but compares the row's text as written: "Daily"
// finds the rows saying "daily", yet not row 8. Row 9 has Id 0 in its data and still comes back as
// 9, because the key sets the id.
TEST_F(MissionRulesTest, QueriesSelectTableRowsWithTheirIds) {
    json::Value missions = testing::FixtureTables()["Missions"];
    json::Value capitalised = missions["1"];
    capitalised.Set("Frequency", json::Value("Daily"));
    missions.Set("8", capitalised);  // written "Daily": never found
    json::Value renumbered = missions["2"];
    renumbered.Set("Id", json::Value(0));
    missions.Set("9", renumbered);   // its key is its id
    UseTables(testing::With(testing::FixtureTables(), "Missions", missions));

    EXPECT_EQ(MissionIds(MissionRules::getMissionsByFrequency(Tables(), "Daily")), (std::vector<int>{1, 2, 3, 4, 9}));
    EXPECT_EQ(MissionIds(MissionRules::getMissionsByFrequency(Tables(), "weekly")), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(MissionIds(MissionRules::getMissionsByType(Tables(), "openEgg")), (std::vector<int>{2, 9}));

    // From {5,6,7}, 0.99 * 3 = 2.97 picks index 2, mission 7; 0.0 then picks 5 from {5,6}.
    ScriptedRandom random{0.99, 0.0};
    EXPECT_EQ(MissionIds(MissionRules::getRandomMissions(Tables(), "weekly", 2, random)), (std::vector<int>{7, 5}));
    // Asking for 5 of 3 rows returns each row once. 0.5 * 3 = 1.5 picks 6, then 0.5 * 2 = 1 picks
    // 7 from {5,7}, which leaves 5.
    ScriptedRandom more{0.5, 0.5, 0.5, 0.5};
    EXPECT_EQ(MissionIds(MissionRules::getRandomMissions(Tables(), "weekly", 5, more)), (std::vector<int>{6, 7, 5}));
}

} // namespace
} // namespace data
