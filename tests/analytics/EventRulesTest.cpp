/*
 * Checks the functions that turn game data into analytics events for tutorials, matches, aliens,
 * currencies and missions. Small builders such as ProfileAt, SpecieWithStars and MissionOf supply
 * the data, and results are compared field by field or as full JSON, where the member order counts
 * as well. The Append functions and RunMissionTrigger add StringifiedEvent entries to a list that
 * the caller owns, so the order of that list is part of what is tested. RunMissionTrigger also
 * changes the missions it walks, which makes the order of steps visible in the progress numbers.
 */
#include "analytics/schema/ApplicationEventRules.h"
#include "analytics/schema/EconomyEventRules.h"
#include "analytics/schema/GameEventRules.h"
#include "analytics/schema/KarvofightersEventRules.h"
#include "analytics/schema/MissionEventRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace analytics {
namespace {

using events::karvofighters::LevelResult;
using events::karvofighters::MatchEndedEvent;

// The result is an optional that is empty for the other tutorials, so a caller has to test it
// before stringifying. The comparison respects case and does not trim: the lower-case name and the
// one with a trailing space both give nothing.
TEST(TutorialFinishedEvent, OnlyTheFinalTutorialByItsExactNameHasOne) {
    const auto event = TutorialFinishedEvent("Tutorial_FinalTutorial");
    ASSERT_TRUE(event.has_value());
    const StringifiedEvent stringified = StringifyEvent(*event);
    EXPECT_EQ(stringified.type, "Quirvelgames.Events.Application.ActionTriggeredEvent");
    EXPECT_EQ(stringified.value,
              R"({"Trigger":"backend","TriggerType":1,"ActionName":"complete.tutorial.Tutorial_FinalTutorial","Meta":""})");

    for (const char* other : {"tutorial_finaltutorial", "Tutorial_FinalTutorial ", "Tutorial_FirstBattle", ""}) {
        EXPECT_FALSE(TutorialFinishedEvent(other).has_value()) << other;
    }
}

// startMatch is in the same unit as the end time given to the event functions, which report the
// difference as Duration. lifes is a text that a normal match reports as EnergySpent; std::nullopt
// leaves it absent, which is a different input from an empty text.
data::ProfileData ProfileAt(std::int64_t startMatch, std::optional<std::string> lifes = "5") {
    data::ProfileData profile;
    profile.XP = 250;
    profile.StartMatch = startMatch;
    data::RichLevelData level;
    level.world = "1";
    level.node = "3";
    level.number = "3";
    level.lifes = std::move(lifes);
    profile.CurrentLevel = level;
    return profile;
}

// Takes values outside 0 to 3 as well, which the table below uses to reach LevelResult::Invalid.
data::MatchResult Stars(int stars) {
    data::MatchResult result;
    result.StarsWon = stars;
    return result;
}

TEST(MatchEndedEvent, NormalWinOnTheCurrentNodeRendersEveryMember) {
    // The arguments after the profile are player level 2, node level 3 and end time 1095, so
    // Duration is 1095 - 1000 = 95. LevelResult is the star count plus one, here 4, because 0 is
    // Invalid and 1 is ZeroStars. Farming is false since the level played, "3", is the level of
    // the current node.
    const MatchEndedEvent event = NormalMatchEndedEvent(Stars(3), ProfileAt(1000), 2, 3, 1095);
    EXPECT_EQ(ToJson(event),
              R"({"MatchId":"0","MatchWorldId":"1","MatchNodeId":"3","MatchLevelId":"3","PlayerXp":250,)"
              R"("PlayerLevel":2,"EnergySpent":5,"LevelResult":4,"Duration":95,"Snapshot":"","Farming":false,)"
              R"("Loot":null})");
}

// One row of the table: the event is already built when the row is created, and the other fields
// are what it must contain.
struct MatchEndCase {
    const char* what;
    MatchEndedEvent event;
    LevelResult levelResult;
    std::uint64_t energySpent;
    bool farming;
    std::uint64_t duration;
};

TEST(MatchEndedEvent, FillsLevelResultEnergyFarmingAndDurationPerBattleKind) {
    // Shared end time of the rows, so a start of 4000 means a duration of 1000 and a start of 4990
    // means 10.
    const std::int64_t end = 5000;
    // The profile plays level 3; `nodeLevel` is the level of the player's current map node.
    const auto normal = [&](int stars, std::int64_t start, std::optional<std::string> lifes = "5", int nodeLevel = 3) {
        return NormalMatchEndedEvent(Stars(stars), ProfileAt(start, std::move(lifes)), 1, nodeLevel, end);
    };
    // A quest knows just won or lost, which is reported as ThreeStars or ZeroStars. The 4 is the
    // quest's level number, and the lifes text in the profile is not counted as energy.
    const auto quest = [&](bool won, std::int64_t start) { return QuestMatchEndedEvent(won, 4, ProfileAt(start), 1, end); };
    // A titan battle passes no outcome at all, so its LevelResult stays Invalid.
    const auto titan = [&](std::int64_t start) { return TitanMatchEndedEvent(ProfileAt(start), 1, end); };
    // Energy must be a whole unsigned 64-bit number, and a text that is not one counts as 0
    // instead of stopping the event: 18446744073709551616 is one more than the largest value. A
    // start later than the end gives a duration of 0, since the unsigned field would otherwise
    // wrap to a huge number. In the replay row level 3 is played while the node is at level 7,
    // which makes it farming.
    const MatchEndCase cases[] = {
        {"normal, no star", normal(0, 4000), LevelResult::ZeroStars, 5, false, 1000},
        {"normal, one star", normal(1, 4000), LevelResult::OneStar, 5, false, 1000},
        {"normal, two stars", normal(2, 4000), LevelResult::TwoStars, 5, false, 1000},
        {"normal, stars -1", normal(-1, 4000), LevelResult::Invalid, 5, false, 1000},
        {"normal, stars 4", normal(4, 4000), LevelResult::Invalid, 5, false, 1000},
        {"normal, earlier level replayed", normal(3, 4000, "5", 7), LevelResult::ThreeStars, 5, true, 1000},
        {"normal, energy text empty", normal(3, 4000, ""), LevelResult::ThreeStars, 0, false, 1000},
        {"normal, energy text not a number", normal(3, 4000, "x"), LevelResult::ThreeStars, 0, false, 1000},
        {"normal, energy text signed", normal(3, 4000, "-5"), LevelResult::ThreeStars, 0, false, 1000},
        {"normal, energy beyond 64 bits", normal(3, 4000, "18446744073709551616"), LevelResult::ThreeStars, 0, false,
         1000},
        {"normal, energy text absent", normal(3, 4000, std::nullopt), LevelResult::ThreeStars, 0, false, 1000},
        {"normal, start after the end", normal(3, end + 1), LevelResult::ThreeStars, 5, false, 0},
        {"quest won", quest(true, 4990), LevelResult::ThreeStars, 0, false, 10},
        {"quest lost", quest(false, 4990), LevelResult::ZeroStars, 0, false, 10},
        {"quest, start after the end", quest(true, end + 60), LevelResult::ThreeStars, 0, false, 0},
        {"titan", titan(4880), LevelResult::Invalid, 0, false, 120},
        {"titan, start after the end", titan(end + 1), LevelResult::Invalid, 0, false, 0},
    };
    for (const MatchEndCase& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.event.LevelResult, row.levelResult);
        EXPECT_EQ(row.event.EnergySpent, row.energySpent);
        EXPECT_EQ(row.event.Farming, row.farming);
        EXPECT_EQ(row.event.Duration, row.duration);
        // The three builders are called with player level 1, and none of them fills Loot.
        EXPECT_EQ(row.event.PlayerLevel, 1u);
        EXPECT_FALSE(row.event.Loot.has_value());
    }
    // The distance between the two extremes is 2^64 - 1, which fits the unsigned result but not a
    // signed difference. MatchDuration must therefore not subtract in int64, where this would
    // overflow.
    EXPECT_EQ(MatchDuration(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()),
              std::numeric_limits<std::uint64_t>::max());
}

