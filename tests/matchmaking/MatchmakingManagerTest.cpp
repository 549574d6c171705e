/*
 * Runs the matchmaking manager through real HTTP requests to a development backend on loopback,
 * then feeds its reply handlers directly with texts that backend does not send. A call on the
 * manager posts a form, frames are stepped until the reply has come in, and the handler raises
 * callbacks that the fixture records as short texts. Two pieces of state decide what a poll reply
 * does: b_checking, set while a search runs, and intents, the running count of polls. Tests
 * therefore compare the event list, these two fields and the log.
 */
#include "modes/MatchmakingManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/Constants.h"
#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "backend/WebRequestHelperTestSupport.h"
#include "data/ProfileData.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "platform/BeastHttpClient.h"

namespace modes {
namespace {

using backend::helpertest::HelperRig;
using devbackend::ServerRequest;

// The token goes out as the X-Access-Token header and the email as the form's "name"; the backend
// refuses a pair that does not belong together.
struct Account {
    std::string userId;
    std::string email;
    std::string token;
};

// The manager against the development backend on loopback, logged in as `m_a`;
// every callback it raises is recorded in order.
class MatchmakingManagerTest : public testing::Test {
protected:
    // Building the rig calls MakeClient, which already writes m_client, so this relies on the
    // order in which the members are declared.
    MatchmakingManagerTest() : m_rig(MakeClient()) {
        for (const Account& account : {m_a, m_b}) {
            m_backend.Accounts().SeedAccount(account.userId, account.token, account.email);
            data::ProfileData profile;
            EXPECT_TRUE(json::Read(devbackend::FixtureText("profiles/profile.json"), profile));
            m_backend.Profiles().Put(account.userId, profile);
        }
        const std::string base = m_backend.BaseUrl();
        EXPECT_TRUE(backend::Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base +
                                                       R"(","aeon":")" + base + R"(","pvp":"ws://127.0.0.1:1/pvp"})",
                                                   true));
        // Logout comes first, so that the token and email written next are the ones the tests run
        // with.
        backend::LoginHandler::Instance().Logout();
        LogInAs(m_a);
        // The reset precedes Instance() so that the callbacks below are added to a manager without
        // state from an earlier test.
        MatchmakingManager::ResetForTests();
        MatchmakingManager& manager = MatchmakingManager::Instance();
        manager.OnRivalFound.Add([this](const MatchmakingResponse& reply) { m_events.push_back("rival " + reply.matchId); });
        manager.OnUpdateCurrentPlayers.Add([this](const std::string& players) { m_events.push_back("players " + players); });
        manager.OnMatchMakingStatusOff.Add([this] { m_events.push_back("off"); });
        manager.OnJoined.Add([this] { m_events.push_back("joined"); });
        manager.OnLeft.Add([this](bool left) { m_events.push_back(left ? "left true" : "left false"); });
    }
    ~MatchmakingManagerTest() override {
        // The callbacks capture this fixture, so the manager is reset while m_events still exists.
        MatchmakingManager::ResetForTests();
        backend::LoginHandler::Instance().Reset();
    }

    std::unique_ptr<platform::HttpClient> MakeClient() {
        auto client = std::make_unique<platform::BeastHttpClient>();
        // Ownership moves to the caller; the raw pointer is kept only so that Answered can wait on
        // the same client, and is valid as long as the rig holds it.
        m_client = client.get();
        return client;
    }
    static void LogInAs(const Account& account) {
        // Writes the login record directly, so no login request is made.
        backend::LoginData* record = backend::LoginHandler::LoginData();
        record->Token = account.token;
        record->Email = account.email;
    }
    MatchmakingManager& Manager() { return MatchmakingManager::Instance(); }

    // Frames until the backend has seen `requests` matchmaking requests and each has
    // been answered and handed on.
    bool Answered(std::size_t requests) {
        // The request log shows that a request has arrived, not that its reply is back, which is
        // why more frames follow even when this succeeds.
        const bool seen = backend::helpertest::PumpUntil(m_rig, *m_client, [&] { return Requests().size() >= requests; });
        // The last answer travels one more time through the client's sockets.
        for (int frame = 0; frame < 20; ++frame) {
            m_client->WaitForActivity(std::chrono::milliseconds(10));
            m_rig.Harness().Step();
        }
        return seen;
    }
    std::vector<ServerRequest> Requests() const {
        std::vector<ServerRequest> requests;
        for (const ServerRequest& request : m_backend.RequestLog()) {
            // Other traffic to the backend is left out. The log keeps growing within a test, so
            // the number given to Answered is a total since the last ClearRequestLog, not a number
            // of new requests.
            if (request.path.starts_with("/mm/")) requests.push_back(request);
        }
        return requests;
    }
    // Another player's request, straight to the backend.
    void PostAs(const Account& account, const std::string& path) {
        // A client of its own keeps this request out of the manager's client and its frames.
        platform::BeastHttpClient client;
        const platform::HttpResponse response = devbackend::Exchange(
            client, platform::HttpRequest::PostForm(m_backend.BaseUrl() + path,
                                                    {{"name", account.email}, {"Inviter", ""}, {"Invited", ""}},
                                                    {{"X-Access-Token", account.token}}));
        ASSERT_EQ(response.status, 200) << response.body;
    }

    logging::ScopedLogCapture m_log;
    devbackend::TestBackend m_backend;
    // Must stay declared before m_rig: its initializer would otherwise run after MakeClient and
    // set the pointer back to null.
    platform::BeastHttpClient* m_client = nullptr;
    HelperRig m_rig;
    Account m_a{"u-a", "ana@x.com", "token-a"};
    Account m_b{"u-b", "bo@x.com", "token-b"};
    std::vector<std::string> m_events;
};

