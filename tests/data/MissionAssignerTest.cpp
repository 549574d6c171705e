/*
 * Checks how MissionAssigner renews a profile's missions: when the reload times fall due, which
 * table rows are drawn, and what ExtraInfo a mission then gets. Randomness is scripted: a draw r
 * over n candidates picks index floor(r * n), and a picked candidate leaves the pool, so the
 * expected lists can be worked out by hand. The current time comes in as an argument or through
 * the Context. Tests that change the tables call UseTables before they build a Context, because
 * Context() reads Tables() at that moment.
 */
#include "data/MissionAssigner.h"

#include "data/ProfileResolverFixture.h"

#include <gtest/gtest.h>

// The renewal of daily and weekly missions, over the fixture tables' Missions (daily 1 to 4,
// weekly 5 to 7; 3 daily and 2 weekly missions a renewal).
namespace data {
namespace {

using testing::RulesTest;
using testing::ScriptedRandom;
using Frequency = MissionAssigner::EventFrequency;
using Events = std::vector<analytics::StringifiedEvent>;

// Dereferences the parse result unchecked, so the text must be a valid date-time.
json::DateTime At(const char* text) { return *json::DateTime::Parse(text); }

class MissionAssignerTest : public RulesTest {
protected:
    // The default time lies before both reload times of the fixture profile, so nothing is due
    // unless a test passes a later time or forces the renewal.
    MissionAssigner::Context Context(RandomSource& random, const char* now = "2024-03-01T10:00:00Z") const {
        return {Tables(), random, At(now)};
    }

    static std::vector<int> Ids(const ProfileData& profile) { return MissionIds(profile.Missions->Missions); }

    // "old" is a marker: a test that still finds it knows the condition was left alone rather than
    // drawn again.
    static Mission OfType(const char* type, std::optional<std::string> extraInfo = "old") {
        Mission mission;
        mission.Frequency = "weekly";
        mission.Type = type;
        mission.ExtraInfo = std::move(extraInfo);
        return mission;
    }