TEST(MatchEndedEvent, QuestAndTitanEventsLeaveTheLevelFieldsAtTheirDefaults) {
    // MatchId is empty here and not "0" as in a normal match, and PlayerXp stays 0 although the
    // profile holds 250. What a quest does fill is the level number, the player level, the result
    // and the duration, 130 - 100 = 30.
    EXPECT_EQ(ToJson(QuestMatchEndedEvent(false, 12, ProfileAt(100), 2, 130)),
              R"({"MatchId":"","MatchWorldId":"","MatchNodeId":"","MatchLevelId":"12","PlayerXp":0,"PlayerLevel":2,)"
              R"("EnergySpent":0,"LevelResult":1,"Duration":30,"Snapshot":"","Farming":false,"Loot":null})");
    // Compared with the quest, the titan event also leaves MatchLevelId empty and LevelResult at
    // 0.
    EXPECT_EQ(ToJson(TitanMatchEndedEvent(ProfileAt(100), 2, 130)),
              R"({"MatchId":"","MatchWorldId":"","MatchNodeId":"","MatchLevelId":"","PlayerXp":0,"PlayerLevel":2,)"
              R"("EnergySpent":0,"LevelResult":0,"Duration":30,"Snapshot":"","Farming":false,"Loot":null})");
}

TEST(MatchEndedEvent, AMissingCurrentLevelGivesEmptyTextsAndStillReports) {
    data::ProfileData profile = ProfileAt(100);
    // Each part of the level is optional by itself: clearing the world empties MatchWorldId while
    // the node is still reported as "3".
    profile.CurrentLevel->world.reset();
    const MatchEndedEvent partial = NormalMatchEndedEvent(Stars(2), profile, 0, 3, 100);
    EXPECT_EQ(partial.MatchWorldId, "");
    EXPECT_EQ(partial.MatchNodeId, "3");

    profile.CurrentLevel.reset();
    const MatchEndedEvent none = NormalMatchEndedEvent(Stars(2), profile, 0, 3, 100);
    // With no level at all the match counts as farming against node level 3, and energy is 0
    // because its text went with the level. The two stars still give LevelResult 3, and equal
    // start and end times give a duration of 0.
    EXPECT_EQ(ToJson(none),
              R"({"MatchId":"0","MatchWorldId":"","MatchNodeId":"","MatchLevelId":"","PlayerXp":250,"PlayerLevel":0,)"
              R"("EnergySpent":0,"LevelResult":3,"Duration":0,"Snapshot":"","Farming":true,"Loot":null})");
}

