/*
 * Tests the handlers of the FillDefaultProfile and GetNewMissions commands against the fixture
 * tables, with a clock the tests control. In the fixture's tests, Run carries one account's
 * profile from call to call, so a test reads as a sequence: fill the profile, move m_now, ask for
 * missions, then compare reload times and mission ids. Filling comes first because missions are
 * refused to an account without a profile. Two standalone tests build their own handlers: one
 * fails to load its tables, the other is registered with a CommandEndpoint and reached through
 * posted queues that end in a ProfileStore.
 */
#include "devbackend/ProfileHandlers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ProfileResolverResponse.h"
#include "data/RandomSource.h"
#include "devbackend/ProfileStore.h"
#include "json/Json.h"

namespace devbackend {
namespace {

// Wednesday 2026-12-16 10:30 UTC.
json::DateTime Wednesday() { return *json::DateTime::FromParts(2026, 12, 16, 10, 30, 0); }

// Keeps the order of the stored list, so comparing two results also compares the order of the
// missions. The profile must have Missions, as the optional is read without a check.
std::vector<int> MissionIds(const data::ProfileData& profile, const char* frequency) {
    std::vector<int> ids;
    for (const data::Mission& mission : profile.Missions->Missions) {
        if (mission.Frequency == frequency) ids.push_back(mission.Id);
    }
    return ids;
}

class ProfileHandlersTest : public testing::Test {
protected:
    void SetUp() override {
        // Load answers an error text, and an empty one means success. A failed assertion here
        // keeps the test body from running on handlers without tables.
        ASSERT_EQ(m_handlers.Load(KARVO_FIXTURES_DIR), "");
        // The lambda reads m_now at each call, so a test moves the handlers' time just by
        // assigning m_now.
        m_handlers.SetClock([this] { return m_now; });
    }

    // Runs one handler the way the command route does, on the test's account.
    CommandEndpoint::Outcome Run(const std::string& command, const std::string& arguments) {
        // The handler changes a copy. It reaches m_account only when the handler returns, so a
        // refusal, which is thrown, leaves the account as it was, even if that was without a
        // profile.
        data::ProfileData working = m_account.value_or(data::ProfileData{});
        // The last value tells the handler whether the working profile is a stored one or just the
        // default-constructed stand-by for a new account. It has to come from m_account, since the
        // copy looks the same in both cases.
        CommandEndpoint::Context context{m_userId, command, arguments, 0, working, m_account.has_value()};
        CommandEndpoint::Outcome outcome = command == "FillDefaultProfile" ? m_handlers.FillDefaultProfile(context)
                                                                           : m_handlers.GetNewMissions(context);
        m_account = std::move(working);
        return outcome;
    }

