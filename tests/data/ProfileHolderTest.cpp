/*
 * Checks the shared holder of the player's profile: its server time, its refusal of an absent
 * profile, and the questions it answers about squads, essences, worlds and stages. The fixture
 * resets the holder around each of its tests and gives it a clock that the test moves by hand.
 * Later tests call ProfileQueries directly with small profiles and tables, where world order,
 * stars and level thresholds can be followed by eye.
 */
#include "data/PlayerProgressController.h"

#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "data/ProfileError.h"
#include "data/ProfileQueries.h"
#include "data/ConsoleLines.h"
#include "data/TablesFixture.h"
#include "logging/Console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace data {
namespace {

using testing::ConsoleLines;
using testing::ReadFixture;

// The holder shares ownership of its profile, so the helper returns a shared pointer, and a test
// can compare it with what the holder gives back.
std::shared_ptr<ProfileData> ReadProfile(std::string_view text) {
    auto profile = std::make_shared<ProfileData>();
    const json::Result result = json::Read(text, *profile);
    EXPECT_TRUE(result) << result.Message();
    return profile;
}

std::shared_ptr<ProfileData> FixtureProfile() { return ReadProfile(ReadFixture("profiles/profile.json")); }

// The holder and the tables start empty for every test; the device clock reads m_deviceMs.
class ProfileHolder : public testing::TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        Holder().Reset();
        // The clock looks at m_deviceMs on each call, so a test moves time by assigning to it. The
        // lambda captures this fixture object, so it must not be called once the test is over.
        Holder().SetDeviceClock([this] { return m_deviceMs; });
    }
    void TearDown() override {
        // The holder is reset before the tables are torn down, the reverse of the order in SetUp.
        Holder().Reset();
        TablesTest::TearDown();
    }

    static PlayerProgressController& Holder() { return PlayerProgressController::Instance(); }

    std::int64_t m_deviceMs = 0;
};