// stars goes into the first stage as text. The second stage has 5 stars, a number no test here
// passes for the first, so a 5 in an event would mean the wrong stage was read.
data::Specie SpecieWithStars(std::string stars) {
    data::Specie specie;
    specie.SpecieName = "Safir";
    specie.ElementType = "Water";
    data::AlienConfig firstStage;
    firstStage.Stars = std::move(stars);
    data::AlienConfig secondStage;
    secondStage.Stars = "5";
    specie.Evolutions = {firstStage, secondStage};
    return specie;
}

TEST(AlienEvents, FedAndReceivedCarryTheFirstStageStarsAndTheElement) {
    // The 4 is the alien's level and the 2 the player's; the star text "3" becomes a JSON number.
    EXPECT_EQ(ToJson(AlienFeededEventFor("Safir", 4, SpecieWithStars("3"), 2)),
              R"({"AlienName":"Safir","AlienType":"Water","AlienStars":3,"AlienLevel":4,"PlayerLevel":2,"Resource":null})");
    EXPECT_EQ(ToJson(AlienReceivedEventFor("Safir", SpecieWithStars("3"), false)),
              R"({"AlienName":"Safir","AlienStars":3,"AlienType":"Water","AlienRepeated":false,"AlienSource":"HatchScreen"})");
    EXPECT_TRUE(AlienReceivedEventFor("Safir", SpecieWithStars("3"), true).AlienRepeated);

    // A star text that is not a plain whole number without a sign counts as 0. "2.5" gives 0 and
    // not 2, so a text that merely starts with digits is not accepted in part.
    for (const char* stars : {"", "three", "-1", "2.5"}) {
        EXPECT_EQ(AlienFeededEventFor("Safir", 0, SpecieWithStars(stars), 0).AlienStars, 0u) << stars;
        EXPECT_EQ(AlienReceivedEventFor("Safir", SpecieWithStars(stars), false).AlienStars, 0u) << stars;
    }
}

