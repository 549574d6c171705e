/*
 * Runs the default-profile and new-missions commands and the tables-version request over loopback
 * HTTP, comparing the replies with what the backend stored. The tests steer the shared backend
 * through three overrides: its clock, the default profile and the version answer. Accounts are
 * seeded with a known token instead of logging in, and the clock must be set before a command
 * whose times are checked.
 */
#include "devbackend/DevBackend.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/ProfileData.h"
#include "data/ProfileResolverResponse.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "json/Json.h"

namespace devbackend {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

// Builds a queue of one entry. The arguments are JSON text themselves and are written once more as
// a JSON string, so false is sent as "false" and an empty JSON string as "\"\"". The command name
// is inserted as it is and must need no escaping.
std::string Queue(const std::string& command, const std::string& arguments) {
    return R"([{"command":")" + command + R"(","arguments":)" + json::Write(arguments) +
           R"(,"hash":"","ClientProfile":null,"evnt":"","ts":"1797417000","endPoint":"/v1/command"}])";
}

// The two start-up commands and the tables-version answer as the client meets them.
class ProfileHandlersLoopbackTest : public devbackend::DevBackendSuite {
protected:
    void TearDown() override {
        // The overrides live on the backend shared by the suite, so they would otherwise carry
        // over into the next test.
        s_backend->ProfileCommands().SetClock(nullptr);
        s_backend->ProfileCommands().SetDefaultProfile(std::nullopt);
        s_backend->SetPropsVersion(std::nullopt);
    }

    HttpResponse Command(const std::string& token, const std::string& command, const std::string& arguments) {
        return Exchange(m_client, HttpRequest::PostForm(s_backend->BaseUrl() + "/enqueued-command",
                                                        {{"queue", Queue(command, arguments)}},
                                                        {{"X-Access-Token", token}}));
    }
    std::string PropsVersion() {
        // Sent without an access token, so the version can be asked for before any login. The raw
        // body is returned because the tests compare it character for character.
        const HttpResponse response = Exchange(
            m_client, HttpRequest::PostForm(s_backend->BaseUrl() + "/props-version", {{"command", "CheckRedisPetitions"}}));
        EXPECT_FALSE(response.Failed()) << response.errorText;
        return response.body;
    }

    platform::BeastHttpClient m_client;
};

TEST_F(ProfileHandlersLoopbackTest, ANewAccountGetsItsDefaultProfileThenRenewsItsMissions) {
    // Creates the account and its token but no profile, which leaves the filling to the command.
    s_backend->Accounts().SeedAccount("user-new", "token-new");
    s_backend->ProfileCommands().SetClock([] { return *json::DateTime::FromParts(2026, 12, 16, 10, 30, 0); });

    const HttpResponse filled = Command("token-new", "FillDefaultProfile", R"("")");
    ASSERT_FALSE(filled.Failed()) << filled.errorText << filled.body;
    data::ProfileResolverResponse reply;
    ASSERT_TRUE(json::Read(filled.body, reply)) << filled.body;
    // Missions reload at the next midnight UTC: a clock at 10:30 on the 16th gives 00:00 on the
    // 17th.
    EXPECT_EQ(reply.profile.Missions->DailyReloadTime.ToString(), "2026-12-17T00:00:00Z");
    EXPECT_EQ(s_backend->Profiles().Get("user-new"), reply.profile);

    // Exactly the reload time set above. The renewal already applies at that moment, not just
    // after it, and moves the reload on by one day to the 18th.
    s_backend->ProfileCommands().SetClock([] { return *json::DateTime::FromParts(2026, 12, 17, 0, 0, 0); });
    const HttpResponse renewed = Command("token-new", "GetNewMissions", "false");
    ASSERT_FALSE(renewed.Failed()) << renewed.errorText << renewed.body;
    ASSERT_TRUE(json::Read(renewed.body, reply)) << renewed.body;
    EXPECT_EQ(reply.profile.Missions->DailyReloadTime.ToString(), "2026-12-18T00:00:00Z");
}

// A test sets what new accounts start with; the counters and missions are still the
// backend's, and putting it back gives the fixture's profile again.
TEST_F(ProfileHandlersLoopbackTest, ADefaultProfileSetByATestIsWhatNewAccountsGetUntilPutBack) {
    s_backend->ProfileCommands().SetClock([] { return *json::DateTime::FromParts(2026, 12, 16, 10, 30, 0); });
    // Taken before the override, both as the base for the changed profile and to compare with once
    // the override is removed.
    const std::optional<data::ProfileData> fixture = s_backend->ProfileCommands().DefaultProfile();
    ASSERT_TRUE(fixture);
    data::ProfileData rich = *fixture;
    rich.Gems = 9'999;
    rich.AllNewTutorialsFinished = true;
    s_backend->ProfileCommands().SetDefaultProfile(rich);
    EXPECT_EQ(s_backend->ProfileCommands().DefaultProfile(), rich);

    // Seeds an account, fills its profile through the route and returns what was stored. If
    // nothing was stored, an empty profile comes back and the caller's checks fail, with no empty
    // optional dereferenced.
    const auto fill = [&](const std::string& userId) {
        s_backend->Accounts().SeedAccount(userId, "token-" + userId);
        const HttpResponse filled = Command("token-" + userId, "FillDefaultProfile", R"("")");
        EXPECT_FALSE(filled.Failed()) << filled.errorText << filled.body;
        return s_backend->Profiles().Get(userId).value_or(data::ProfileData{});
    };
    const data::ProfileData given = fill("user-rich");
    EXPECT_EQ(given.Gems, 9'999);
    EXPECT_TRUE(given.AllNewTutorialsFinished);
    ASSERT_TRUE(given.Energy);
    // The energy time comes from the backend's clock and not from the profile the test supplied,
    // as does the mission reload below.
    EXPECT_EQ(given.Energy->ts, json::DateTime::FromParts(2026, 12, 16, 10, 30, 0)->ToUnixSeconds());
    ASSERT_TRUE(given.Missions);
    EXPECT_EQ(given.Missions->DailyReloadTime.ToString(), "2026-12-17T00:00:00Z");

    s_backend->ProfileCommands().SetDefaultProfile(std::nullopt);
    EXPECT_EQ(s_backend->ProfileCommands().DefaultProfile(), fixture);
    // Uses a new account, since user-rich already has its profile and the point is what later
    // accounts start with.
    const data::ProfileData plain = fill("user-plain");
    EXPECT_EQ(plain.Gems, fixture->Gems);
    EXPECT_FALSE(plain.AllNewTutorialsFinished);
}

TEST_F(ProfileHandlersLoopbackTest, TheTablesVersionAnswerCanBeChangedAndPutBack) {
    // Read first so that the final comparison is with the backend's actual answer before any
    // override.
    const std::string fixtureAnswer = PropsVersion();
    EXPECT_EQ(fixtureAnswer, R"({"result":"OK","propsVersion":"2024.03.1"})");

    s_backend->SetPropsVersion("2024.04.7");
    EXPECT_EQ(PropsVersion(), R"({"result":"OK","propsVersion":"2024.04.7"})");

    s_backend->SetPropsVersion(std::nullopt);
    EXPECT_EQ(PropsVersion(), fixtureAnswer);
}

} // namespace
} // namespace devbackend
