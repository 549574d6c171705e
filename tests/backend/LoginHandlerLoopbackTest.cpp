/*
 * Runs the login handler over loopback HTTP against the development backend and checks both ends:
 * what the server was sent, and what the record, clock offset and identity list hold afterwards. A
 * test calls Start, which resets the singletons, reopens the store on the same folder and logs in;
 * later requests finish while PumpUntil runs frames. Completions pile up in the rig over a whole
 * test, so waits name a running total. The handler, the progress controller and the backend
 * outlive a test, so the fixture puts their state back.
 */
#include "backend/LoginHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WebRequestHelperTestSupport.h"
#include "backend/CommandManager.h"
#include "backend/LoginDataStore.h"
#include "data/PlayerProgressController.h"
#include "devbackend/DevBackend.h"
#include "devbackend/TestBackend.h"
#include "platform/testing/MemoryCredentialStore.h"
#include "shell/CommandQueueEvents.h"

namespace backend {
namespace {

using helpertest::HelperRig;
using helpertest::PumpUntil;

// The sub-second parts make the order of rounding visible: cut to seconds first, 1700003600 -
// 1700000000 gives 3600, while subtracting the milliseconds first gives 3599500, which cuts to
// 3599.
constexpr std::int64_t k_deviceMs = 1'700'000'000'900;
constexpr std::int64_t k_serverMs = 1'700'003'600'400;
// Server seconds minus device seconds.
constexpr std::int64_t k_offset = 3600;

// The handler against the development backend over loopback sockets, with its
// record in a data folder of the test's own that survives a "restart".
class LoginHandlerLoopbackTest : public devbackend::DevBackendSuite {
protected:

    // MakeClient runs while m_rig is being built and writes m_client. That works because m_client
    // is declared first; declared after m_rig, its nullptr initializer would wipe the pointer
    // again.
    LoginHandlerLoopbackTest() : m_rig(MakeClient()) {
        // Tests below move the backend's clock and change its refresh version, so both are set
        // again before each test.
        s_backend->Login().SetClock([] { return k_serverMs; });
        s_backend->Login().ResetRefresh();
        const std::string base = s_backend->BaseUrl();
        EXPECT_TRUE(Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base + R"(","aeon":")" + base +
                                              R"(","pvp":"ws://127.0.0.1:1/pvp"})",
                                          true));
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::path(testing::TempDir()) / (std::string("login-") + test->name());
        // A folder left by an aborted run could hold a record, and the first start would then not
        // be a fresh one.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_rig.Harness()->Services().Get<shell::CommandQueueEvents>().OnLoginCommandEnded.Add(
            [this] { ++m_loginCommandsEnded; });
    }
    ~LoginHandlerLoopbackTest() override {
        // The handler was given a pointer to m_store, so it is reset here, before the members are
        // destroyed.
        LoginHandler::Instance().Reset();
        data::PlayerProgressController::Instance().Reset();
        std::filesystem::remove_all(m_folder);
    }

    std::unique_ptr<platform::HttpClient> MakeClient() {
        auto client = std::make_unique<platform::BeastHttpClient>();
        m_client = client.get();
        return client;
    }
    static LoginHandler& Handler() { return LoginHandler::Instance(); }
    static LoginData& Record() { return *LoginHandler::LoginData(); }

    // A start of the game: a new run's handler reads the data folder and logs in.
    void Start() {
        // The reset comes before emplace, which destroys the store the handler was last given. The
        // folder and m_credentials are left as they are, and they carry the saved login from one
        // start to the next.
        Handler().Reset();
        data::PlayerProgressController::Instance().Reset();
        data::PlayerProgressController::Instance().SetDeviceClock([] { return k_deviceMs; });
        m_store.emplace(m_folder, m_credentials);
        Handler().SetRecordStore(&*m_store);
        Handler().CheckSaveFile();
        s_backend->ClearRequestLog();
        const std::size_t before = m_rig.completions.size();
        Handler().CheckLoggedType(m_rig.Record());
        ASSERT_TRUE(WaitForCompletions(before + 1));
    }
    // The count is the total since the rig was built, not the number of new completions: after
    // Start and one more request it is 2.
    bool WaitForCompletions(std::size_t count) {
        return PumpUntil(m_rig, *m_client, [&] { return m_rig.completions.size() >= count; });
    }
    static std::vector<std::string> PathsSent() {
        std::vector<std::string> paths;
        for (const devbackend::ServerRequest& request : s_backend->RequestLog()) {
            paths.push_back(request.path);
        }
        return paths;
    }
    // The request carries typed, while address is the key under which the backend keeps the PIN,
    // so the lookup works if the handler turned one into the other. Returns an empty string when
    // no PIN is pending. A gtest ASSERT cannot be used in a function that returns a value, hence
    // EXPECT.
    std::string AskPin(const std::string& typed, const std::string& address) {
        const std::size_t before = m_rig.completions.size();
        Handler().RequestPIN(typed, m_rig.Record());
        EXPECT_TRUE(WaitForCompletions(before + 1));
        EXPECT_FALSE(m_rig.completions.back().error) << m_rig.completions.back().text;
        return s_backend->Accounts().PendingPin(address).value_or("");
    }
    std::size_t IdentityCount() const {
        return LoginIdentities::identities ? LoginIdentities::identities->size() : 0;
    }

    platform::BeastHttpClient* m_client = nullptr;
    HelperRig m_rig;
    std::filesystem::path m_folder;
    platform::MemoryCredentialStore m_credentials;
    std::optional<LoginDataStore> m_store;
    int m_loginCommandsEnded = 0;
};