TEST(MatchCreatedEvent, NamesTheGameByWorldAndNode) {
    data::RichLevelData level;
    level.world = "1";
    level.node = "3";
    // GameName is world, hyphen and node. The level's number was never set here and is not needed.
    EXPECT_EQ(ToJson(MatchCreatedEventFor(level)),
              R"({"GameId":0,"MatchId":"","Players":[],"Type":"pve","GameName":"1-3","Reason":""})");
    level.world = "2";
    level.node = "10";
    EXPECT_EQ(MatchCreatedEventFor(level).GameName, "2-10");
    // A missing part becomes an empty text while the hyphen stays, giving "2-", or "-" when there
    // is no level.
    level.node.reset();
    EXPECT_EQ(MatchCreatedEventFor(level).GameName, "2-");
    EXPECT_EQ(MatchCreatedEventFor(std::nullopt).GameName, "-");
}

TEST(CurrencyEvents, ReportEachChangedCurrencyInOrderWithAPositiveAmount) {
    data::ProfileData profile;
    profile.Food = 100;
    profile.Gems = 20;
    profile.XP = 7;
    // The second argument is the amount that counts: Energy is 10 here and 7 after the 3 are taken
    // off below.
    profile.Energy = data::GameProperty(0, 10);
    profile.EssenceCollected = json::OrderedMap<std::string, int>{{"Shadow", 4}, {"Fire", 2}};
    // The snapshot has to be taken before the profile changes, because AppendCurrenciesEvents
    // compares it with the profile as it stands at the time of the call.
    const CurrencyAmounts before = GetCurrencies(profile);
    // Six entries are Food, Gems, XP, Energy and the two essences the profile holds; an essence it
    // does not hold is left out instead of being listed with 0. Essences change their name from
    // element to colour, Fire to RedEssence and Shadow to PurpleEssence.
    EXPECT_EQ(before.size(), 6u);
    EXPECT_EQ(*before.FindValue("RedEssence"), 2);
    EXPECT_EQ(*before.FindValue("PurpleEssence"), 4);

    profile.Gems += 50;
    profile.Energy->value -= 3;
    std::vector<StringifiedEvent> events;
    AppendCurrenciesEvents("BuyCoinsWithGems", events, profile, before);
    // Gems rose from 20 to 70 and Energy fell from 10 to 7, so there is one earned event of 50 and
    // one spent event of 3. The direction is carried by the event type alone, and unchanged
    // currencies add nothing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, "Quirvelgames.Events.Economy.VirtualCurrencyEarnedEvent");
    EXPECT_EQ(events[0].value, R"({"Resource":{"Amount":50,"Type":"Gems"},"Type":"","Reason":"BuyCoinsWithGems"})");
    EXPECT_EQ(events[1].type, "Quirvelgames.Events.Economy.VirtualCurrencySpentEvent");
    EXPECT_EQ(events[1].value, R"({"Resource":{"Amount":3,"Type":"Energy"},"Type":"","Reason":"BuyCoinsWithGems"})");

    // Missing before counts 0: the whole amount is earned; missing now counts 0: all spent.
    const CurrencyAmounts partial{{"Food", 100},     {"Gems", 70},          {"XP", 7},          {"Energy", 7},
                                  {"RedEssence", 2}, {"PurpleEssence", 4}, {"BlueEssence", 9}};
    // The other six amounts equal those in partial. What differs is BlueEssence, 9 before and
    // absent now, and Light, reported as YellowEssence, absent before and 6 now.
    profile.EssenceCollected = json::OrderedMap<std::string, int>{{"Shadow", 4}, {"Fire", 2}, {"Light", 6}};
    // AppendCurrenciesEvents adds to the list, so without this the two earlier events would still
    // stand in front.
    events.clear();
    AppendCurrenciesEvents("HatchEgg", events, profile, partial);
    ASSERT_EQ(events.size(), 2u);
    // The currency known from before is reported ahead of the one that has newly appeared.
    EXPECT_EQ(events[0].value, R"({"Resource":{"Amount":9,"Type":"BlueEssence"},"Type":"","Reason":"HatchEgg"})");
    EXPECT_EQ(events[0].type, "Quirvelgames.Events.Economy.VirtualCurrencySpentEvent");
    EXPECT_EQ(events[1].value, R"({"Resource":{"Amount":6,"Type":"YellowEssence"},"Type":"","Reason":"HatchEgg"})");
    EXPECT_EQ(events[1].type, "Quirvelgames.Events.Economy.VirtualCurrencyEarnedEvent");
}