TEST_F(MatchmakingManagerTest, EveryRequestPostsTheFormWithTheTokenToItsPath) {
    struct Row {
        std::function<void(MatchmakingManager&)> start;
        const char* path;
        const char* logLine;
    };
    const Row rows[] = {
        {[](MatchmakingManager& m) { m.GetMatchMakingStatus(); }, "/mm/matchmakingstatus", "MatchMakingStatus"},
        {[](MatchmakingManager& m) { m.JoinMatchmaking(); }, "/mm/joinlobby", "JoinMatchmaking"},
        {[](MatchmakingManager& m) { m.CheckStatus(false); }, "/mm/userStatus", "UserStatus"},
        {[](MatchmakingManager& m) { m.CheckStatus(true); }, "/mm/userStatus-humans-only", "UserStatus"},
        {[](MatchmakingManager& m) { m.LeaveQueue(); }, "/mm/leave-queue", "LeavingLobby"},
        {[](MatchmakingManager& m) { m.LeaveMatchmaking(); }, "/mm/leavelobby", "LeavingLobby"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // Clearing both logs per row lets the count of 1 and the log line refer to this row's call
        // alone.
        m_backend.ClearRequestLog();
        m_log.Clear();
        row.start(Manager());
        // No frame has run yet, so the line must be logged by the call itself and not by its
        // reply.
        EXPECT_TRUE(m_log.Contains(row.logLine));
        ASSERT_TRUE(Answered(1));
        const std::vector<ServerRequest> requests = Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, row.path);
        const std::string* token = requests[0].Header("X-Access-Token");
        // Header answers with a pointer, so a request without the token has to stop here before it
        // is read.
        ASSERT_NE(token, nullptr);
        EXPECT_EQ(*token, m_a.token);
        EXPECT_EQ(requests[0].form, (devbackend::Fields{{"name", m_a.email}, {"Inviter", ""}, {"Invited", ""}}));
    }
    EXPECT_NE(m_rig.ActiveScene(), "Error") << "no request failed";

    m_backend.ClearRequestLog();
    // The invitation is static and handed out by reference; the next request picks up the names
    // without a new manager.
    MatchmakingManager::invitation().Inviter = "ana@x.com";
    MatchmakingManager::invitation().Invited = "bo@x.com";
    Manager().GetMatchMakingStatus();
    ASSERT_TRUE(Answered(1));
    EXPECT_EQ(Requests().at(0).form,
              (devbackend::Fields{{"name", m_a.email}, {"Inviter", "ana@x.com"}, {"Invited", "bo@x.com"}}));
}