    const std::string m_userId = "user-1";
    json::DateTime m_now = Wednesday();
    ProfileHandlers m_handlers;
    // Empty until the first command succeeds, which stands for an account that has no profile yet.
    std::optional<data::ProfileData> m_account;
};

TEST_F(ProfileHandlersTest, FillDefaultProfileGivesANewAccountAFreshProfileWithReloadTimesAhead) {
    // The raw string holds two quote characters, that is, the JSON text of an empty string, and
    // not an empty argument.
    const CommandEndpoint::Outcome outcome = Run("FillDefaultProfile", R"("")");

    EXPECT_EQ(outcome.result, data::ProfileResolverResult::OK);
    const data::ProfileData& profile = *m_account;
    EXPECT_EQ(profile.XP, 0);
    EXPECT_EQ(profile.Trophies, 1000);
    EXPECT_FALSE(profile.AllNewTutorialsFinished);
    ASSERT_TRUE(profile.FinishedNewTutorials);
    EXPECT_TRUE(profile.FinishedNewTutorials->empty());
    ASSERT_TRUE(profile.Energy);
    EXPECT_EQ(profile.Energy->ts, Wednesday().ToUnixSeconds());

    ASSERT_TRUE(profile.Missions);
    // The first midnight UTC after the clock: Wednesday the 16th at 10:30 gives Thursday the 17th
    // at 00:00.
    EXPECT_EQ(profile.Missions->DailyReloadTime.ToString(), "2026-12-17T00:00:00Z");
    EXPECT_EQ(profile.Missions->WeeklyReloadTime.ToString(), "2026-12-21T00:00:00Z"); // the next Monday
    // The fixture tables ask for 3 daily and 2 weekly missions.
    EXPECT_EQ(MissionIds(profile, "daily").size(), 3u);
    EXPECT_EQ(MissionIds(profile, "weekly").size(), 2u);
    EXPECT_EQ(outcome.es.size(), 5u); // one assignment event per mission
}

TEST_F(ProfileHandlersTest, FillDefaultProfileLeavesAnExistingAccountItsOwnProfile) {
    Run("FillDefaultProfile", R"("")");
    // Marks the stored profile, so that a second fill that started over from the default would
    // show in the comparison.
    m_account->Gems = 321;
    const data::ProfileData stored = *m_account;

    // Saturday the 19th, past the daily reload time of the 17th. The fill must not renew missions
    // that are due or refresh any timestamp, which the comparison of the whole profile checks.
    m_now = m_now.AddSeconds(3 * 86'400);
    Run("FillDefaultProfile", R"("")");

    EXPECT_EQ(*m_account, stored);
}

TEST_F(ProfileHandlersTest, GetNewMissionsFalseRenewsOnlyTheMissionsThatAreDue) {
    Run("FillDefaultProfile", R"("")");
    const std::vector<int> weekly = MissionIds(*m_account, "weekly");

    // Thursday: the daily reload time has passed, the weekly one (Monday) has not.
    m_now = *json::DateTime::FromParts(2026, 12, 17, 8, 0, 0);
    Run("GetNewMissions", "false");

    const data::MissionsStruct& missions = *m_account->Missions;
    // Counted from the clock at the renewal: the 17th at 08:00 gives midnight of the 18th.
    EXPECT_EQ(missions.DailyReloadTime.ToString(), "2026-12-18T00:00:00Z");
    EXPECT_EQ(missions.WeeklyReloadTime.ToString(), "2026-12-21T00:00:00Z");
    // Only the number is compared, because a new draw may pick ids that were in the old list too.
    EXPECT_EQ(MissionIds(*m_account, "daily").size(), 3u);
    EXPECT_EQ(MissionIds(*m_account, "weekly"), weekly);
}

TEST_F(ProfileHandlersTest, GetNewMissionsWithNothingDueChangesNoMission) {
    Run("FillDefaultProfile", R"("")");
    const data::ProfileData before = *m_account;

    // The clock still stands at Wednesday 10:30, before both reload times.
    Run("GetNewMissions", "false");

    EXPECT_EQ(m_account->Missions, before.Missions);
}

TEST_F(ProfileHandlersTest, GetNewMissionsTrueRenewsBothListsAndKeepsFutureReloadTimes) {
    Run("FillDefaultProfile", R"("")");
    const data::MissionsStruct before = *m_account->Missions;
    // Draw from the other end of the table, so a forced renewal visibly changes the lists.
    class LastDraw final : public data::RandomSource {
        // Just below 1, so a draw scaled to the table lands on its last entry.
        double NextDouble() override { return 0.999; }
    };
    // Set after the fill, so only the forced renewal draws from the end.
    m_handlers.SetRandom(std::make_unique<LastDraw>());

    Run("GetNewMissions", "true");

    const data::MissionsStruct& missions = *m_account->Missions;
    // A forced renewal swaps the missions but leaves a reload time that still lies ahead, so the
    // next regular renewal comes when it would have come anyway.
    EXPECT_EQ(missions.DailyReloadTime, before.DailyReloadTime);
    EXPECT_EQ(missions.WeeklyReloadTime, before.WeeklyReloadTime);
    // The falling ids without repeats fit draws that each take the last mission not yet taken.
    EXPECT_EQ(MissionIds(*m_account, "daily"), (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(MissionIds(*m_account, "weekly"), (std::vector<int>{7, 6}));
}

TEST_F(ProfileHandlersTest, GetNewMissionsRefusesBadArgumentsAndAccountsWithoutProfile) {
    try {
        // The refusal is expected as an exception, so the line after this call is reached only if
        // the command was wrongly accepted.
        Run("GetNewMissions", "false");
        ADD_FAILURE() << "an account without profile was given missions";
    } catch (const CommandEndpoint::CommandRefused& refused) {
        EXPECT_EQ(refused.Status(), 409);
    }

    Run("FillDefaultProfile", R"("")");
    // With both lists due, an argument wrongly read as false would renew missions instead of
    // passing unnoticed.
    m_now = m_now.AddSeconds(30 * 86'400); // everything due
    // Only a bare JSON true or false counts: the number 1, null, a quoted "false" and a boolean
    // wrapped in an object or array are all refused.
    for (const char* arguments : {"", "nope", R"({"force":false})", "[false]", "1", R"("false")", "null"}) {
        SCOPED_TRACE(arguments);
        try {
            Run("GetNewMissions", arguments);
            ADD_FAILURE() << "accepted";
        } catch (const CommandEndpoint::CommandRefused& refused) {
            EXPECT_EQ(refused.Status(), 400);
            EXPECT_NE(std::string(refused.what()).find("true or false"), std::string::npos) << refused.what();
        }
    }
}

TEST(ProfileHandlers, WithoutFixturesLoadNamesTheFileAndFillDefaultProfileRefuses) {
    ProfileHandlers handlers;
    // A failed Load reports through its text and does not throw, so the same object can be asked
    // for a profile below and must answer 503.
    EXPECT_NE(handlers.Load("/nonexistent-fixtures").find("default profile"), std::string::npos);
    const std::string userId = "user-1";
    const std::string command = "FillDefaultProfile";
    const std::string arguments = R"("")";
    data::ProfileData profile;
    CommandEndpoint::Context context{userId, command, arguments, 0, profile, false};
    try {
        handlers.FillDefaultProfile(context);
        ADD_FAILURE() << "filled without a default profile";
    } catch (const CommandEndpoint::CommandRefused& refused) {
        EXPECT_EQ(refused.Status(), 503);
    }
}

// Through the command route: a new account's first start-up command stores its profile.
TEST(ProfileHandlers, RegisteredHandlersAnswerTheCommandQueue) {
    ProfileHandlers handlers;
    ASSERT_EQ(handlers.Load(KARVO_FIXTURES_DIR), "");
    handlers.SetClock([] { return Wednesday(); });
    ProfileStore profiles;
    // The endpoint gets the store, a lookup from access token to user id, and a source of game
    // tables, here an empty set.
    CommandEndpoint commands(
        profiles,
        [](const std::string& token) { return token == "token-1" ? std::optional<std::string>("user-1") : std::nullopt; },
        [] { return std::make_shared<const data::GameTables>(); });
    handlers.Register(commands);

    ServerRequest request;
    request.method = "POST";
    request.path = std::string(CommandEndpoint::k_route);
    request.headers = {{"X-Access-Token", "token-1"}};
    // The arguments member is a string that itself holds JSON: "\"\"" decodes to the same two
    // quotes that Run passes directly. The ts is the second of the fixed clock, 2026-12-16 10:30
    // UTC.
    request.form = {{"queue", R"([{"command":"FillDefaultProfile","arguments":"\"\"","hash":"","ClientProfile":null,)"
                              R"("evnt":"","ts":"1797417000","endPoint":"/v1/command"}])"}};
    const ServerResponse response = commands.Handle(request);

    ASSERT_EQ(response.status, 200) << response.body;
    data::ProfileResolverResponse reply;
    ASSERT_TRUE(json::Read(response.body, reply)) << response.body;
    EXPECT_EQ(reply.result, data::ProfileResolverResult::OK);
    EXPECT_EQ(reply.profile.Missions->DailyReloadTime.ToString(), "2026-12-17T00:00:00Z");
    // The reply and the store must agree, as the client goes on from the reply.
    EXPECT_EQ(profiles.Get("user-1"), reply.profile);

    request.form = {{"queue", R"([{"command":"GetNewMissions","arguments":"maybe","hash":"","ClientProfile":null,)"
                              R"("evnt":"","ts":"1797417000","endPoint":"/v1/command"}])"}};
    EXPECT_EQ(commands.Handle(request).status, 400);
    // The refused command must not have touched the stored profile.
    EXPECT_EQ(profiles.Get("user-1"), reply.profile);
}

} // namespace
} // namespace devbackend