// The description is derived from the id and comes out as Name in the assigned event. Passing
// std::nullopt as frequency gives a mission whose new-content flag cannot be raised in the trigger
// test.
data::Mission MissionOf(int id, std::string type, int amount, int progress, std::optional<std::string> frequency = "daily") {
    data::Mission mission;
    mission.Id = id;
    mission.Type = std::move(type);
    mission.Amount = amount;
    mission.Progress = progress;
    mission.Frequency = std::move(frequency);
    mission.Description = "#mission_" + std::to_string(id);
    return mission;
}

TEST(MissionEvents, DescribeTheMission) {
    EXPECT_EQ(ToJson(MissionAssignedEventFor(MissionOf(12, "openEgg", 2, 0))),
              R"({"MissionId":"12","Ttl":null,"Name":"#mission_12","Category":"openEgg","Prize":[],)"
              R"("MissionSegment":"","Meta":""})");
    // AccomplishedPct is a share from Progress and Amount, not a percentage: 1 of 2 is 0.5.
    EXPECT_EQ(ToJson(MissionProgressionEventFor(MissionOf(12, "openEgg", 2, 1))), R"({"MissionId":"12","AccomplishedPct":0.5})");
    EXPECT_EQ(MissionProgressionEventFor(MissionOf(1, "openEgg", 4, 3)).AccomplishedPct, 0.75f);
    // 2 of 3 has no exact float, and the text is the shortest one that reads back as the same
    // float.
    EXPECT_EQ(ToJson(MissionProgressionEventFor(MissionOf(1, "openEgg", 3, 2))), R"({"MissionId":"1","AccomplishedPct":0.6666667})");
    EXPECT_EQ(ToJson(MissionAccomplishedEventFor(MissionOf(7, "openEgg", 1, 1))), R"({"MissionId":"7"})");

    data::Mission untyped;
    EXPECT_EQ(MissionAssignedEventFor(untyped).Category, "");
    std::vector<StringifiedEvent> events;
    // The ids are not in numeric order, so the checks below show that events follow the list and
    // are not sorted.
    AppendMissionAssignedEvents({MissionOf(5, "a", 1, 0), MissionOf(2, "b", 1, 0), MissionOf(9, "c", 1, 0)}, events);
    ASSERT_EQ(events.size(), 3u);
    // Sixteen characters reach just past the closing quote of a one-digit id, so an id such as 51
    // would not match.
    EXPECT_EQ(events[0].value->substr(0, 16), R"({"MissionId":"5")");
    EXPECT_EQ(events[1].value->substr(0, 16), R"({"MissionId":"2")");
    EXPECT_EQ(events[2].value->substr(0, 16), R"({"MissionId":"9")");
}

// A trigger that steps missions of one type: one more, a progression event, complete or not.
MissionTrigger StepTrigger(std::string type) {
    // The first function picks the missions and the second steps one of them. The type is captured
    // by value because the trigger is used after this call has returned.
    return {[type](const data::Mission& mission) { return mission.Type == type; },
            [](data::Mission& mission, std::vector<StringifiedEvent>& events) {
                // Progress stops at Amount, so a mission that is already complete gets no event.
                // The step comes before the event is built, which makes the event show the new
                // share: 2 of 3 becomes 3 of 3 and reports 1.0.
                if (mission.Progress < mission.Amount) {
                    ++mission.Progress;
                    events.push_back(StringifyEvent(MissionProgressionEventFor(mission)));
                }
                return mission.isCompleted();
            }};
}

