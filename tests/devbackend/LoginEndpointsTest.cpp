/*
 * Checks the login routes over real loopback HTTP, from guest creation, password, refresh token
 * and PIN to linked identities and the web socket upgrade. Requests go through Post to one backend
 * shared by the suite, while the tests reach into its account and profile stores for what a client
 * could not know, such as a pending PIN. Because that backend outlives a single test, the tests
 * use their own accounts and TearDown clears the refresh overrides. A refresh replaces the access
 * token, so later calls in a test must use the newer one.
 */
#include "devbackend/LoginEndpoints.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket.hpp>

#include <optional>
#include <string>
#include <vector>

#include "devbackend/DevBackend.h"
#include "data/ProfileData.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "json/Json.h"

namespace devbackend {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

constexpr std::int64_t k_serverMs = 1'700'000'123'456;

// The reply shared by the password, PIN and refresh logins, as the tests read it. An identity is a
// flat map with the keys "provider" and "id", kept ordered so that whole lists can be compared.
struct LoginAnswer {
    std::string email;
    std::string refreshToken;
    std::string token;
    std::int64_t ts = 0;
    std::string version;
    std::vector<json::OrderedMap<std::string, std::string>> identities;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("email", &LoginAnswer::email),
                          json::Member("refreshToken", &LoginAnswer::refreshToken),
                          json::Member("token", &LoginAnswer::token), json::Member("ts", &LoginAnswer::ts),
                          json::Member("version", &LoginAnswer::version),
                          json::Member("identities", &LoginAnswer::identities)};
    }
};

class LoginEndpointsTest : public devbackend::DevBackendSuite {
protected:
    static void SetUpTestSuite() {
        // The base must run first, since it provides the backend whose clock is set on the next
        // line. The fixed clock lets a test compare the answer's ts exactly.
        DevBackendSuite::SetUpTestSuite();
        s_backend->Login().SetClock([] { return k_serverMs; });
    }
    // Without this, a refresh failure set by one test would still answer 503 in the next test that
    // refreshes its login.
    void TearDown() override { s_backend->Login().ResetRefresh(); }

    HttpResponse Post(const std::string& path, const platform::HttpFormFields& fields,
                      std::optional<std::string> token = std::nullopt) {
        platform::HttpHeaders headers;
        // No token means no header at all, while an empty string sends the header with an empty
        // value. The refusal test relies on these being two separate cases.
        if (token) {
            headers.emplace_back("X-Access-Token", *token);
        }
        return Exchange(m_client, HttpRequest::PostForm(s_backend->BaseUrl() + path, fields, std::move(headers)));
    }
    static LoginAnswer Read(const HttpResponse& response) {
        LoginAnswer answer;
        // A body that cannot be read marks the test as failed but does not stop it; the caller
        // then goes on with whatever was filled in.
        EXPECT_TRUE(json::Read(response.body, answer)) << response.body;
        return answer;
    }
    // A new guest, logged in.
    LoginAnswer Guest() {
        struct Credentials {
            std::string email;
            std::string password;
            static constexpr auto JsonMembers() {
                return std::tuple{json::Member("email", &Credentials::email),
                                  json::Member("password", &Credentials::password)};
            }
        } credentials;
        // The backend picks the email and password and returns them, so each call gives a separate
        // account.
        const HttpResponse guest = Post("/guest", {{"Firebase-Push-Token", ""}, {"envelope", "{}"}});
        EXPECT_EQ(guest.status, 200) << guest.errorText;
        EXPECT_TRUE(json::Read(guest.body, credentials)) << guest.body;
        // Tried before the right password, which also shows that one failed attempt does not lock
        // the account.
        EXPECT_EQ(Post("/login", {{"email", credentials.email}, {"password", "wrong"}}).status, 401);
        const HttpResponse login = Post("/login", {{"email", credentials.email}, {"password", credentials.password}});
        EXPECT_EQ(login.status, 200) << login.errorText;
        return Read(login);
    }
    std::string PinFor(const std::string& email) {
        // The route answers 200 with an empty token, so a PIN can be requested before logging in.
        // The PIN is then taken from the account store, as the reply is checked for its status
        // alone; an empty string means none is pending.
        EXPECT_EQ(Post("/ask-pin", {{"email", email}}, "").status, 200);
        return s_backend->Accounts().PendingPin(email).value_or("");
    }

    platform::BeastHttpClient m_client;
};