TEST_F(MatchmakingManagerTest, WithoutATokenNothingIsSentAndNothingRaised) {
    // The token is looked up on each call, so clearing it after the fixture's login is enough.
    backend::LoginHandler::LoginData()->Token = "";
    Manager().GetMatchMakingStatus();
    Manager().JoinMatchmaking();
    Manager().CheckStatus(false);
    Manager().CheckStatus(true);
    Manager().LeaveQueue();
    Manager().LeaveMatchmaking();
    // Zero requests are seen at once, so this only runs the extra frames, giving a wrongly sent
    // request time to arrive.
    Answered(0);
    m_rig.Harness().RunFor(1.0);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(m_log.Contains("No token stored."));
    // Of the six calls only the two CheckStatus calls raise the count.
    EXPECT_EQ(Manager().intents, 2) << "a poll counts even when it cannot be sent";
}

TEST_F(MatchmakingManagerTest, JoinPollAndTwoMatchRepliesGiveOneRival) {
    Manager().GetMatchMakingStatus();
    ASSERT_TRUE(Answered(1));
    Manager().JoinMatchmaking();
    ASSERT_TRUE(Answered(2));
    // The first event belongs to the status reply, the second to the join reply, which also starts
    // the search.
    EXPECT_EQ(m_events, (std::vector<std::string>{"players 0", "joined"}));
    EXPECT_TRUE(Manager().b_checking);

    m_log.Clear();
    Manager().CheckStatus(false);
    ASSERT_TRUE(Answered(3));
    EXPECT_TRUE(m_log.Contains("No rival yet..."));
    // A poll without a rival is not a failure: the search goes on and no event is raised.
    EXPECT_TRUE(Manager().b_checking);

    PostAs(m_b, "/mm/joinlobby");
    // Overlapping polls: both replies name the match.
    Manager().CheckStatus(false);
    // Whichever reply names the match first raises the event and clears b_checking; a later one
    // finds no search running and is dropped.
    Manager().CheckStatus(false);
    ASSERT_TRUE(Answered(5));
    // The id is taken from the backend's own state, so the event is compared with the match it
    // really made.
    const std::string match = m_backend.Pvp().MatchOf(m_a.email);
    ASSERT_FALSE(match.empty());
    EXPECT_EQ(m_events, (std::vector<std::string>{"players 0", "joined", "rival " + match}));
    EXPECT_FALSE(Manager().b_checking);
    // One poll before the rival joined and two after; the status and join requests do not count.
    EXPECT_EQ(Manager().intents, 3);
    const std::vector<std::string> lines = m_log.Texts();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Found match: "); }),
              1);
}

TEST_F(MatchmakingManagerTest, MaintenanceSwitchesTheServiceOff) {
    m_backend.Pvp().SetMaintenance(true);
    Manager().JoinMatchmaking();
    ASSERT_TRUE(Answered(1));
    EXPECT_EQ(m_events, std::vector<std::string>{"off"}) << "a 200 carrying Maintenance";
    // The HTTP status alone does not start a search; the reply's own status text decides.
    EXPECT_FALSE(Manager().b_checking);
    Manager().GetMatchMakingStatus();
    ASSERT_TRUE(Answered(2));
    // Each reply raises its own "off"; a service already reported as off is reported again.
    EXPECT_EQ(m_events, (std::vector<std::string>{"off", "off"}));
    EXPECT_NE(m_rig.ActiveScene(), "Error");
}

TEST_F(MatchmakingManagerTest, AFailedPollGivesUpFromTheThirdPollOfTheRun) {
    // The backend refuses a "name" of another account (403): a failure that reaches
    // the reply handler.
    backend::LoginHandler::LoginData()->Email = m_b.email;
    Manager().CheckStatus(false);
    ASSERT_TRUE(Answered(1));
    Manager().CheckStatus(false);
    ASSERT_TRUE(Answered(2));
    // Polls one and two fail silently, since the count is still below 3.
    EXPECT_TRUE(m_events.empty());
    Manager().CheckStatus(false);
    ASSERT_TRUE(Answered(3));
    EXPECT_EQ(m_events, std::vector<std::string>{"left false"});

    // The count is never reset: the first failure of a later search already gives up.
    MatchmakingManager& manager = Manager();
    // Set by hand because no join was sent; the failed leave below then has a search it could
    // wrongly end.
    manager.b_checking = true;
    manager.LeaveQueue();
    ASSERT_TRUE(Answered(4));
    EXPECT_TRUE(manager.b_checking) << "a failed leave keeps the search";
    manager.CheckStatus(false);
    ASSERT_TRUE(Answered(5));
    // This is the fourth poll, so one failure is enough for the second "left false". The failed
    // leave between them added no event.
    EXPECT_EQ(m_events, (std::vector<std::string>{"left false", "left false"}));
}

