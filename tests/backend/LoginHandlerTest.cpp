/*
 * Drives the login handler over a scripted transport and social login, so a test sets the server's
 * answers and sees the exact requests. The fixture gives the handler its own preferences, social
 * provider and environment, then fills the record with known credentials. A test makes a call,
 * scripts the reply where it needs one, and pumps frames until the outcome shows up in
 * m_rig.completions, m_links or m_loginCommandsEnded. The rows of a table run on one fixture, so
 * they clear or count past what the row before left.
 */
#include "backend/LoginHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WebRequestHelperTestSupport.h"
#include "data/PlayerProgressController.h"
#include "logging/Logger.h"
#include "platform/testing/MemoryPreferences.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "platform/testing/ScriptedIdentityProviderSocial.h"
#include "shell/CommandQueueEvents.h"

namespace backend {
namespace {

using helpertest::HelperRig;
using platform::IdentityLoginResult;
using platform::ScriptedHttpClient;
using Reply = ScriptedHttpClient::Reply;

constexpr const char* k_gatewayAnswer =
    R"({"login":"https://login.test","props":"https://props.test","aeon":"https://mm.test",)"
    R"("pvp":"wss://pvp.test"})";
// The constructor's envelope {"e":1} and attribution id af-1 after form encoding: the opening
// brace becomes %7B, the quote %22, the colon %3A. A change to either value there has to be made
// here too.
constexpr const char* k_envelopeField = "envelope=%7B%22e%22%3A1%7D&appsflyerid=af-1";
constexpr std::int64_t k_deviceMs = 1'700'000'000'000;

// Hands ownership to the caller and leaves a plain pointer behind in client, through which the
// tests script replies and read requests.
std::unique_ptr<platform::HttpClient> MakeScripted(ScriptedHttpClient*& client) {
    auto made = std::make_unique<ScriptedHttpClient>();
    client = made.get();
    return made;
}

// One link answer, compared as a whole. In id, nullopt and an empty string are different results:
// a failed Apple link gives nullopt, a successful one whose answer has no id gives an empty
// string.
struct Linked {
    bool error = false;
    std::string text;
    std::string provider;
    std::optional<std::string> id;

    bool operator==(const Linked&) const = default;
};

// The handler on a scripted transport, with a record holding every credential,
// a fixed envelope, attribution id and push token, and a scripted social login.
class LoginHandlerTest : public testing::Test {
public:  // the rows of a table drive the fixture
    // m_client must be declared before m_rig, since MakeScripted fills it while m_rig is being
    // built.
    LoginHandlerTest() : m_rig(MakeScripted(m_client)) {
        EXPECT_TRUE(Constants::SetBackend(k_gatewayAnswer));
        // Both singletons outlive a test, so each is reset before it gets this fixture's clock,
        // preferences and provider; a reset after those calls could drop them.
        data::PlayerProgressController::Instance().Reset();
        data::PlayerProgressController::Instance().SetDeviceClock([] { return k_deviceMs; });
        Handler().Reset();
        Handler().SetPreferences(&m_preferences);
        Handler().SetSocialProvider(&m_social);
        LoginEnvironment environment;
        environment.envelope = [] { return std::string(R"({"e":1})"); };
        environment.attributionId = [] { return std::string("af-1"); };
        environment.pushToken = [] { return std::string("push-1"); };
        Handler().SetEnvironment(environment);
        Handler().Logout();
        LoginData& record = *LoginHandler::LoginData();
        record.LoggedType = LoggedType::AsGuest;
        record.GuestEmail = "guest@x";
        record.GuestPassword = "pw 1";
        record.RefreshToken = "rt-secret";
        record.Token = "tok-secret";
        record.Email = "Ana@x.com";
        m_rig.Harness()->Services().Get<shell::CommandQueueEvents>().OnLoginCommandEnded.Add(
            [this] { ++m_loginCommandsEnded; });
    }
    ~LoginHandlerTest() override {
        // The handler was given pointers to m_preferences and m_social, so it is reset before
        // those members go away.
        Handler().Reset();
        data::PlayerProgressController::Instance().Reset();
    }