TEST_F(LoginEndpointsTest, AGuestLogsInWithItsPasswordAndRenewsWithItsRefreshToken) {
    const LoginAnswer login = Guest();
    EXPECT_EQ(login.version, "tech-launch");
    EXPECT_EQ(login.ts, k_serverMs);
    EXPECT_TRUE(login.identities.empty());
    EXPECT_TRUE(s_backend->Accounts().ValidToken(login.token));

    EXPECT_EQ(Post("/login-refresh-token", {{"email", login.email}, {"Refresh-Token", "forged"}}).status, 401);
    const HttpResponse refresh =
        Post("/login-refresh-token", {{"email", login.email}, {"Refresh-Token", login.refreshToken}});
    ASSERT_EQ(refresh.status, 200) << refresh.errorText;
    const LoginAnswer renewed = Read(refresh);
    // A refresh swaps the access token and keeps the refresh token. The old access token stops
    // being valid at once, while the refresh token can be used again, as the next requests do.
    EXPECT_EQ(renewed.refreshToken, login.refreshToken);
    EXPECT_NE(renewed.token, login.token);
    EXPECT_TRUE(s_backend->Accounts().ValidToken(renewed.token));
    EXPECT_FALSE(s_backend->Accounts().ValidToken(login.token));

    s_backend->Login().SetRefreshVersion("beta");
    EXPECT_EQ(Read(Post("/login-refresh-token", {{"email", login.email}, {"Refresh-Token", login.refreshToken}}))
                  .version,
              "beta");
    // The forced failure wins over valid credentials: the same request that just succeeded now
    // gets 503.
    s_backend->Login().SetRefreshFailure(503);
    EXPECT_EQ(Post("/login-refresh-token", {{"email", login.email}, {"Refresh-Token", login.refreshToken}}).status,
              503);
}

TEST_F(LoginEndpointsTest, APinLogsInOnceAndTooManyWrongOnesDropIt) {
    const std::string address = "pin-user@example.com";
    std::string pin = PinFor(address);
    ASSERT_EQ(pin.size(), AccountStore::k_pinLength);
    // The PIN is not known beforehand and could be the very value used as the wrong one, so a
    // second candidate stands by.
    const std::string wrong = pin == "000000" ? "111111" : "000000";
    // One wrong guess leaves the PIN usable, as the login right after it shows.
    EXPECT_EQ(Post("/login-pin", {{"email", address}, {"pin", wrong}}).status, 401);
    const HttpResponse login = Post("/login-pin", {{"email", address}, {"pin", pin}});
    ASSERT_EQ(login.status, 200) << login.errorText;
    const LoginAnswer answer = Read(login);
    EXPECT_EQ(answer.email, address);
    EXPECT_EQ(answer.identities.size(), 1u);
    EXPECT_EQ(Post("/login-pin", {{"email", address}, {"pin", pin}}).status, 401) << "a PIN works once";

    // The first PIN was used up by the login, so a new one is needed to test the limit.
    pin = PinFor(address);
    for (int attempt = 0; attempt < AccountStore::k_maxPinAttempts; ++attempt) {
        EXPECT_EQ(Post("/login-pin", {{"email", address}, {"pin", pin == "000000" ? "111111" : "000000"}}).status,
                  401);
    }
    // This is the correct PIN, refused because the wrong guesses reached the limit and removed it.
    EXPECT_EQ(Post("/login-pin", {{"email", address}, {"pin", pin}}).status, 401);
    EXPECT_FALSE(s_backend->Accounts().PendingPin(address).has_value());
}

TEST_F(LoginEndpointsTest, AuthenticatedRoutesRefuseAMissingOrStaleToken) {
    const LoginAnswer login = Guest();
    const std::string stale = login.token;
    // Turns a token that was really issued into a stale one, which is a different case from a
    // token the backend never knew.
    s_backend->Accounts().ExpireToken(stale);
    for (const char* path : {"/connect-email", "/connect-apple", "/connect-facebook", "/disconnect-identity"}) {
        // In turn: no header, an empty header, a token that was never issued, and one that has
        // expired.
        for (const std::optional<std::string>& token :
             std::vector<std::optional<std::string>>{std::nullopt, std::string(), std::string("forged"), stale}) {
            EXPECT_EQ(Post(path, {{"token", "t"}, {"email", "a@b"}, {"pin", "1"}}, token).status, 401)
                << path << " with " << token.value_or("(no header)");
        }
    }
}