std::vector<std::string> Summaries(const std::vector<StringifiedEvent>& events) {
    std::vector<std::string> summaries;
    for (const StringifiedEvent& event : events) {
        const std::string& type = *event.type;
        // Keeps the part of the type after its last dot, so
        // "Quirvelgames.Events.Mission.MissionProgressionEvent" shrinks to
        // "MissionProgressionEvent". Type and value must both be present, as they are in events
        // made by StringifyEvent.
        summaries.push_back(type.substr(type.rfind('.') + 1) + " " + *event.value);
    }
    return summaries;
}

// missions is the list before the run and events the expected summaries in order. The final
// progress is not compared directly; it shows through the progression events.
struct MissionWalkCase {
    const char* what;
    std::vector<data::Mission> missions;
    std::vector<std::string> events;
};

TEST(MissionEvents, ATriggerRunOrdersProgressionAccomplishedAndTheCompletedTrigger) {
    // Both triggers step in the same way and differ in the mission type they accept.
    // RunMissionTrigger walks the list with the first and applies the second whenever a mission
    // has become complete.
    const MissionTrigger levelUp = StepTrigger("levelUpMonsters");
    const MissionTrigger completed = StepTrigger("getAllDailyMissions");
    // A mission without a frequency cannot raise its new-content flag.
    const MissionCompleted raiseNewness = [](const data::Mission& mission) { return mission.Frequency.has_value(); };

    // In the first case mission 1 goes from 2 to 3 of 3 and is accomplished. That runs the
    // completed trigger at once and takes mission 2 from 1 to 2 of 2. The walk then reaches
    // mission 3, now at 1 of 4, hence 0.25 as the last event. In the second case mission 1 is
    // complete from the start, so it counts as no new completion and mission 2 stays untouched.
    const MissionWalkCase cases[] = {
        {"completion runs the completed trigger before the next mission",
         {MissionOf(1, "levelUpMonsters", 3, 2), MissionOf(2, "getAllDailyMissions", 2, 1),
          MissionOf(3, "levelUpMonsters", 4, 0)},
         {R"(MissionProgressionEvent {"MissionId":"1","AccomplishedPct":1.0})",
          R"(MissionAccomplishedEvent {"MissionId":"1"})",
          R"(MissionProgressionEvent {"MissionId":"2","AccomplishedPct":1.0})",
          R"(MissionAccomplishedEvent {"MissionId":"2"})",
          R"(MissionProgressionEvent {"MissionId":"3","AccomplishedPct":0.25})"}},
        {"a complete mission is skipped",
         {MissionOf(1, "levelUpMonsters", 3, 3), MissionOf(2, "getAllDailyMissions", 1, 0)},
         {}},
        {"a flag that cannot be raised drops only that accomplished event",
         {MissionOf(1, "levelUpMonsters", 1, 0, std::nullopt), MissionOf(2, "getAllDailyMissions", 1, 0)},
         {R"(MissionProgressionEvent {"MissionId":"1","AccomplishedPct":1.0})",
          R"(MissionProgressionEvent {"MissionId":"2","AccomplishedPct":1.0})",
          R"(MissionAccomplishedEvent {"MissionId":"2"})"}},
        {"the completed trigger reaches missions listed before the completed one",
         {MissionOf(2, "getAllDailyMissions", 2, 0), MissionOf(1, "levelUpMonsters", 1, 0)},
         {R"(MissionProgressionEvent {"MissionId":"1","AccomplishedPct":1.0})",
          R"(MissionAccomplishedEvent {"MissionId":"1"})",
          R"(MissionProgressionEvent {"MissionId":"2","AccomplishedPct":0.5})"}},
    };
    for (const MissionWalkCase& row : cases) {
        SCOPED_TRACE(row.what);
        // RunMissionTrigger raises Progress in the list it is given, so it works on a copy and the
        // table stays constant.
        std::vector<data::Mission> missions = row.missions;
        std::vector<StringifiedEvent> events;
        RunMissionTrigger(missions, levelUp, completed, raiseNewness, events);
        EXPECT_EQ(Summaries(events), row.events);
    }
}

}  // namespace
}  // namespace analytics