TEST_F(LoginHandlerLoopbackTest, AFirstStartMakesAGuestAndTheNextStartUsesTheRefreshToken) {
    // An ASSERT that fails inside Start leaves just Start; the wrapper is what stops the test
    // itself.
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(m_rig.completions.back().error) << m_rig.completions.back().text;
    EXPECT_EQ(PathsSent(), (std::vector<std::string>{"/guest", "/login"}));
    const LoginData first = Record();
    EXPECT_EQ(first.LoggedType, LoggedType::AsGuest);
    ASSERT_TRUE(first.GuestEmail.has_value());
    EXPECT_EQ(first.Email, first.GuestEmail);
    EXPECT_TRUE(s_backend->Accounts().ValidTokenFor(*first.Email, first.Token.value_or("")));
    EXPECT_EQ(data::PlayerProgressController::Instance().tsDifference(), k_offset);
    EXPECT_TRUE(LoginHandler::LoginSuccessful());
    EXPECT_TRUE(std::filesystem::exists(m_folder / LoginDataStore::k_fileName));

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(m_rig.completions.back().error) << m_rig.completions.back().text;
    // The saved refresh token is enough: no new guest is made and the password login is not used.
    EXPECT_EQ(PathsSent(), (std::vector<std::string>{"/login-refresh-token"}));
    const LoginData second = Record();
    EXPECT_NE(second.Token, first.Token);
    EXPECT_TRUE(s_backend->Accounts().ValidToken(second.Token.value_or("")));
    EXPECT_EQ(second.RefreshToken, first.RefreshToken);
    EXPECT_EQ(second.Email, first.Email);
    EXPECT_EQ(second.GuestPassword, first.GuestPassword);
    EXPECT_EQ(second.LoggedType, LoggedType::AsGuest);
    // Start has reset the controller, so this offset was worked out again from the refresh answer.
    EXPECT_EQ(data::PlayerProgressController::Instance().tsDifference(), k_offset);
}

TEST_F(LoginHandlerLoopbackTest, ARefreshAnswerOfAnotherVersionFailsWithoutTheErrorScene) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::optional<std::string> token = Record().Token;
    s_backend->Login().SetRefreshVersion("beta");
    Handler().LoginWithRefreshToken(m_rig.Record());
    ASSERT_TRUE(WaitForCompletions(2));
    m_rig.Harness().RunFrames(5);
    EXPECT_TRUE(m_rig.completions.back().error);
    // The transport succeeded; the version in the body alone makes the login fail, and the old
    // token stays in the record.
    EXPECT_EQ(m_rig.completions.back().status, 200);
    EXPECT_EQ(Record().Token, token);
    EXPECT_NE(m_rig.ActiveScene(), "Error");
    EXPECT_EQ(m_rig.events, (std::vector<std::string>{"completion", "completion"}));
}

TEST_F(LoginHandlerLoopbackTest, APinLoginUsesTheAddressAsTypedOnlyTrimmedAndLowerCasedAndKeepsTheOffset) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The server clock jumps two hours, so an offset taken from the PIN login would be 3600 + 7200
    // = 10800 instead of the 3600 set at the start.
    s_backend->Login().SetClock([] { return k_serverMs + 7'200'000; });
    const std::string address = "pin.user@example.com";
    const std::string pin = AskPin("  Pin.User@Example.COM ", address);
    ASSERT_FALSE(pin.empty());

    // Typed differently from the PIN request, with a line break at the end; both must come down to
    // the same address for the PIN to match.
    Handler().LoginWithPIN("Pin.User@Example.COM\n", pin, m_rig.Record());
    ASSERT_TRUE(WaitForCompletions(3));
    EXPECT_FALSE(m_rig.completions.back().error) << m_rig.completions.back().text;
    EXPECT_EQ(Record().LoggedType, LoggedType::WithPIN);
    EXPECT_EQ(Record().Email, address);
    EXPECT_TRUE(s_backend->Accounts().ValidTokenFor(address, Record().Token.value_or("")));
    EXPECT_EQ(data::PlayerProgressController::Instance().tsDifference(), k_offset);
    EXPECT_EQ(LoginIdentities::identities,
              (std::vector<LoginIdentity>{{{"provider", "email"}, {"id", address}}}));
}