TEST_F(ProfileHolder, ServerTimeIsTheDeviceTimePlusTheLoginOffset) {
    struct Case {
        std::int64_t serverMs;
        std::int64_t deviceMs;
        std::int64_t tsDifference;
        std::int64_t normalized;
    };
    // Both times are cut to whole seconds before they are subtracted. For 5000 and 2999 that is 5
    // - 2 = 3, where subtracting first would leave 2001 ms and give 2. The normalized time is then
    // the device's seconds plus this offset, 2 + 3 = 5.
    const Case cases[] = {
        {999, 100'000, -100, 0},                              // 999 ms truncate to 0 s
        {999, 0, 0, 0},
        {1'709'283'600'999, 1'709'283'000'500, 600, 1'709'283'600},
        {5'000, 2'999, 3, 5},                                 // the device's 2.999 s count as 2
        {-1'500, 0, -1, -1},                                  // toward zero, not down
    };
    for (const Case& c : cases) {
        // The device time must be in place before the login is handled, since the offset is taken
        // against the clock at that moment.
        m_deviceMs = c.deviceMs;
        Holder().CalculateTimestampDifference(c.serverMs);
        EXPECT_EQ(Holder().tsDifference(), c.tsDifference) << c.serverMs << " at " << c.deviceMs;
        EXPECT_EQ(Holder().GetNormalizedTimestamp(), c.normalized) << c.serverMs << " at " << c.deviceMs;
        // Between logins server time follows the device clock.
        m_deviceMs += 61'000;
        EXPECT_EQ(Holder().GetNormalizedTimestamp(), c.normalized + 61);
    }
}

TEST_F(ProfileHolder, WithoutADeviceClockTimeIsAnErrorAndTheOffsetStays) {
    m_deviceMs = 10'000;
    // This login sets the offset to 25 - 10 = 15 seconds, the value that must survive the failed
    // calls below.
    Holder().CalculateTimestampDifference(25'000);
    Holder().SetDeviceClock(nullptr);
    EXPECT_THROW(Holder().GetNormalizedTimestamp(), std::logic_error);
    // The clock is needed before the offset can be replaced, so the failed call leaves the old one
    // in force.
    EXPECT_THROW(Holder().CalculateTimestampDifference(99'000), std::logic_error);
    EXPECT_EQ(Holder().tsDifference(), 15);
}

TEST_F(ProfileHolder, AnAbsentProfileIsRefusedWithTheConsoleLine) {
    const auto lines = std::make_shared<ConsoleLines>();
    // The previous output is kept and put back before the expectations run, so later console lines
    // do not end up in this list.
    const auto previous = logging::Console::SetOut(lines);

    // Refusing null is checked twice: with nothing held the holder stays empty, and with a profile
    // held it keeps that one.
    Holder().SetProfileData(nullptr);
    EXPECT_EQ(Holder().ProfileData(), nullptr);
    const auto first = ReadProfile(R"({"Gems":7})");
    Holder().SetProfileData(first);
    Holder().SetProfileData(nullptr);
    logging::Console::SetOut(previous);

    EXPECT_EQ(Holder().ProfileData(), first);
    // Two refusals give two lines; setting the real profile in between writes none.
    EXPECT_EQ(lines->lines,
              (std::vector<std::string>{"============== POLLO ==============", "============== POLLO =============="}));
}

TEST_F(ProfileHolder, CurrentSquadAliensSkipsEmptySlots) {
    Holder().SetProfileData(FixtureProfile()); // squad 2: Duskit, "empty", Glimmit
    AlienData duskit;
    duskit.Name = "Duskit";
    duskit.Level = 2;
    duskit.DadudErivi = 2;
    AlienData glimmit;
    glimmit.Name = "Glimmit";
    // The result keeps the order of the slots and closes the gap. Glimmit is compared with the
    // defaults of AlienData apart from its name.
    EXPECT_EQ(Holder().CurrentSquadAliens(), (std::vector<AlienData>{duskit, glimmit}));
}

TEST_F(ProfileHolder, QueriesOnMissingKeysAreErrors) {
    EXPECT_THROW(Holder().GetCollectedDNA(board::ElementType::Fire), ProfileError); // no profile yet

    Holder().SetProfileData(FixtureProfile());
    EXPECT_EQ(Holder().GetCollectedDNA(board::ElementType::Water), 65);
    // Here -1 is an ordinary answer, while Embit below raises an error.
    EXPECT_EQ(Holder().GetSpecieLevel("Sproutle"), -1);
    EXPECT_EQ(Holder().GetCurrentWorld(), 2);
    EXPECT_EQ(Holder().GetCurrentNode(), 3);
    EXPECT_EQ(Holder().GetCompletedNodes(1), 12);
    EXPECT_EQ(Holder().GetCompletedNodes(2), 2);
    // A world without progress counts as 0 completed nodes, unlike the queries for a level or an
    // essence, which throw.
    EXPECT_EQ(Holder().GetCompletedNodes(9), 0);
    EXPECT_THROW(Holder().GetSpecieLevel("Embit"), ProfileError);
    EXPECT_THROW(Holder().GetCollectedDNA(board::ElementType::Count), ProfileError);

    // This profile has a squad member that it does not own, no essences and no world progress, so
    // different queries fail for different reasons.
    Holder().SetProfileData(ReadProfile(R"({"Squads":{"1":{"0":"Embit"}},"NodesStatus":{}})"));
    EXPECT_THROW(Holder().GetCollectedDNA(board::ElementType::Fire), ProfileError);
    EXPECT_THROW(Holder().CurrentSquadAliens(), ProfileError); // Embit is not owned
    EXPECT_THROW(Holder().GetCurrentWorld(), ProfileError);
    EXPECT_EQ(Holder().GetCompletedNodes(1), 0);
}

TEST_F(ProfileHolder, CurrentStageAndWorldsComeFromTheTables) {
    // The stage is found through the world tables, so they must be loaded before the query.
    LoadFixture();
    Holder().SetProfileData(FixtureProfile());
    EXPECT_EQ(Holder().GetCurrentStage(), 15); // world 2, node 3

    const GameTables& tables = *PropsData::Instance().Tables();
    EXPECT_EQ(ProfileQueries::GetWorldByStage(15, tables), 2);
    EXPECT_EQ(ProfileQueries::GetWorldByStage(3, tables), 1);
    EXPECT_EQ(ProfileQueries::GetWorldByStage(999, tables), 2); // no node plays it: the last world
    // Twelve nodes completed in world 1 open a new world and eleven do not. A world that the
    // tables do not know is an error rather than a plain no.
    EXPECT_TRUE(ProfileQueries::newWorld(1, 12, tables));
    EXPECT_FALSE(ProfileQueries::newWorld(1, 11, tables));
    EXPECT_THROW(ProfileQueries::newWorld(9, 1, tables), TablesError);

    // The owned levels reach the species catalogue: Cindrel at level 9 is in its second stage.
    EXPECT_EQ(SpeciesManager::Instance()->GetEvolutionPhase("Cindrel"), 2);
}

TEST(ProfileQueries, WorldProgressIsOrderedByNumber) {
    // The keys are out of order on purpose. Compared as text, "10" would come before "2" and "9"
    // would be the last node; as numbers, 10 is the highest in both places.
    auto profile = ReadProfile(R"({"NodesStatus":{"10":{"Nodes":{"1":{"Stars":1}}},)"
                               R"("2":{"Nodes":{"10":{"Stars":0},"9":{"Stars":2},"2":{"Stars":3}}}}})");
    EXPECT_EQ(ProfileQueries::GetCurrentWorld(*profile), 10);
    // With world 10 gone, world 2 becomes the current one, and its highest node is 10.
    profile->NodesStatus->erase(10);
    EXPECT_EQ(ProfileQueries::GetCurrentNode(*profile), 10);
    // The stars of world 2 add up to 0 + 2 + 3 = 5.
    EXPECT_EQ(ProfileQueries::GetWorldStars(*profile, 2), 5);
    // The node comes before the world in the arguments. A missing node or a missing world gives 0
    // stars, as the next two lines show.
    EXPECT_EQ(ProfileQueries::GetNodeStars(*profile, 9, 2), 2);
    EXPECT_EQ(ProfileQueries::GetNodeStars(*profile, 4, 2), 0);
    EXPECT_EQ(ProfileQueries::GetNodeStars(*profile, 1, 3), 0);
    EXPECT_EQ(ProfileQueries::GetLastNodeStars(*profile), 0);
    // The last node is node 10 of world 2, so the change must show up there.
    ProfileQueries::SetLastNodeStars(*profile, 3);
    EXPECT_EQ(ProfileQueries::GetNodeStars(*profile, 10, 2), 3);

    // A world that is present but holds no nodes has no current node, which is an error and not 0.
    profile->NodesStatus->at(2).Nodes.clear();
    EXPECT_THROW(ProfileQueries::GetCurrentNode(*profile), ProfileError);
}

TEST(ProfileQueries, PlayerLevelFollowsTheThresholds) {
    GameTables tables;
    json::OrderedMap<int, PlayerLevelInfo> levels;
    // The first three numbers are the level, the experience it starts at and the lives it allows.
    levels.insert_or_assign(0, PlayerLevelInfo{0, 0, 20, {}});
    levels.insert_or_assign(1, PlayerLevelInfo{1, 100, 21, {}});
    levels.insert_or_assign(2, PlayerLevelInfo{2, 300, 22, {}});
    tables.PlayerLevels.Set(levels);
    tables.Gameplay.SetFloat("k_PVPUnlockedAtLevel", 3.0f);

    struct Case {
        int xp;
        int level;
        bool pvpUnlocked;
    };
    // A threshold belongs to the level it opens: 99 is still level 0 and 100 is level 1.
    // Experience below zero stays at level 0, and beyond the last threshold the last level holds.
    // With the tuning value at 3, level 2 is the first with PvP, so that value counts levels from
    // one.
    const Case cases[] = {{-5, 0, false}, {0, 0, false}, {99, 0, false}, {100, 1, false}, {300, 2, true}, {5000, 2, true}};
    for (const Case& c : cases) {
        ProfileData profile;
        profile.XP = c.xp;
        EXPECT_EQ(ProfileQueries::GetPlayerLevel(profile, tables), c.level) << c.xp;
        EXPECT_EQ(ProfileQueries::MaxLives(profile, tables), 20 + c.level) << c.xp;
        EXPECT_EQ(ProfileData::isPvpUnlocked(profile, tables), c.pvpUnlocked) << c.xp;
    }

    // A gap in the level keys is a table error, not a silent stop.
    levels.erase(1);
    tables.PlayerLevels.Set(levels);
    // Even a profile with no experience fails, although level 0 itself is still in the table.
    EXPECT_THROW(ProfileQueries::GetPlayerLevel(ProfileData{}, tables), TablesError);
}

} // namespace
} // namespace data