    // A profile owning exactly these species, with one mission of `type`.
    static ProfileData Owning(std::initializer_list<const char*> species, const char* type) {
        ProfileData profile;
        profile.SpeciesProgressDeck.emplace();
        // Insertion order matters, since the scripted draws index the owned species in this order.
        // An empty list still leaves a deck, only one without entries.
        for (const char* name : species) profile.SpeciesProgressDeck->insert_or_assign(name, SpecieProgress{});
        profile.Missions.emplace();
        profile.Missions->Missions.push_back(OfType(type));
        return profile;
    }
};

// The result is a bit set: 1 for a daily renewal, 2 for a weekly one, 3 for both, 0 for none.
TEST_F(MissionAssignerTest, ReloadTimesMoveToTheNextMidnightAndTheNextMonday) {
    struct Case {
        const char* now;
        const char* daily;
        const char* weekly;
        int flags;
    };
    const Case cases[] = {
        {"2024-03-01T23:30:00Z", "2024-03-02T00:00:00Z", "2024-03-04T00:00:00Z", 3}, // a Friday
        {"2024-03-04T10:00:00Z", "2024-03-05T00:00:00Z", "2024-03-11T00:00:00Z", 3}, // a Monday: the next one
        {"2024-03-03T23:59:00Z", "2024-03-04T00:00:00Z", "2024-03-04T00:00:00Z", 3}, // a Sunday
        {"2024-03-03T23:30:00Z", "2024-03-04T00:00:00Z", "2024-03-04T00:00:00Z", 3},
    };
    for (const Case& c : cases) {
        ProfileData profile = FixtureProfile();
        // The daily time is set to exactly `now`, which shows that a reload time counts as reached
        // at its own instant. The weekly time is a past Monday, so it is due in each case as well.
        profile.Missions->DailyReloadTime = At(c.now);
        profile.Missions->WeeklyReloadTime = At("2024-02-26T00:00:00Z");
        EXPECT_EQ(MissionAssigner::updateReloadTime(profile, At(c.now)), c.flags) << c.now;
        EXPECT_EQ(profile.Missions->DailyReloadTime, At(c.daily)) << c.now;
        EXPECT_EQ(profile.Missions->WeeklyReloadTime, At(c.weekly)) << c.now;
    }
    // The fixture's reload times (2024-03-02 and 2024-03-04) still lie ahead; one read
    // without a zone counts as UTC.
    ProfileData profile = FixtureProfile();
    const std::string before = Text(profile);
    EXPECT_EQ(MissionAssigner::updateReloadTime(profile, At("2024-03-01T23:59:59Z")), 0);
    EXPECT_EQ(Text(profile), before);
    // Only the daily time is moved back to `now`; the weekly one still lies ahead, hence 1 and not
    // 3.
    profile.Missions->DailyReloadTime = At("2024-03-01T23:00:00");
    EXPECT_EQ(MissionAssigner::updateReloadTime(profile, At("2024-03-01T23:00:00Z")), 1);
}

TEST_F(MissionAssignerTest, ForcedRenewalReplacesBothListsInDrawOrder) {
    ProfileData profile = FixtureProfile();
    // Cleared first, so that the flags checked at the end can only come from assign.
    profile.NewNewnessEventStruct->Missions.Event = Frequency::None;
    // Daily pool {1,2,3,4}: 0.99 * 4 = 3.96 picks index 3, mission 4; then 0.0 picks 1 from
    // {1,2,3} and 2 from {2,3}. Weekly pool {5,6,7}: 0.5 * 3 = 1.5 picks index 1, mission 6; then
    // 0.0 picks 5 from {5,7}.
    ScriptedRandom random{0.99, 0.0, 0.0, 0.5, 0.0};
    Events events;
    EXPECT_EQ(MissionAssigner::assign(profile, true, events, Context(random)), 3);

    EXPECT_EQ(Ids(profile), (std::vector<int>{4, 1, 2, 6, 5}));
    for (const Mission& mission : profile.Missions->Missions) EXPECT_EQ(mission.Progress, 0);
    std::vector<std::string> assigned;
    for (const auto& event : events) assigned.push_back(event.value.value_or(""));
    // Events follow the draw order too, so the first one belongs to mission 4.
    EXPECT_EQ(assigned.front(), R"({"MissionId":"4","Ttl":null,"Name":"","Category":"getAllDailyMissions","Prize":[],"MissionSegment":"","Meta":""})");
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(profile.NewNewnessEventStruct->Missions.Event, Frequency::Daily | Frequency::Weekly);
    // Not reached: the reload times stay.
    EXPECT_EQ(profile.Missions->DailyReloadTime, At("2024-03-02T00:00:00Z"));
    EXPECT_EQ(profile.Missions->WeeklyReloadTime, At("2024-03-04T00:00:00Z"));
}

TEST_F(MissionAssignerTest, OnlyTheFrequencyDueIsRenewed) {
    ProfileData profile = FixtureProfile();
    ScriptedRandom random{};
    Events events;
    // The time equals the fixture's daily reload time, while the weekly one is two days off. The
    // old daily missions 1 and 4 go, weekly mission 7 stays and moves to the front, and the new
    // ones are appended. With an empty script the picks come in table order.
    EXPECT_EQ(MissionAssigner::assign(profile, false, events, Context(random, "2024-03-02T00:00:00Z")), 1);
    EXPECT_EQ(Ids(profile), (std::vector<int>{7, 1, 2, 3}));
    EXPECT_EQ(profile.Missions->Missions[0].Progress, 120); // the weekly mission keeps its progress
    EXPECT_EQ(profile.Missions->DailyReloadTime, At("2024-03-03T00:00:00Z"));
}

TEST_F(MissionAssignerTest, PvpMissionsWaitFor1200Xp) {
    json::Value missions = testing::FixtureTables()["Missions"];
    json::Value pvp = missions["3"];
    pvp.Set("Type", json::Value("winPvp"));
    missions.Set("3", pvp);
    // Asking for 10 daily missions takes the whole pool of at most 4, so a mission missing from
    // the result was filtered out and not just left undrawn.
    UseTables(testing::TablesWithGameplay(testing::With(testing::FixtureTables(), "Missions", missions),
                                          "k_NumberOfDailyMissions", 10.0));
    for (const int xp : {1199, 1200}) {
        ProfileData profile = FixtureProfile();
        profile.XP = xp;
        profile.Missions->Missions.clear();
        ScriptedRandom random{};
        Events events;
        MissionAssigner::filtering(profile, MissionAssigner::createFilter(profile), Frequency::Daily, events,
                                   Context(random));
        EXPECT_EQ(Ids(profile), xp < 1200 ? (std::vector<int>{1, 2, 4}) : (std::vector<int>{1, 2, 3, 4})) << xp;
    }
    EXPECT_EQ(MissionAssigner::createFilter(ProfileData{}), MissionAssigner::MissionFilter::None);
}

TEST_F(MissionAssignerTest, HowManyAreDrawn) {
    struct Case {
        const char* name;
        std::optional<double> value;
        Frequency frequency;
        std::size_t drawn;
    };
    const Case cases[] = {
        {"k_NumberOfDailyMissions", 3.0, Frequency::Daily, 3},
        {"k_NumberOfDailyMissions", std::nullopt, Frequency::Daily, 2}, // no value: 2
        {"k_NumberOfWeeklyMissions", 5.0, Frequency::Weekly, 3},        // all there are
        {"k_NumberOfWeeklyMissions", -1.0, Frequency::Weekly, 0},
    };
    for (const Case& c : cases) {
        // Each case starts again from the plain fixture tables, so one case's setting doesn't
        // carry over to the next.
        UseTables(testing::TablesWithGameplay(testing::FixtureTables(), c.name, c.value));
        // The profile is blank, yet its mission list is read below without a check: filtering has
        // to leave a Missions record behind even when it draws nothing, as with -1.
        ProfileData profile;
        ScriptedRandom random{};
        Events events;
        MissionAssigner::filtering(profile, MissionAssigner::MissionFilter::PvpLevel, c.frequency, events,
                                   Context(random));
        EXPECT_EQ(profile.Missions->Missions.size(), c.drawn) << c.name;
        EXPECT_EQ(events.size(), c.drawn) << c.name;
    }
}

TEST_F(MissionAssignerTest, ExtraInfoOfColourMissions) {
    ProfileData profile;
    profile.Missions.emplace();
    for (const char* type : {"breakOrbes", "match4", "match5", "winPve"}) profile.Missions->Missions.push_back(OfType(type));
    // One draw for each of the three colour missions, in list order: the lowest gives red, the
    // highest purple, the middle one blue. The winPve mission takes none.
    ScriptedRandom random{0.0, 0.99, 0.5};
    MissionAssigner::prepareMissionDataIfNedded(profile, Context(random));
    const auto& missions = profile.Missions->Missions;
    EXPECT_EQ(missions[0].ExtraInfo, "#red");
    EXPECT_EQ(missions[1].ExtraInfo, "#purple");
    EXPECT_EQ(missions[2].ExtraInfo, "#blue");
    EXPECT_EQ(missions[3].ExtraInfo, "old"); // other types keep theirs
}

TEST_F(MissionAssignerTest, ExtraInfoOfSpecificTeams) {
    const std::initializer_list<const char*> twelve = {"Cindrel", "Embit",  "Scorchet", "Kilnback", "Tidepup", "Bubblin",
                                                       "Coralisk", "Mistwhal", "Sproutle", "Mossquit", "Thornip", "Fernook"};
    struct Case {
        const char* what;
        ProfileData profile;
        std::vector<double> draws;
        std::optional<std::string> extraInfo;
    };
    ProfileData thirteen = Owning(twelve, "winSpecificTeam");
    // Added last, so Glimmit has index 12. The thirteenth species is also what moves the team size
    // from 1 or 2 names to 2 or 3.
    thirteen.SpeciesProgressDeck->insert_or_assign("Glimmit", SpecieProgress{});
    // The first draw sets the team size, the others pick names without repeats. For 13 owned,
    // {0.0, 0.5, 0.5} means 2 names: 0.5 * 13 = 6.5 picks index 6, Coralisk; of the 12 left, 0.5 *
    // 12 = 6 picks index 6 again, now Mistwhal.
    const Case cases[] = {
        {"12 owned: 1 or 2 names", Owning(twelve, "winSpecificTeam"), {0.99, 0.0, 0.0}, R"(["Cindrel","Embit"])"},
        {"12 owned, the smaller team", Owning(twelve, "winSpecificTeam"), {0.0, 0.99}, R"(["Fernook"])"},
        {"13 owned: 2 or 3 names", thirteen, {0.99, 0.99, 0.99, 0.99}, R"(["Glimmit","Fernook","Thornip"])"},
        {"13 owned, the smaller team", thirteen, {0.0, 0.5, 0.5}, R"(["Coralisk","Mistwhal"])"},
        // Fewer owned than the team asks: all of them; none: the old condition stays.
        {"one owned", Owning({"Duskit"}, "winSpecificTeam"), {0.99, 0.0}, R"(["Duskit"])"},
        {"none owned", Owning({}, "winSpecificTeam"), {0.99}, "old"},
    };
    for (const Case& c : cases) {
        ProfileData profile = c.profile;
        ScriptedRandom random(c.draws);
        MissionAssigner::prepareMissionDataIfNedded(profile, Context(random));
        EXPECT_EQ(profile.Missions->Missions[0].ExtraInfo, c.extraInfo) << c.what;
    }
}

TEST_F(MissionAssignerTest, ExtraInfoOfColourTeams) {
    struct Case {
        const char* what;
        ProfileData profile;
        std::vector<double> draws;
        std::optional<std::string> extraInfo;
    };
    // The first draw picks the element, the second a count from 1 to 5, which is cut down to the
    // number of owned species of that element. In the third case 0.99 gives Shadow although
    // Bubblin is last in the deck: the draw runs over the elements owned, not over the species.
    // Duskit is the one Shadow species there, so the count ends at 1.
    const Case cases[] = {
        {"two Water species, a count of 1", Owning({"Tidepup", "Bubblin"}, "winColorTeam"), {0.0, 0.0},
         R"({"Item1":"#Water","Item2":1})"},
        {"two Water species, a count of 5 clamped", Owning({"Tidepup", "Bubblin"}, "winColorTeam"), {0.0, 0.99},
         R"({"Item1":"#Water","Item2":2})"},
        {"an element of those owned", Owning({"Tidepup", "Duskit", "Bubblin"}, "winColorTeam"), {0.99, 0.5},
         R"({"Item1":"#Shadow","Item2":1})"},
        {"none owned", Owning({}, "winColorTeam"), {0.5, 0.5}, "old"},
        {"only species the tables lack", Owning({"Ghostling"}, "winColorTeam"), {0.5, 0.5}, "old"},
    };
    for (const Case& c : cases) {
        // A copy, because the cases are const and the call writes the new condition into the
        // profile.
        ProfileData profile = c.profile;
        ScriptedRandom random(c.draws);
        MissionAssigner::prepareMissionDataIfNedded(profile, Context(random));
        EXPECT_EQ(profile.Missions->Missions[0].ExtraInfo, c.extraInfo) << c.what;
    }
}

} // namespace
} // namespace data