TEST_F(LoginHandlerLoopbackTest, LinkingAndUnlinkingIdentitiesChangeTheIdentityList) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(IdentityCount(), 0u);
    std::vector<std::pair<bool, std::optional<std::string>>> links;
    const auto recordLink = [&](bool error, std::string, std::string, std::optional<std::string> id) {
        links.emplace_back(error, std::move(id));
    };

    const std::string address = "link.me@example.com";
    Handler().ConnectToEmail(recordLink, " Link.Me@example.com", AskPin("Link.Me@example.com", address));
    // One link at a time: two in flight may reach the account in either order.
    ASSERT_TRUE(PumpUntil(m_rig, *m_client, [&] { return links.size() >= 1; }));
    s_backend->Accounts().RegisterProviderToken("apple", "apple-identity-token", "apple-9");
    Handler().ConnectToApple(recordLink,
                             platform::IdentityLoginResult::Success("apple-identity-token", "apple-9"));
    ASSERT_TRUE(PumpUntil(m_rig, *m_client, [&] { return links.size() >= 2; }));
    EXPECT_EQ(links, (std::vector<std::pair<bool, std::optional<std::string>>>{{false, address}, {false, "apple-9"}}));

    // The next login reports what the account now holds.
    Handler().LoginWithRefreshToken(m_rig.Record());
    ASSERT_TRUE(WaitForCompletions(m_rig.completions.size() + 1));
    EXPECT_EQ(LoginIdentities::identities, (std::vector<LoginIdentity>{{{"provider", "email"}, {"id", address}},
                                                                       {{"provider", "apple"}, {"id", "apple-9"}}}));

    int actions = 0;
    Handler().DisconnectIdentity("email", address, [&] { ++actions; });
    // The wait is for the command-ended event, which follows a failed unlink as well. Earlier
    // logins and links must not have raised it: the wait would then end at once, with actions
    // still 0.
    ASSERT_TRUE(PumpUntil(m_rig, *m_client, [&] { return m_loginCommandsEnded == 1; }));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(LoginIdentities::identities,
              (std::vector<LoginIdentity>{{{"provider", "apple"}, {"id", "apple-9"}}}));
}

TEST_F(LoginHandlerLoopbackTest, AnExpiredTokenOnAQueuedCommandIsRenewedByTheRefreshLoginAndTheResendSucceeds) {
    ASSERT_NO_FATAL_FAILURE(Start());
    LoginHandler::InstallTokenRenewal(m_rig.Helper());
    // The lambda reads the record on each call, so a call after the renewal gets the new token.
    CommandManager queue(m_rig.Harness().GetEngine(), [] { return LoginHandler::LoginData()->Token; });
    queue.ConnectTo(m_rig.Helper());
    s_backend->Commands().RegisterHandler("Ping", [](devbackend::CommandEndpoint::Context&) {
        return devbackend::CommandEndpoint::Outcome{};
    });
    const std::string expired = Record().Token.value_or("");
    // The token expires on the server alone; the record still holds it, so the first send goes out
    // with it and is refused.
    s_backend->Accounts().ExpireToken(expired);
    s_backend->ClearRequestLog();

    const std::size_t before = m_rig.completions.size();
    queue.ProfileBackendCommandJson("Ping", "null", "", m_rig.Record());
    ASSERT_TRUE(WaitForCompletions(before + 1));
    // The caller gets one completion for three requests; the extra frames would bring out a second
    // one.
    m_rig.Harness().RunFrames(3);

    EXPECT_FALSE(m_rig.completions.back().error) << m_rig.completions.back().text;
    EXPECT_EQ(m_rig.completions.size(), before + 1);
    EXPECT_EQ(PathsSent(),
              (std::vector<std::string>{"/enqueued-command", "/login-refresh-token", "/enqueued-command"}));
    const std::vector<devbackend::ServerRequest> sent = s_backend->RequestLog();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(*sent[0].Header("X-Access-Token"), expired);
    ASSERT_TRUE(Record().Token.has_value());
    EXPECT_NE(*Record().Token, expired);
    EXPECT_EQ(*sent[2].Header("X-Access-Token"), *Record().Token);
    EXPECT_NE(m_rig.ActiveScene(), "Error");
}

}  // namespace
}  // namespace backend
