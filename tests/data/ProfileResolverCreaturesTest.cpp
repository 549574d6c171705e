/*
 * Runs the creature rules of the resolver on copies of one fixture profile and compares the
 * outcome with a profile changed by hand. In the table tests, a row's `given` prepares the
 * profile, Run calls the rule, and `change` is applied to a second copy, so a field that moves
 * unexpectedly fails the row just as a missing change does. Sequences of calls, thrown errors and
 * helpers without a text argument are tested directly on a local profile. Tests that need another
 * Gameplay value load new tables before they create the resolver, because a resolver keeps the
 * tables it was created with.
 */
#include "data/ProfileResolver.h"

#include "data/ProfileError.h"
#include "data/ProfileResolverFixture.h"
#include "data/TablesError.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The rules on creatures, eggs, nests and squads, over the fixture profile: Food 4620,
// Gems 85, Tidepup at level 4 (stomach 120), Cindrel at 9 (3 bonus coins), nest_1 with a
// Sproutle egg due an hour after k_now, nest_2 empty; k_blocksOfFood 5, k_secondsPerGem
// 120, k_AccelerateEggAmountWithAd 30 minutes.
namespace data {
namespace {

using testing::RulesTest;
using Result = ProfileResolverResult;

class CreatureRulesTest : public RulesTest {};

// Subscripting creates a default nest when the id is missing, so a mistyped id adds a nest instead
// of failing. Nests itself must already hold a map.
NestData& Nest(ProfileData& profile, const std::string& id) { return (*profile.Nests)[id]; }

// Clearing the name alone would not match what HatchEgg leaves in an ordinary nest: the hatch time
// goes back to 0 too, and the comparison covers both fields.
void Empty(NestData& nest) {
    nest.hatchingEgg.clear();
    nest.HatchTime = 0;
}

TEST_F(CreatureRulesTest, HatchEgg) {
    // The inner lambda captures by value because it runs later, inside Run, when the arguments of
    // this call are gone.
    const auto egg = [](std::string specie, std::int64_t hatchTime) {
        return [specie, hatchTime](ProfileData& p) {
            Nest(p, "nest_2").hatchingEgg = specie;
            Nest(p, "nest_2").HatchTime = hatchTime;
        };
    };
    // The order matters: rows 0 and 1 are run again below by index to look at their events.
    const RuleCase cases[] = {
        {"a new species joins at level 0", R"("nest_2")", egg("Embit", k_now), Result::OK,
         [](ProfileData& p) {
             // A first hatch has to add an entry to both decks, the level and the progress.
             p.SpeciesDeck->insert_or_assign("Embit", 0);
             p.SpeciesProgressDeck->insert_or_assign("Embit", SpecieProgress{});
             Empty(Nest(p, "nest_2"));
         }},
        {"an owned species gives its duplicate loot", R"("nest_2")", egg("Tidepup", k_now - 1), Result::OK,
         [](ProfileData& p) {
             // The level and progress of the owned species stay as they were; the loot is the
             // whole gain. The egg was due one second ago, while the row above is due exactly at
             // k_now: both count as ready.
             p.Food += 400;
             p.Gems += 2;
             Empty(Nest(p, "nest_2"));
         }},
        {"one second early", R"("nest_2")", egg("Embit", k_now + 1), Result::KO, nullptr},
        {"an empty nest", R"("nest_2")", nullptr, Result::KO, nullptr},
        {"a rented nest locks again", R"("nest_rent")",
         [](ProfileData& p) { p.Nests->insert_or_assign("nest_rent", NestData(true)); Nest(p, "nest_rent").hatchingEgg = "Embit"; },
         Result::OK,
         [](ProfileData& p) {
             p.SpeciesDeck->insert_or_assign("Embit", 0);
             p.SpeciesProgressDeck->insert_or_assign("Embit", SpecieProgress{});
             Nest(p, "nest_rent").hatchingEgg.clear();
             // The nest stays in the map and loses its Unlocked flag, where nest_2 keeps its own.
             // HatchTime needs no reset here because the row never set it.
             Nest(p, "nest_rent").Unlocked = false;
         }},
    };
    for (const RuleCase& c : cases) {
        const ProfileResolverResponse response = Run(&ProfileResolver::HatchEgg, c);
        // A refused hatch must stay silent: an event without a change in the profile would report
        // a creature nobody received.
        EXPECT_EQ(response.es.size(), c.result == Result::OK ? 1u : 0u) << c.what;
    }

    // Run starts from a fresh fixture profile, so repeating a row gives the same outcome as in the
    // loop.
    const ProfileResolverResponse first = Run(&ProfileResolver::HatchEgg, cases[0]);
    ASSERT_EQ(first.es.size(), 1u);
    EXPECT_EQ(first.es[0].type, "Quirvelgames.Events.Karvofighters.AlienReceivedEvent");
    // The whole text is compared, so the order of the keys counts as well as their values.
    EXPECT_EQ(first.es[0].value,
              R"({"AlienName":"Embit","AlienStars":3,"AlienType":"Fire","AlienRepeated":false,"AlienSource":"HatchScreen"})");
    const ProfileResolverResponse duplicate = Run(&ProfileResolver::HatchEgg, cases[1]);
    ASSERT_EQ(duplicate.es.size(), 1u);
    EXPECT_NE(duplicate.es[0].value->find(R"("AlienRepeated":true)"), std::string::npos);
}

// The egg's mission events come before the creature-received event; a nest egg is always
// Rare, so only "openEgg" advances.
TEST_F(CreatureRulesTest, HatchEggAdvancesEggMissionsFirst) {
    ProfileData profile = FixtureProfile();
    // With the fixture's own missions gone, the event list below can come from these three alone.
    profile.Missions->Missions.clear();
    for (const char* type : {"openEgg", "openEpicEgg", "openLegendaryEgg"}) {
        Mission mission;
        mission.Frequency = "weekly";
        mission.Type = type;
        // Two eggs are needed, so one hatch leaves the mission at 1 of 2. With an amount of 1 it
        // would be completed and an accomplished event would join the list.
        mission.Amount = 2;
        profile.Missions->Missions.push_back(mission);
    }
    Nest(profile, "nest_2").hatchingEgg = "Embit";
    const ProfileResolverResponse response = Resolver().HatchEgg(profile, R"("nest_2")", k_now, "");
    // Comparing the full list checks the order and also that no further event was sent.
    EXPECT_EQ(EventTypes(response), (std::vector<std::string>{"Quirvelgames.Events.Mission.MissionProgressionEvent",
                                                              "Quirvelgames.Events.Karvofighters.AlienReceivedEvent"}));
    EXPECT_EQ(profile.Missions->Missions[0].Progress, 1);
    EXPECT_EQ(profile.Missions->Missions[1].Progress, 0);
    EXPECT_EQ(profile.Missions->Missions[2].Progress, 0);
}

TEST_F(CreatureRulesTest, SpeedUpEgg) {
    const RuleCase cases[] = {
        {"an hour left costs 30 gems", R"("nest_1")", nullptr, Result::OK,
         [](ProfileData& p) {
             // 3600 seconds at 120 seconds per gem make 30 gems. Paying makes the egg due now but
             // leaves it in the nest: it still has to be hatched with HatchEgg.
             p.Gems -= 30;
             Nest(p, "nest_1").HatchTime = k_now;
         }},
        {"29 gems are not enough", R"("nest_1")", [](ProfileData& p) { p.Gems = 29; }, Result::KO, nullptr},
        // A hatch time already passed would cost a negative price: it costs nothing.
        {"a passed hatch time is free", R"("nest_1")", [](ProfileData& p) { Nest(p, "nest_1").HatchTime = k_now - 600; },
         Result::OK, [](ProfileData& p) { Nest(p, "nest_1").HatchTime = k_now; }},
        {"an empty nest", R"("nest_2")", nullptr, Result::KO, nullptr},
    };
    for (const RuleCase& c : cases) Run(&ProfileResolver::SpeedUpEgg, c);

    ProfileData unknownEgg = FixtureProfile();
    // An egg name missing from the tables is thrown as an error, unlike an empty nest, which is an
    // ordinary KO.
    Nest(unknownEgg, "nest_1").hatchingEgg = "Ghostling";
    EXPECT_THROW(Resolver().SpeedUpEgg(unknownEgg, R"("nest_1")", k_now, ""), TablesError);
}

// A rate of 0 or below has no price: the rule refuses instead of converting an infinite
// or negative quotient.
TEST_F(CreatureRulesTest, SpeedUpEggWithoutAPositiveRateIsRefused) {
    for (const double rate : {0.0, -60.0}) {
        UseTables(testing::TablesWithGameplay(testing::FixtureTables(), "k_secondsPerGem", rate));
        Run(&ProfileResolver::SpeedUpEgg, {"rate " + std::to_string(rate), R"("nest_1")", nullptr, Result::KO, nullptr});
        // The helper throws for the same rate that the rule answers with KO, so a direct caller of
        // AmountOfGemsToSkip has to handle the exception itself.
        EXPECT_THROW(Resolver().AmountOfGemsToSkip(k_now, k_now + 60), TablesError);
    }
}

// A started gem is charged whole: 61 seconds at 60 per gem is 1.02, so 2. The helper does not
// clamp at zero, and 120 seconds in the past give -2; it is SpeedUpEgg that turns a negative price
// into a free skip. At the far end, 2^62 / 60 is about 7.7e16, well past an int.
TEST_F(CreatureRulesTest, AmountOfGemsToSkipRoundsUp) {
    UseTables(testing::TablesWithGameplay(testing::FixtureTables(), "k_secondsPerGem", 60.0));
    // Must be created after UseTables, or it would still price with the fixture's rate.
    const ProfileResolver resolver = Resolver();
    EXPECT_EQ(resolver.AmountOfGemsToSkip(k_now, k_now + 61), 2);
    EXPECT_EQ(resolver.AmountOfGemsToSkip(k_now, k_now + 60), 1);
    EXPECT_EQ(resolver.AmountOfGemsToSkip(k_now, k_now), 0);
    EXPECT_EQ(resolver.AmountOfGemsToSkip(k_now, k_now - 120), -2);
    EXPECT_EQ(resolver.AmountOfGemsToSkip(0, std::int64_t{1} << 62), 2147483647); // saturates
}

TEST_F(CreatureRulesTest, AccelerateEggWithAd) {
    const RuleCase cases[] = {
        {"one advert takes 30 minutes off", R"("nest_1")", nullptr, Result::OK,
         [](ProfileData& p) {
             // Despite its name the entry counts adverts left: watching one lowers it, and 0
             // refuses, as the next row shows.
             p.RewardedAds->RewardedAdsSeen["accelerateEgg"] = 1;
             // The 1800 seconds come off the hatch time itself, not off k_now, so the egg of this
             // nest still has half an hour to go.
             Nest(p, "nest_1").HatchTime -= 1800;
         }},
        {"no adverts left", R"("nest_1")", [](ProfileData& p) { p.RewardedAds->RewardedAdsSeen["accelerateEgg"] = 0; },
         Result::KO, nullptr},
        {"no allowance of that kind", R"("nest_1")", [](ProfileData& p) { p.RewardedAds->RewardedAdsSeen.clear(); },
         Result::KO, nullptr},
        {"an empty nest", R"("nest_2")", nullptr, Result::KO, nullptr},
    };
    // The row with the cleared map also requires that looking up a missing allowance adds no
    // entry, since a refused profile must stay identical.
    for (const RuleCase& c : cases) Run(&ProfileResolver::AccelerateEggWithAd, c);
}

TEST_F(CreatureRulesTest, FeedAlien) {
    const RuleCase cases[] = {
        // Level 5 costs 600 food: a bite of 120.
        {"one bite", R"("Tidepup")", nullptr, Result::OK,
         [](ProfileData& p) {
             // Food drops from 4620 to 4500 and the same 120 goes into the stomach, from 120 to
             // 240; the level waits until 600 is reached.
             p.Food -= 120;
             (*p.SpeciesProgressDeck)["Tidepup"].Stomach = 240;
         }},
        {"the bite that fills the stomach levels up and empties it", R"("Tidepup")",
         [](ProfileData& p) { (*p.SpeciesProgressDeck)["Tidepup"].Stomach = 500; }, Result::OK,
         [](ProfileData& p) {
             // The bite is charged in full although 100 would have filled the stomach.
             p.Food -= 120;
             (*p.SpeciesDeck)["Tidepup"] = 5;
             (*p.SpeciesProgressDeck)["Tidepup"].Stomach = 0; // 620 eaten: the extra 20 is lost
             // Levelling up advances two fixture missions, and both reach their amount with it.
             // That is where the four mission events counted below come from.
             p.Missions->Missions[0].Progress = 3;
             p.Missions->Missions[1].Progress = 1;
         }},
        {"not enough food", R"("Tidepup")", [](ProfileData& p) { p.Food = 119; }, Result::KO, nullptr},
        {"a species not owned", R"("Embit")", nullptr, Result::KO, nullptr},
    };
    EXPECT_EQ(Run(&ProfileResolver::FeedAlien, cases[0]).es.size(), 1u);
    const ProfileResolverResponse levelUp = Run(&ProfileResolver::FeedAlien, cases[1]);
    EXPECT_EQ(levelUp.es.size(), 5u); // two missions' progression and accomplished events, then the feed
    // The event reports the level after the feed: Tidepup was at 4 and the text says 5. It is the
    // last event, behind those of the missions.
    EXPECT_EQ(levelUp.es.back().value,
              R"({"AlienName":"Tidepup","AlienType":"Water","AlienStars":2,"AlienLevel":5,"PlayerLevel":5,"Resource":null})");
    for (const RuleCase& c : {cases[2], cases[3]}) EXPECT_TRUE(Run(&ProfileResolver::FeedAlien, c).es.empty()) << c.what;
}

TEST_F(CreatureRulesTest, FeedingIntoTheEvolutionLevelChangesTheStage) {
    // The fixture has Cindrel at 9 already, so it is set back to 8 with its stomach one bite
    // short: 1376 + 344 = 1720.
    ProfileData profile = FixtureProfile();
    (*profile.SpeciesDeck)["Cindrel"] = 8;
    (*profile.SpeciesProgressDeck)["Cindrel"].Stomach = 1720 - 344; // level 9 costs 1720: bites of 344
    // Guards the test's premise: if the tables moved the evolution to another level, the check
    // after the feed would prove nothing.
    ASSERT_EQ(Tables().Catalogue.GetAlienConfig("Cindrel", 8).Name, "Cindrel");
    EXPECT_EQ(Resolver().FeedAlien(profile, R"("Cindrel")", k_now, "").result, Result::OK);
    EXPECT_EQ((*profile.SpeciesDeck)["Cindrel"], 9);
    // The name of the stage comes from the catalogue by level. The deck goes on using "Cindrel" as
    // its key after the evolution.
    EXPECT_EQ(Tables().Catalogue.GetAlienConfig("Cindrel", 9).Name, "Cindrake");
}

TEST_F(CreatureRulesTest, FeedAlienWithoutFoodBlocks) {
    // The level's cost is split by this number, so 0 needs its own handling. The rule answers OK
    // with an untouched profile, not KO.
    UseTables(testing::TablesWithGameplay(testing::FixtureTables(), "k_blocksOfFood", 0.0));
    // A bite costs nothing and adds nothing.
    Run(&ProfileResolver::FeedAlien, {"no blocks", R"("Tidepup")", nullptr, Result::OK, nullptr});
}

TEST_F(CreatureRulesTest, LevelUpAlien) {
    // This way up pays a whole level at once and leaves the stomach alone, unlike FeedAlien. Both
    // prices must be covered: Duskit fails on essences, and 2099 food is one short of the 2100
    // that level 10 costs.
    const RuleCase cases[] = {
        {"essences and food pay level 10", R"("Cindrel")", nullptr, Result::OK,
         [](ProfileData& p) {
             (*p.SpeciesDeck)["Cindrel"] = 10;
             (*p.EssenceCollected)["Fire"] -= 34;
             p.Food -= 2100;
         }},
        {"no Shadow essences", R"("Duskit")", nullptr, Result::KO, nullptr},
        {"not enough food", R"("Cindrel")", [](ProfileData& p) { p.Food = 2099; }, Result::KO, nullptr},
        {"not owned", R"("Embit")", nullptr, Result::KO, nullptr},
    };
    for (const RuleCase& c : cases) Run(&ProfileResolver::LevelUpAlien, c);
}

// These rules answer NA even when they change the profile, so NA must not be read as a refusal.
TEST_F(CreatureRulesTest, SquadsAndEssences) {
    Run(&ProfileResolver::SetCurrentSquad, {"squad 1", "1", nullptr, Result::NA, [](ProfileData& p) { p.CurrentSquad = 1; }});
    // The change lands in squad 2 because that is the fixture's current squad: Run starts afresh,
    // and the switch to squad 1 above does not carry over. The text "empty" is stored as it comes.
    Run(&ProfileResolver::SetSquadAliens,
        {"the current squad is replaced whole", R"({"1":"Cindrel","2":"empty"})", nullptr, Result::NA,
         [](ProfileData& p) { (*p.Squads)[2] = {{1, "Cindrel"}, {2, "empty"}}; }});
    Run(&ProfileResolver::SetSpecificSquadAliens,
        {"only the first squad counts", R"({"1":{"0":"Duskit"},"2":{"0":"Tidepup"}})", nullptr, Result::NA,
         [](ProfileData& p) { (*p.Squads)[1] = {{0, "Duskit"}}; }});
    // The 5 Water essences are dropped, since AddDNA does not create an entry for an element the
    // profile lacks.
    Run(&ProfileResolver::AddDNA,
        {"elements with an entry", R"({"Fire":10,"Water":5})", [](ProfileData& p) { p.EssenceCollected->erase("Water"); },
         Result::NA, [](ProfileData& p) { (*p.EssenceCollected)["Fire"] += 10; }});
    ProfileData profile = FixtureProfile();
    // With no squad in the argument there is nothing to pick as the first, which is an exception
    // and not a KO.
    EXPECT_THROW(Resolver().SetSpecificSquadAliens(profile, "{}", k_now, ""), std::invalid_argument);
}

TEST_F(CreatureRulesTest, UnlockSpecieStartsAHatchTimer) {
    // Names that do not qualify are skipped without an error, so one call can mix them: Tidepup is
    // owned already, and Embit is the one that gets a timer.
    Run(&ProfileResolver::UnlockSpecie,
        {"only species on offer and not owned", R"(["Embit","Kilnback","Tidepup"])", nullptr, Result::NA,
         [](ProfileData& p) {
             // Level -1 marks a species that is unlocked but not hatched yet, one below the 0 that
             // hatching gives.
             p.SpeciesDeck->insert_or_assign("Embit", -1);
             p.SpeciesProgressDeck->insert_or_assign("Embit", SpecieProgress{});
             *p.AvailableSpecies = {"Bubblin", "Mossquit"};
             // The timer ends three hours (10800 seconds) after k_now; a LastSkip of 0 means it
             // was never skipped.
             p.EggHatchesAt->insert_or_assign("Embit", SkippableTimer{k_now + 10800, 0});
         }});
    ProfileData profile = FixtureProfile();
    // A timer left over for a species that is not owned contradicts the profile, so the rule
    // throws instead of overwriting it.
    profile.EggHatchesAt->insert_or_assign("Embit", SkippableTimer{});
    EXPECT_THROW(Resolver().UnlockSpecie(profile, R"(["Embit"])", k_now, ""), ProfileError);
}

TEST_F(CreatureRulesTest, AccelerateTimer) {
    constexpr std::int64_t t = 100000;
    struct Case {
        SkippableTimer timer;
        SkippableTimer expected;
    };
    // Fields are the end time, then the last skip. A skip of 5 minutes moves the end back by 300
    // seconds and stamps t. It is refused when the timer has ended and the last skip is recent: 30
    // minutes counts as recent, an hour does not.
    const Case cases[] = {
        {{t - 600, 0}, {t - 900, t}},             // never skipped: always moves
        {{t - 600, t - 1800}, {t - 600, t - 1800}}, // skipped 30 minutes ago, ended 10 minutes ago
        {{t + 600, t - 1800}, {t + 300, t}},      // ... but still running: moves
        {{t - 600, t - 3600}, {t - 900, t}},      // skipped an hour ago
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileResolver::AccelerateTimer(c.timer, 5, t), c.expected) << c.timer.EndTime << " " << c.timer.LastSkip;
    }
    ProfileData profile = FixtureProfile(); // Sproutle: ends in an hour, skipped at k_now
    Resolver().AccelerateHatchTimer(profile, R"("Sproutle")", k_now, "");
    // The last skip is at k_now itself, yet the end still moves by 300 seconds, because the timer
    // is running. 1709290800 is k_now plus 3600.
    EXPECT_EQ((*profile.EggHatchesAt)["Sproutle"], (SkippableTimer{1709290800 - 300, k_now}));
}

TEST_F(CreatureRulesTest, AddToResourceByName) {
    const ProfileResolver resolver = Resolver();
    ProfileData profile = FixtureProfile();
    // Coins of a fire species through a water name: the element is not compared; the
    // DadudErivi table has 5 rows.
    resolver.AddToResourceByName(profile, "WaterVovorIvar", 2, "Cindrel");
    EXPECT_EQ((*profile.SpeciesProgressDeck)["Cindrel"].MagicVovorIvar, 5);
    resolver.AddToResourceByName(profile, "WaterVovorIvar", 2, "Cindrel");
    // The first call took the coins from 3 to 5, the number of rows in the table; the second is
    // cut off there and its 2 coins are lost.
    EXPECT_EQ((*profile.SpeciesProgressDeck)["Cindrel"].MagicVovorIvar, 5);
    resolver.AddToResourceByName(profile, "FireEssence", 10, "Cindrel");
    // A negative amount takes away: 85 - 5 = 80 gems.
    resolver.AddToResourceByName(profile, "Gems", -5, "Cindrel");
    resolver.AddToResourceByName(profile, "Food", 2147483647, "Cindrel"); // wraps as the server's counter
    resolver.AddToResourceByName(profile, "MetalKeys", 1, "Cindrel");     // not a resource of this rule
    EXPECT_EQ((*profile.EssenceCollected)["Fire"], 150);
    EXPECT_EQ(profile.Gems, 80);
    // The sum wraps by 2^32, so it ends 2147483649 below 4620. That number does not fit an int,
    // hence the two subtractions.
    EXPECT_EQ(profile.Food, 4620 - 2147483647 - 2);
    EXPECT_EQ(profile.MetalKeys, 2);
    profile.EssenceCollected->erase("Shadow");
    // A missing essence entry throws here, where AddDNA passes over it.
    EXPECT_THROW(resolver.AddToResourceByName(profile, "ShadowEssence", 1, "Cindrel"), ProfileError);
}

TEST_F(CreatureRulesTest, GetEmptyNestTakesTheHighestPriorityAvailable) {
    ProfileData profile;
    // Nests is optional and starts out absent; `add` needs a map to write to.
    profile.Nests.emplace();
    const auto add = [&](const char* id, int priority, bool busy) {
        NestData nest(true);
        nest.Priority = priority;
        if (busy) nest.hatchingEgg = "Embit";
        profile.Nests->insert_or_assign(id, nest);
    };
    add("A", 1, false);
    add("B", 3, true);
    add("C", 3, false);
    add("D", 3, false);
    // B shares the top priority but is busy. C and D are equal, and the tie goes to C, which comes
    // first both by id and by insertion.
    EXPECT_EQ(ProfileResolver::GetEmptyNest(profile), "C");
    EXPECT_EQ(ProfileResolver::GetEmptyNest(FixtureProfile()), "nest_2");
    // A profile without any nests gives an empty id, so callers have to test for that before using
    // the result.
    EXPECT_EQ(ProfileResolver::GetEmptyNest(ProfileData{}), "");
}

TEST_F(CreatureRulesTest, SetViewedAlienAddsEachPhaseOnce) {
    ProfileData profile = FixtureProfile(); // has seen Cindrel at phases 1 and 2
    const ProfileResolver resolver = Resolver();
    // The last argument is a level, which is turned into a phase. Level 9 falls into a phase
    // already seen and adds nothing; level 19 is phase 3 and is appended.
    resolver.SetViewedAlien(profile, "Cindrel", 9);
    EXPECT_EQ(profile.ViewedAliens->size(), 3u);
    resolver.SetViewedAlien(profile, "Cindrel", 19);
    ASSERT_EQ(profile.ViewedAliens->size(), 4u);
    EXPECT_EQ(profile.ViewedAliens->back(), (ViewedAlien{"Cindrel", 3}));
}

} // namespace
} // namespace data