    static LoginHandler& Handler() { return LoginHandler::Instance(); }
    static LoginData& Record() { return *LoginHandler::LoginData(); }

    LoginHandler::LinkCompletion RecordLink() {
        // Captures the fixture, so the completion must not run after the fixture is gone. It
        // appends instead of overwriting, so a second call for the same link would show.
        return [this](bool error, std::string text, std::string provider, std::optional<std::string> id) {
            m_links.push_back({error, std::move(text), std::move(provider), std::move(id)});
        };
    }
    // Frames (and social-login polls) until `condition` holds.
    bool Pump(const std::function<bool()>& condition) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // After 200 frames the loop gives up, and the caller gets false unless the last frame made
        // it hold.
        for (int frame = 0; frame < 200 && !condition(); ++frame) {
            m_social.Poll();
            m_rig.Harness().Step();
        }
        return condition();
    }
    // The completions argument is a total, and the default of 1 fits a test that has had none yet
    // or has cleared the list.
    bool Answer(Reply reply, std::size_t completions = 1) {
        m_client->Script(std::move(reply));
        return Pump([&] { return m_rig.completions.size() >= completions; });
    }

    ScriptedHttpClient* m_client = nullptr;
    HelperRig m_rig;
    platform::MemoryPreferences m_preferences;
    platform::ScriptedIdentityProviderSocial m_social;
    std::vector<Linked> m_links;
    int m_loginCommandsEnded = 0;
};

TEST_F(LoginHandlerTest, EachRequestSendsItsFieldsInOrderWithTheHeaderWhereItBelongs) {
    struct Row {
        const char* name;
        std::function<void(LoginHandlerTest&)> send;
        const char* url;
        // Null: the request carries no access-token header.
        const char* token;
        std::string body;
    };
    const std::string envelope = k_envelopeField;
    const std::vector<Row> rows = {
        {"guest", [](LoginHandlerTest& t) { Handler().CreateGuestUser(t.m_rig.Record()); }, "https://login.test/guest",
         nullptr, "Firebase-Push-Token=push-1&Native-Push-Token=&" + envelope},
        {"guest login", [](LoginHandlerTest& t) { Handler().LoginAsGuest(t.m_rig.Record()); },
         "https://login.test/login", nullptr, "email=guest%40x&password=pw+1&" + envelope},
        {"refresh login", [](LoginHandlerTest& t) { Handler().LoginWithRefreshToken(t.m_rig.Record()); },
         "https://login.test/login-refresh-token", nullptr,
         "email=Ana%40x.com&Refresh-Token=rt-secret&Firebase-Push-Token=push-1&Native-Push-Token=&" + envelope},
        {"ask PIN", [](LoginHandlerTest& t) { Handler().RequestPIN("  Ana@X.com\t", t.m_rig.Record()); },
         "https://login.test/ask-pin", "tok-secret", "email=ana%40x.com&" + envelope},
        {"PIN login", [](LoginHandlerTest& t) { Handler().LoginWithPIN(" Ana@X.COM ", "123456", t.m_rig.Record()); },
         "https://login.test/login-pin", "tok-secret", "email=ana%40x.com&pin=123456&" + envelope},
        {"connect e-mail",
         [](LoginHandlerTest& t) { Handler().ConnectToEmail(t.RecordLink(), "ANA@x.com ", "654321"); },
         "https://login.test/connect-email", "tok-secret", "email=ana%40x.com&pin=654321"},
        {"connect Apple",
         [](LoginHandlerTest& t) {
             Handler().ConnectToApple(t.RecordLink(), IdentityLoginResult::Success("apple-id-token", "apple-user"));
         },
         "https://login.test/connect-apple", "tok-secret", "token=apple-id-token"},
        {"connect social",
         [](LoginHandlerTest& t) {
             t.m_social.SetInitialized(true);
             t.m_social.ScriptLogIn(IdentityLoginResult::Success("fb-token", "fb-user", "", {"email"}));
             Handler().ConnectToFacebook(t.RecordLink());
         },
         "https://login.test/connect-facebook", "tok-secret", "token=fb-token"},
        {"unlink", [](LoginHandlerTest&) { Handler().DisconnectIdentity("email", "ana@x.com", {}); },
         "https://login.test/disconnect-identity", "tok-secret", "provider=email&id=ana%40x.com&" + envelope},
    };
    logging::ScopedLogCapture log;
    for (const Row& row : rows) {
        // No reply is scripted in this test, so progress is measured by requests sent, not by
        // completions.
        const std::size_t sent = m_client->Requests().size();
        row.send(*this);
        ASSERT_TRUE(Pump([&] { return m_client->Requests().size() > sent; })) << row.name;
        const platform::HttpRequest& request = m_client->LastRequest();
        EXPECT_EQ(request.method, platform::HttpMethod::Post) << row.name;
        EXPECT_EQ(request.url, row.url) << row.name;
        EXPECT_EQ(request.body, row.body) << row.name;
        const std::string* header = request.FindHeader("X-Access-Token");
        // Creating a guest, the guest login and the refresh login go out with no header at all,
        // which differs from an empty one.
        if (row.token == nullptr) {
            EXPECT_EQ(header, nullptr) << row.name;
        } else {
            ASSERT_NE(header, nullptr) << row.name;
            EXPECT_EQ(*header, row.token) << row.name;
        }
    }
    for (const std::string& line : log.Texts()) {
        for (const char* secret : {"pw 1", "rt-secret", "tok-secret", "123456", "654321", "apple-id-token", "fb-token"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
    // These two lines show that the capture was working, so the search above did not pass on an
    // empty log. User names may be logged, the listed secrets may not.
    EXPECT_TRUE(log.Contains("Trying to login with as guest username guest@x"));
    EXPECT_TRUE(log.Contains("Trying to login with username Ana@x.com"));
}

TEST_F(LoginHandlerTest, WithoutATokenOrAnEnvironmentTheRequestCarriesTheStubTexts) {
    Record().Token.reset();
    // An environment without callbacks is allowed: the envelope falls back to {}, sent as %7B%7D,
    // and the attribution id to an empty text.
    Handler().SetEnvironment({});
    Handler().RequestPIN("ana@x.com", m_rig.Record());
    ASSERT_TRUE(Pump([&] { return !m_client->Requests().empty(); }));
    EXPECT_EQ(m_client->LastRequest().body, "email=ana%40x.com&envelope=%7B%7D&appsflyerid=");
    const std::string* header = m_client->LastRequest().FindHeader("X-Access-Token");
    // A missing token gives an empty header, not a missing one.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(*header, "");
}

TEST_F(LoginHandlerTest, ARefreshLoginNeedsTheVersionAndKeepsRefreshTokenEmailAndLoggedType) {
    struct Row {
        const char* name;
        Reply reply;
        bool succeeds;
    };
    // Left open after "version": so that a row can append the value and the closing brace. Email
    // and refresh token differ from the record's, so the checks below would notice if a refresh
    // login took them over.
    const std::string answer =
        R"({"email":"other@x","refreshToken":"rt-new","token":"tok-new","role":"admin","ts":"1700000360000",)"
        R"("identities":[{"provider":"email","id":"ana@x.com"}],"version":)";
    const std::vector<Row> rows = {
        {"another version", Reply::Ok(answer + R"("1.0"})"), false},
        {"no version", Reply::Ok(R"({"token":"tok-new","ts":1})"), false},
        {"not JSON", Reply::Ok("<html>"), false},
        {"refused", Reply::Status(401, "expired"), false},
        // Last: a successful login stays on record for the rest of the run.
        {"tech-launch", Reply::Ok(answer + R"("tech-launch"})"), true},
    };
    for (const Row& row : rows) {
        // The rows share the record, the rig and the singletons, so what a row checks is put back
        // to its starting state first. The device clock is set again because the controller has
        // just been reset.
        Record().Token = "tok-secret";
        m_rig.completions.clear();
        m_rig.events.clear();
        LoginIdentities::identities.reset();
        data::PlayerProgressController::Instance().Reset();
        data::PlayerProgressController::Instance().SetDeviceClock([] { return k_deviceMs; });

        Handler().LoginWithRefreshToken(m_rig.Record());
        ASSERT_TRUE(Answer(row.reply)) << row.name;
        m_rig.Harness().RunFrames(3);

        ASSERT_EQ(m_rig.completions.size(), 1u) << row.name;
        EXPECT_EQ(m_rig.completions[0].error, !row.succeeds) << row.name;
        EXPECT_EQ(Record().Token, row.succeeds ? "tok-new" : "tok-secret") << row.name;
        EXPECT_EQ(Record().RefreshToken, "rt-secret") << row.name;
        EXPECT_EQ(Record().Email, "Ana@x.com") << row.name;
        EXPECT_EQ(Record().LoggedType, LoggedType::AsGuest) << row.name;
        // The answer's ts is a string here: (1700000360000 - 1700000000000) / 1000 = 360 seconds.
        // A rejected answer leaves the offset at 0, even when it carries a ts.
        EXPECT_EQ(data::PlayerProgressController::Instance().tsDifference(), row.succeeds ? 360 : 0) << row.name;
        EXPECT_EQ(LoginIdentities::identities.has_value(), row.succeeds) << row.name;
        EXPECT_EQ(LoginHandler::LoginSuccessful(), row.succeeds) << row.name;
        // The refresh login only reports: no queue reset, no "Error" scene.
        EXPECT_EQ(m_rig.events, std::vector<std::string>{"completion"}) << row.name;
        EXPECT_NE(m_rig.ActiveScene(), "Error") << row.name;
    }
}

TEST_F(LoginHandlerTest, ANewGuestReplacesTheStoredCredentialsOnlyOnceItsLoginSucceeds) {
    Record().LoggedType = LoggedType::WithPIN;
    Handler().CreateGuestAndLogin(m_rig.Record());
    // This reply is for the guest creation, the 500 below for the login that follows it. Replies
    // are used in order, and the first completion already reports the outcome of the second
    // request.
    m_client->Script(Reply::Ok(R"({"email":"new@guest","password":"new-pw"})"));
    ASSERT_TRUE(Answer(Reply::Status(500, "down")));
    EXPECT_TRUE(m_rig.completions[0].error);
    // The login uses the credentials just received, though the record keeps the old ones until
    // that login succeeds.
    EXPECT_EQ(m_client->LastRequest().body, "email=new%40guest&password=new-pw&" + std::string(k_envelopeField));
    EXPECT_EQ(Record().GuestEmail, "guest@x");
    EXPECT_EQ(Record().GuestPassword, "pw 1");
    EXPECT_EQ(Record().LoggedType, LoggedType::WithPIN);
    EXPECT_EQ(Record().Token, "tok-secret");

    // The failed guest login sent the game to "Error"; a second try from there succeeds.
    m_rig.completions.clear();
    Handler().CreateGuestAndLogin(m_rig.Record());
    m_client->Script(Reply::Ok(R"({"email":"newer@guest","password":"newer-pw"})"));
    ASSERT_TRUE(Answer(Reply::Ok(R"({"email":"ignored@x","refreshToken":"rt2","token":"tok2","role":"user",)"
                                 R"("ts":1700000000000,"version":"tech-launch","identities":[]})")));
    EXPECT_FALSE(m_rig.completions[0].error);
    EXPECT_EQ(Record().GuestEmail, "newer@guest");
    EXPECT_EQ(Record().GuestPassword, "newer-pw");
    // The new guest's own address becomes the record's Email; the ignored@x in the login answer is
    // not used. The refresh token is taken from this answer, unlike in a refresh login.
    EXPECT_EQ(Record().Email, "newer@guest");
    EXPECT_EQ(Record().LoggedType, LoggedType::AsGuest);
    EXPECT_EQ(Record().Token, "tok2");
    EXPECT_EQ(Record().RefreshToken, "rt2");
}

TEST_F(LoginHandlerTest, AGuestAnswerWithoutCredentialsFailsWithoutALogin) {
    Handler().CreateGuestAndLogin(m_rig.Record());
    ASSERT_TRUE(Answer(Reply::Ok(R"({"email":"new@guest"})")));
    EXPECT_TRUE(m_rig.completions[0].error);
    // The answer has no password to log in with, so the second request is not sent and the stored
    // guest stays.
    EXPECT_EQ(m_client->Requests().size(), 1u);
    EXPECT_EQ(Record().GuestEmail, "guest@x");
}

TEST_F(LoginHandlerTest, AppleLinkAnswers) {
    struct Row {
        const char* name;
        IdentityLoginResult signIn;
        // Empty when the sign-in itself failed, in which case no request may go out.
        std::optional<Reply> reply;
        Linked expected;
    };
    // A successful link passes on the raw answer as its text, while a failure gives a fixed text
    // in place of the server's. An answer without an id is still a success, and its id is then
    // empty, not the "u" from the sign-in.
    const std::vector<Row> rows = {
        {"with id", IdentityLoginResult::Success("t", "u"), Reply::Ok(R"({"id":"apple-7"})"),
         {false, R"({"id":"apple-7"})", "apple", "apple-7"}},
        {"without id", IdentityLoginResult::Success("t", "u"), Reply::Ok(R"({"result":"OK"})"),
         {false, R"({"result":"OK"})", "apple", ""}},
        {"refused", IdentityLoginResult::Success("t", "u"), Reply::Status(401, "no"),
         {true, "User cancelled connect", "apple", std::nullopt}},
        {"not an object", IdentityLoginResult::Success("t", "u"), Reply::Ok("[1]"),
         {true, "Cannot read the link answer.", "apple", std::nullopt}},
        {"sign-in cancelled", IdentityLoginResult::Cancelled(), std::nullopt,
         {true, "Error validating Apple token", "apple", std::nullopt}},
    };
    for (const Row& row : rows) {
        m_links.clear();
        const std::size_t sent = m_client->Requests().size();
        logging::ScopedLogCapture log;
        Handler().ConnectToApple(RecordLink(), row.signIn);
        if (row.reply) {
            m_client->Script(*row.reply);
        }
        ASSERT_TRUE(Pump([&] { return !m_links.empty(); })) << row.name;
        EXPECT_EQ(m_links, std::vector<Linked>{row.expected}) << row.name;
        EXPECT_EQ(m_client->Requests().size(), sent + (row.reply ? 1 : 0)) << row.name;
        for (const std::string& line : log.Texts()) {
            EXPECT_EQ(line.find("apple-7"), std::string::npos) << line;
        }
        EXPECT_NE(m_rig.ActiveScene(), "Error") << row.name;
    }
}

TEST_F(LoginHandlerTest, SocialLinkAsksForTheNameEvenWhenTheLinkFailed) {
    struct Row {
        const char* name;
        Reply reply;
        bool error;
    };
    const std::vector<Row> rows = {{"linked", Reply::Ok(R"({"result":"OK"})"), false},
                                   {"refused", Reply::Status(500, "down"), true}};
    for (const Row& row : rows) {
        m_links.clear();
        // The name is kept in the preferences, so one left by the first row would hide a missing
        // query in the second.
        m_preferences.DeleteKey(LoginHandler::k_facebookUsernameKey);
        m_social.ScriptLogIn(IdentityLoginResult::Success("fb-token", "fb-user", "", {"email", "public_profile"}));
        m_social.ScriptGraph({false, "", R"({"name":"Ana Lima","id":"fb-user"})"});
        Handler().ConnectToFacebook(RecordLink());
        m_client->Script(row.reply);
        ASSERT_TRUE(Pump([&] { return !m_links.empty(); })) << row.name;
        ASSERT_EQ(m_links.size(), 1u);
        EXPECT_EQ(m_links[0].error, row.error) << row.name;
        EXPECT_EQ(m_links[0].provider, "facebook");
        // The id comes from the sign-in, as neither reply contains one, and it is reported even
        // when the link failed; a failed Apple link reports none.
        EXPECT_EQ(m_links[0].id, "fb-user");
        EXPECT_EQ(m_preferences.GetString(LoginHandler::k_facebookUsernameKey), "Ana Lima") << row.name;
        EXPECT_EQ(m_social.GraphQueries().back(), "me?fields=name");
        EXPECT_EQ(m_social.LogInRequests().back(), (std::vector<std::string>{"email", "public_profile"}));
    }
    // Over the two links the SDK is initialized once, by the first, but activated both times.
    EXPECT_EQ(m_social.InitializeCalls(), 1);
    EXPECT_EQ(m_social.ActivateCalls(), 2);
}

TEST_F(LoginHandlerTest, SocialLinkStopsWhenTheSdkCannotStartOrTheUserBacksOut) {
    m_social.ScriptInitialize(false);
    Handler().ConnectToFacebook(RecordLink());
    ASSERT_TRUE(Pump([&] { return !m_links.empty(); }));
    EXPECT_EQ(m_links[0], (Linked{true, "Failed to Initialize the Facebook SDK", "facebook", std::nullopt}));

    m_links.clear();
    // Gets past the start that failed above, so that the sign-in is the step that ends the link.
    m_social.SetInitialized(true);
    Handler().ConnectToFacebook(RecordLink());  // nothing scripted: the user backs out
    ASSERT_TRUE(Pump([&] { return !m_links.empty(); }));
    EXPECT_EQ(m_links[0], (Linked{true, "User cancelled login", "facebook", std::nullopt}));
    EXPECT_TRUE(m_client->Requests().empty());
}

TEST_F(LoginHandlerTest, AnUnlinkAlwaysEndsTheLoginCommandButOnlyASuccessChangesTheList) {
    struct Row {
        const char* name;
        Reply reply;
        bool changes;
    };
    const std::vector<Row> rows = {
        {"unlinked", Reply::Ok(R"([{"provider":"apple","id":"a1"}])"), true},
        {"refused", Reply::Status(404, "none"), false},
        {"not a list", Reply::Ok(R"({"provider":"apple"})"), false},
    };
    for (const Row& row : rows) {
        // Both identities are present at the start, so a success has to drop one and a failure has
        // to leave both.
        LoginIdentities::identities = std::vector<LoginIdentity>{{{"provider", "email"}, {"id", "ana@x.com"}},
                                                                 {{"provider", "apple"}, {"id", "a1"}}};
        const auto before = LoginIdentities::identities;
        m_loginCommandsEnded = 0;
        int actions = 0;
        Handler().DisconnectIdentity("email", "ana@x.com", [&] { ++actions; });
        m_client->Script(row.reply);
        ASSERT_TRUE(Pump([&] { return m_loginCommandsEnded > 0; })) << row.name;
        // The wait stops at the first event; these frames would let a second one through to the
        // count below.
        m_rig.Harness().RunFrames(2);
        EXPECT_EQ(m_loginCommandsEnded, 1) << row.name;
        EXPECT_EQ(actions, row.changes ? 1 : 0) << row.name;
        if (row.changes) {
            EXPECT_EQ(LoginIdentities::identities,
                      (std::vector<LoginIdentity>{{{"provider", "apple"}, {"id", "a1"}}}));
        } else {
            // An object sent with a success status counts as a failure too: the list is replaced
            // just when the answer is itself a list.
            EXPECT_EQ(LoginIdentities::identities, before) << row.name;
        }
    }
}

TEST_F(LoginHandlerTest, AnEmailLinkNeedsAnAddressAndAPin) {
    // An address of blanks is trimmed to nothing, so the link fails before a request is made.
    Handler().ConnectToEmail(RecordLink(), "  ", "123456");
    EXPECT_TRUE(m_links.empty());  // never inside the call
    ASSERT_TRUE(Pump([&] { return !m_links.empty(); }));
    EXPECT_EQ(m_links[0], (Linked{true, "Error validating PIN", "email", std::nullopt}));
    EXPECT_TRUE(m_client->Requests().empty());

    m_links.clear();
    Handler().ConnectToEmail(RecordLink(), "Ana@X.com", "123456");
    m_client->Script(Reply::Ok(R"({"result":"OK"})"));
    ASSERT_TRUE(Pump([&] { return !m_links.empty(); }));
    // The answer has no id, so the link reports the lower-cased address.
    EXPECT_EQ(m_links[0], (Linked{false, R"({"result":"OK"})", "email", "ana@x.com"}));
}

}  // namespace
}  // namespace backend