TEST_F(MatchmakingManagerTest, PollsThatFindNothingAndLeavesThatSucceed) {
    MatchmakingManager& manager = Manager();
    manager.b_checking = true;
    // Not queued: the service answers "KO", which changes nothing.
    manager.CheckStatus(false);
    ASSERT_TRUE(Answered(1));
    // "KO" neither ends the search nor raises an event.
    EXPECT_TRUE(manager.b_checking);
    EXPECT_TRUE(m_log.Contains("UserStatus: KO"));
    manager.LeaveQueue();
    ASSERT_TRUE(Answered(2));
    EXPECT_FALSE(manager.b_checking);
    // The first leave cleared the flag, so it is set again to show that the other kind of leave
    // clears it too.
    manager.b_checking = true;
    manager.LeaveMatchmaking();
    ASSERT_TRUE(Answered(3));
    EXPECT_FALSE(manager.b_checking);
    // A leave that succeeds raises nothing, not even OnLeft.
    EXPECT_TRUE(m_events.empty());
}

// Replies the backend does not send: transport failures and texts of another form.
TEST_F(MatchmakingManagerTest, UnreadableRepliesFollowTheirOperationsRule) {
    struct Row {
        const char* name;
        // Calls one reply handler directly; its first argument says whether the request failed,
        // and the text is then either an error message or a body.
        std::function<void(MatchmakingManager&)> reply;
        std::vector<std::string> events;
    };
    // For a status reply, unreadable text changes nothing unless the request failed, which means
    // "off". For a join, a readable body outranks the failure flag: "Busy" raises nothing and
    // "Maintenance" raises "off", while plain error text counts as "off".
    const Row rows[] = {
        {"status not json", [](MatchmakingManager& m) { m.OnStatusReply(false, "<html>"); }, {}},
        {"status without its key", [](MatchmakingManager& m) { m.OnStatusReply(false, R"({"players":"2"})"); }, {}},
        {"status closed", [](MatchmakingManager& m) { m.OnStatusReply(false, R"({"matchmaking-status":"Closed"})"); }, {"off"}},
        {"status failed", [](MatchmakingManager& m) { m.OnStatusReply(true, "Couldn't connect"); }, {"off"}},
        {"join error text", [](MatchmakingManager& m) { m.OnJoinReply(true, "Timeout was reached"); }, {"off"}},
        {"join readable failure", [](MatchmakingManager& m) { m.OnJoinReply(true, R"({"status":"Busy"})"); }, {}},
        {"join maintenance on a failure", [](MatchmakingManager& m) { m.OnJoinReply(true, R"({"status":"Maintenance"})"); }, {"off"}},
        {"poll not json", [](MatchmakingManager& m) { m.OnPollReply(false, "[1,2]"); }, {}},
        {"poll match while not searching", [](MatchmakingManager& m) { m.OnPollReply(false, R"({"result":"OK","matchId":"m-9"})"); }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh local manager per row, not the shared instance, so b_checking starts false and
        // no row sees another's events.
        MatchmakingManager manager;
        std::vector<std::string> events;
        manager.OnMatchMakingStatusOff.Add([&] { events.push_back("off"); });
        manager.OnUpdateCurrentPlayers.Add([&](const std::string&) { events.push_back("players"); });
        manager.OnRivalFound.Add([&](const MatchmakingResponse&) { events.push_back("rival"); });
        manager.OnJoined.Add([&] { events.push_back("joined"); });
        row.reply(manager);
        EXPECT_EQ(events, row.events);
        // None of these replies may start a search, whether or not it raised an event.
        EXPECT_FALSE(manager.b_checking);
    }
}

}  // namespace
}  // namespace modes