TEST_F(LoginEndpointsTest, IdentitiesLinkUnlinkAndPointAtTheAccountThatHoldsThem) {
    const LoginAnswer login = Guest();
    const std::string address = "linked@example.com";
    // PinFor runs while the form is being built, so the PIN is already pending when the connect
    // request is sent.
    const HttpResponse email = Post("/connect-email", {{"email", address}, {"pin", PinFor(address)}}, login.token);
    EXPECT_EQ(email.body, R"({"result":"OK"})");

    // Stands in for the provider's own check by mapping the token to the user id "apple-1". A
    // token without such an entry is refused with 401.
    s_backend->Accounts().RegisterProviderToken("apple", "apple-token", "apple-1");
    EXPECT_EQ(Post("/connect-apple", {{"token", "unregistered"}}, login.token).status, 401);
    const HttpResponse apple = Post("/connect-apple", {{"token", "apple-token"}}, login.token);
    EXPECT_EQ(apple.body, R"({"result":"OK","id":"apple-1"})");
    // The connect replies do not list the identities, so a refresh fetches them. It also
    // invalidates login.token, which is why the calls below for this account use refreshed.token.
    const LoginAnswer refreshed =
        Read(Post("/login-refresh-token", {{"email", login.email}, {"Refresh-Token", login.refreshToken}}));
    using Identity = json::OrderedMap<std::string, std::string>;
    // The order matters in this comparison: identities come back in the order they were linked.
    EXPECT_EQ(refreshed.identities, (std::vector<Identity>{{{"provider", "email"}, {"id", address}},
                                                           {{"provider", "apple"}, {"id", "apple-1"}}}));

    // Another account asking for the same Apple user learns whose it is, with its profile.
    data::ProfileData profile;
    profile.Gems = 5;
    // Stored directly under the owner's user id, so that the answer to the other account has a
    // profile to carry.
    s_backend->Profiles().Put(s_backend->Accounts().FindByToken(refreshed.token)->userId, profile);
    const LoginAnswer other = Guest();
    // The reply when an identity already belongs to another account. Its profile member is JSON
    // text inside a string, so it is compared with the written profile and not read as an object.
    struct Taken {
        std::string id;
        std::string profile;
        std::string email;
        std::string refreshToken;
        static constexpr auto JsonMembers() {
            return std::tuple{json::Member("id", &Taken::id), json::Member("profile", &Taken::profile),
                              json::Member("email", &Taken::email),
                              json::Member("refreshToken", &Taken::refreshToken)};
        }
    } taken;
    const HttpResponse answer = Post("/connect-apple", {{"token", "apple-token"}}, other.token);
    ASSERT_TRUE(json::Read(answer.body, taken)) << answer.body;
    EXPECT_EQ(taken.id, "apple-1");
    EXPECT_EQ(taken.profile, json::Write(profile));
    EXPECT_EQ(taken.email, login.email);
    EXPECT_EQ(taken.refreshToken, login.refreshToken);
    EXPECT_EQ(s_backend->Accounts().FindByIdentity("apple", "apple-1")->email, login.email) << "still the first one's";

    const HttpResponse unlinked =
        Post("/disconnect-identity", {{"provider", "email"}, {"id", address}}, refreshed.token);
    // Unlinking answers with the identities that remain; asking for the same one again gives 404
    // because it is no longer linked.
    EXPECT_EQ(unlinked.body, R"([{"provider":"apple","id":"apple-1"}])");
    EXPECT_EQ(Post("/disconnect-identity", {{"provider", "email"}, {"id", address}}, refreshed.token).status, 404);
}

TEST_F(LoginEndpointsTest, ThePvpChannelOpensOnlyWithTheTokenOfItsOwnAccount) {
    namespace websocket = boost::beast::websocket;
    const LoginAnswer login = Guest();
    const LoginAnswer other = Guest();
    // Performs one upgrade and returns its HTTP status. The context runs until the handshake has
    // finished, so the response is complete before it is read, and the locals used by the
    // handshake outlive it.
    const auto upgrade = [](const std::string& target, const std::string& token) {
        boost::asio::io_context context;
        boost::asio::ip::tcp::socket socket(context);
        socket.connect({boost::asio::ip::address_v4::loopback(), s_backend->Port()});
        websocket::stream<boost::asio::ip::tcp::socket> ws(std::move(socket));
        // The handshake request is built inside Beast, so the decorator is the place to add the
        // token header.
        ws.set_option(websocket::stream_base::decorator(
            [token](websocket::request_type& request) { request.set("X-Access-Token", token); }));
        websocket::response_type response;
        // The error is ignored on purpose: a declined upgrade also completes with an error, and
        // the status in the response is what the test compares.
        ws.async_handshake(response, "127.0.0.1", target, [](boost::beast::error_code) {});
        context.run();
        return response.result_int();
    };
    // 101 means the connection switched to the web socket protocol. The second case uses a token
    // that is valid but belongs to another account, so validity alone does not open the channel.
    EXPECT_EQ(upgrade("/pvp/" + login.email, login.token), 101u);
    EXPECT_EQ(upgrade("/pvp/" + login.email, other.token), 401u);
    EXPECT_EQ(upgrade("/pvp/" + login.email, "forged"), 401u);
}

}  // namespace
}  // namespace devbackend
