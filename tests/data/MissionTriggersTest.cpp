/*
 * Checks the single step below the mission walk: one trigger applied to one mission. A trigger
 * says through containsEvent whether it handles the mission's type; OnEvent then tests the
 * condition, moves the progress, adds progression events and returns whether the mission is now
 * complete. The helpers at the top return factories rather than triggers, since some triggers need
 * the game tables, which only a running test can supply. The squad that team missions look at
 * comes from the profile passed to OnEvent.
 */
#include "data/MissionTriggers.h"

#include "data/ConsoleLines.h"
#include "data/Mission.h"
#include "data/ProfileResolverFixture.h"
#include "logging/Console.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

// The trigger table: each trigger kind with each mission type key it handles. The fixture
// profile's current squad holds Duskit (Shadow) and Glimmit (Light); quest "q1" of the
// fixture tables has 5 stages.
namespace data {
namespace {

using testing::RulesTest;
using Events = std::vector<analytics::StringifiedEvent>;
using Element = board::ElementType;

class MissionTriggersTest : public RulesTest {};

using Factory = std::function<std::unique_ptr<KarvoEvent>(const std::shared_ptr<const GameTables>&)>;

// Triggers that need no tables ignore the argument, so that all factories share one signature and
// fit in one case table.
Factory Egg(EggRarity rarity) {
    return [rarity](const auto&) {
        EnrichedEgg egg;
        egg.Rarity = rarity;
        return std::make_unique<OnOpenEggEvent>(egg);
    };
}

// The loot box stores its tier as an int, hence the cast. In the cases below Max counts as metal
// and One as diamond.
Factory Chest(ChestTier tier) {
    return [tier](const auto&) {
        LootBox box;
        box.ChestTier = static_cast<int>(tier);
        return std::make_unique<OnOpenChestEvent>(box);
    };
}

MatchResult Match(MatchType type, bool won, json::OrderedMap<std::string, int> killed = {}) {
    MatchResult result;
    result.TypeOfMatch = type;
    result.WonMatch = won;
    result.KilledAliens = std::move(killed);
    return result;
}

// The lambda keeps its own copy of the result, as the factory is called long after this function
// has returned.
Factory EndLevel(MatchResult result) {
    return [result](const auto& tables) { return std::make_unique<OnEndLevelEvent>(result, tables); };
}

// World, node and number are text, so a case can pass a node that is no number. In "live-q1" the
// node decides: node 5 of 5 stages finishes the quest although the number is 105. In world "7" the
// number 5 does so, although the node is 4.
Factory QuestEnd(bool won, const char* world, const char* node, const char* number) {
    MatchResult result = Match(MatchType::QUEST, won);
    result.CurrentLevel.emplace();
    result.CurrentLevel->world = world;
    result.CurrentLevel->node = node;
    result.CurrentLevel->number = number;
    return EndLevel(result);
}

// Takes the orbs destroyed, the matches of four and the matches of five, each by element.
// breakOrbes, match4 and match5 each read their own map: a match of five adds nothing to match4.
Factory Orbs(json::OrderedMap<Element, int> destroyed, json::OrderedMap<Element, int> four,
             json::OrderedMap<Element, int> five) {
    return [=](const auto&) {
        return std::make_unique<OnOrbesBrokenOnFinishedMatch>(board::OrbesDestroyed{destroyed, four, five});
    };
}

// Only the outcome varies here; the team itself is the profile's current squad, Duskit and
// Glimmit.
Factory Team(bool won) {
    return [won](const auto& tables) { return std::make_unique<OnWinWithSpecificTeam>(Match(MatchType::PVP, won), tables); };
}

// For triggers that carry no data and can be default-constructed.
template <class Trigger>
Factory Plain() {
    return [](const auto&) { return std::make_unique<Trigger>(); };
}

TEST_F(MissionTriggersTest, EveryTypeKeyAdvancesAsItsRuleSays) {
    struct Case {
        const char* what;
        Factory trigger;
        const char* type;
        int amount;
        // Progress before the trigger; expectedProgress is the value after it.
        int progress;
        // The mission's condition: a colour, a JSON array of species, or an object with an element
        // and a count. It stays empty for types that have none.
        std::optional<std::string> extraInfo;
        int expectedProgress;
        // What OnEvent must return.
        bool complete;
        // Counts only what OnEvent itself adds. The accomplished event is not among them, which is
        // why a completing level-up expects 1 and not 2.
        std::size_t progressionEvents;
    };
    // Sums to follow: match4 ignores its colour and adds 2 + 1 to 1, giving 4; match5 reaches 2 +
    // 5 = 7 and is cut to the amount of 3; kills reach 8 + 3 + 2 = 13 and are cut to 10. An
    // expected progress equal to the start doesn't mean silence: match4 and defeatMonsters report
    // an event even when they add 0.
    const Case cases[] = {
        {"level-up step", Plain<OnLevelUpEvent>(), "levelUpMonsters", 3, 1, {}, 2, false, 1},
        {"level-up completing", Plain<OnLevelUpEvent>(), "levelUpMonsters", 3, 2, {}, 3, true, 1},
        {"daily reward", Plain<OnDailyRewardEvent>(), "getAllDailyRewards", 1, 0, {}, 1, true, 1},
        {"mission completed", Plain<OnMissionCompletedEvent>(), "getAllDailyMissions", 2, 0, {}, 1, false, 1},
        {"any egg", Egg(EggRarity::Rare), "openEgg", 1, 0, {}, 1, true, 1},
        {"a rare egg is not epic", Egg(EggRarity::Rare), "openEpicEgg", 1, 0, {}, 0, false, 0},
        {"an epic egg", Egg(EggRarity::Epic), "openEpicEgg", 1, 0, {}, 1, true, 1},
        {"an epic egg is not legendary", Egg(EggRarity::Epic), "openLegendaryEgg", 1, 0, {}, 0, false, 0},
        {"a legendary egg", Egg(EggRarity::Legendary), "openLegendaryEgg", 1, 0, {}, 1, true, 1},
        {"any chest", Chest(ChestTier::Current), "openChest", 2, 0, {}, 1, false, 1},
        {"a metal chest", Chest(ChestTier::Max), "openMetalChest", 1, 0, {}, 1, true, 1},
        {"not a metal chest", Chest(ChestTier::One), "openMetalChest", 1, 0, {}, 0, false, 0},
        {"a diamond chest", Chest(ChestTier::One), "openDiamondChest", 1, 0, {}, 1, true, 1},
        {"not a diamond chest", Chest(ChestTier::Max), "openDiamondChest", 1, 0, {}, 0, false, 0},
        {"a won level", EndLevel(Match(MatchType::PVE, true)), "winPve", 1, 0, {}, 1, true, 1},
        {"a lost level", EndLevel(Match(MatchType::PVE, false)), "winPve", 1, 0, {}, 0, false, 0},
        {"a PvP win is no level", EndLevel(Match(MatchType::PVP, true)), "winPve", 1, 0, {}, 0, false, 0},
        {"a PvP win", EndLevel(Match(MatchType::PVP, true)), "winPvp", 1, 0, {}, 1, true, 1},
        {"a titan win", EndLevel(Match(MatchType::TITAN, true)), "defeatTitan", 1, 0, {}, 1, true, 1},
        // Kills are capped at the amount, and the mission it completes reports no progression.
        {"kills up to the amount", EndLevel(Match(MatchType::PVE, true, {{"Mossquit", 3}, {"Thornip", 2}})),
         "defeatMonsters", 10, 8, {}, 10, true, 0},
        {"a titan fight kills nothing", EndLevel(Match(MatchType::TITAN, true, {{"Scorchet", 1}})), "defeatMonsters",
         10, 8, {}, 8, false, 0},
        {"a lost level still counts", EndLevel(Match(MatchType::PVE, false, {{"Mossquit", 1}})), "defeatMonsters", 10,
         8, {}, 9, false, 1},
        {"no kills still report", EndLevel(Match(MatchType::PVE, true)), "defeatMonsters", 10, 8, {}, 8, false, 1},
        {"the quest's last node", QuestEnd(true, "live-q1", "5", "105"), "finishQuest", 1, 0, {}, 1, true, 1},
        {"a lost last node", QuestEnd(false, "live-q1", "5", "105"), "finishQuest", 1, 0, {}, 0, false, 0},
        {"the last stage by number", QuestEnd(true, "7", "4", "5"), "finishQuest", 1, 0, {}, 1, true, 1},
        {"an earlier node", QuestEnd(true, "live-q1", "3", "103"), "finishQuest", 1, 0, {}, 0, false, 0},
        {"a node that is no number", QuestEnd(true, "live-q1", "x", "105"), "finishQuest", 1, 0, {}, 0, false, 0},
        {"an unknown quest", QuestEnd(true, "live-zz", "5", "5"), "finishQuest", 1, 0, {}, 0, false, 0},
        {"matches of four of every colour", Orbs({}, {{Element::Fire, 2}, {Element::Water, 1}}, {}), "match4", 10, 1,
         "#red", 4, false, 1},
        {"no matches of four still report", Orbs({}, {}, {{Element::Fire, 2}}), "match4", 10, 1, {}, 1, false, 1},
        {"matches of five clamped", Orbs({}, {}, {{Element::Light, 5}}), "match5", 3, 2, {}, 3, true, 1},
        {"purple orbs", Orbs({{Element::Shadow, 7}}, {}, {}), "breakOrbes", 10, 0, "#purple", 7, false, 1},
        {"the colour in capitals", Orbs({{Element::Shadow, 7}}, {}, {}), "breakOrbes", 10, 0, "PURPLE", 7, false, 1},
        {"the colour without #", Orbs({{Element::Shadow, 7}}, {}, {}), "breakOrbes", 10, 0, "purple", 7, false, 1},
        {"a colour of no element", Orbs({{Element::Shadow, 7}}, {}, {}), "breakOrbes", 10, 0, "#pink", 0, false, 0},
        {"no orbs of the colour", Orbs({{Element::Shadow, 7}}, {}, {}), "breakOrbes", 10, 0, "#red", 0, false, 0},
        {"no colour", Orbs({{Element::Shadow, 7}}, {}, {}), "breakOrbes", 10, 0, {}, 0, false, 0},
        {"one of the two species", Team(true), "winSpecificTeam", 2, 0, R"(["Duskit","Tidepup"])", 0, false, 0},
        {"both species", Team(true), "winSpecificTeam", 2, 0, R"(["Glimmit","Duskit"])", 1, false, 1},
        {"both species, lost", Team(false), "winSpecificTeam", 2, 0, R"(["Glimmit","Duskit"])", 0, false, 0},
        {"one Light species", Team(true), "winColorTeam", 1, 0, R"({"Item1":"#Light","Item2":1})", 1, true, 1},
        {"two Light species", Team(true), "winColorTeam", 1, 0, R"({"Item1":"#Light","Item2":2})", 0, false, 0},
        {"a Fire team", Team(true), "winColorTeam", 1, 0, R"({"Item1":"#Fire","Item2":1})", 0, false, 0},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<KarvoEvent> trigger = c.trigger(SharedTables());
        // The mission stands alone and isn't put into the profile, so nothing but this one OnEvent
        // call can change it.
        Mission mission;
        mission.Type = c.type;
        mission.Amount = c.amount;
        mission.Progress = c.progress;
        mission.ExtraInfo = c.extraInfo;
        ProfileData profile = FixtureProfile();
        Events events;
        // Has to hold before OnEvent, which throws for a type it doesn't handle. It must hold even
        // for cases that expect no progress: containsEvent looks at the type, while the condition
        // is left to OnEvent.
        ASSERT_TRUE(trigger->containsEvent(mission)) << c.what;
        EXPECT_EQ(trigger->OnEvent(mission, profile, events), c.complete) << c.what;
        EXPECT_EQ(mission.Progress, c.expectedProgress) << c.what;
        EXPECT_EQ(events.size(), c.progressionEvents) << c.what;
    }
}

TEST_F(MissionTriggersTest, AColorTeamSlotNamingNoSpeciesCostsOnlyThatSlot) {
    ProfileData profile = FixtureProfile();
    (*profile.Squads)[profile.CurrentSquad] = {{0, "Sparkit"}, {1, "Nosuchling"}, {2, "empty"}, {3, "Glimmit"}};
    Mission mission;
    mission.Type = "winColorTeam";
    mission.Amount = 1;
    // Two Light species are asked for, and they sit on both sides of the unknown one: Sparkit in
    // slot 0, Glimmit in slot 3. If the count stopped at slot 1 it would find only one, and the
    // mission would not complete.
    mission.ExtraInfo = R"({"Item1":"#Light","Item2":2})";
    const OnWinWithSpecificTeam trigger(Match(MatchType::PVE, true), SharedTables());
    Events events;

    const auto lines = std::make_shared<testing::ConsoleLines>();
    const auto previous = logging::Console::SetOut(lines);
    const bool complete = trigger.OnEvent(mission, profile, events);
    // The console output is shared by the whole process, so the previous one is put back right
    // after the call, before the checks, and later tests log as usual.
    logging::Console::SetOut(previous);

    EXPECT_TRUE(complete) << "the two Light species after the bad slot still count";
    EXPECT_EQ(mission.Progress, 1);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(lines->lines, (std::vector<std::string>{
                                "Error on onWinWithColorTeam, but won't break the game: unknown species \"Nosuchling\""}))
        << "one line for the bad slot, none for the empty one";
}

TEST_F(MissionTriggersTest, ProgressionEventCarriesTheShareDone) {
    Mission mission;
    mission.Type = "levelUpMonsters";
    mission.Amount = 4;
    mission.Progress = 2;
    mission.Id = 12;
    ProfileData profile = FixtureProfile();
    Events events;
    // The share is taken after the step: 2 + 1 = 3 of 4 gives 0.75. The id, an int in the mission,
    // is written as text.
    OnLevelUpEvent().OnEvent(mission, profile, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, R"({"MissionId":"12","AccomplishedPct":0.75})");
}

TEST_F(MissionTriggersTest, TypesWithoutAHandlerAreNotRun) {
    Mission mission;
    mission.Type = "openEgg";
    mission.Amount = 1;
    ProfileData profile = FixtureProfile();
    Events events;
    // The level-up trigger has no handler for "openEgg". OnEvent does not skip such a mission but
    // throws, so callers have to ask containsEvent first.
    const OnLevelUpEvent trigger;
    EXPECT_FALSE(trigger.containsEvent(mission));
    EXPECT_THROW(trigger.OnEvent(mission, profile, events), std::out_of_range);
    // A mission without a type is simply not handled; asking about it does not throw.
    mission.Type.reset();
    EXPECT_FALSE(trigger.containsEvent(mission));
}

} // namespace
} // namespace data
