#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "devbackend/AccountStore.h"
#include "devbackend/ServerRequest.h"
#include "devbackend/ServerResponse.h"

namespace devbackend {

class RouteTable;

// The login service of the development backend, on the accounts of an
// AccountStore:
//   POST /guest                a new guest: {"email","password"}
//   POST /login                guest address + password -> a login answer
//   POST /login-refresh-token  address + "Refresh-Token" -> a login answer with
//                              a new access token ("version":"tech-launch")
//   POST /ask-pin              a PIN for the address (read it with
//                              AccountStore::PendingPin)
//   POST /login-pin            address + PIN -> a login answer
//   POST /connect-email        token; address + PIN: links the address
//   POST /connect-apple        token; "token" of Sign in with Apple
//   POST /connect-facebook     token; "token" of the social login
//   POST /disconnect-identity  token; "provider" + "id" -> the identities left
// A login answer: {"result","email","refreshToken","token","role","ts"
// (server time, Unix milliseconds),"profile","version","identities"}. A link
// answer is {"result":"OK"} (plus "id" for the providers) when the identity is
// now this account's, or also carries the other account's "profile" (JSON
// text), "email" and "refreshToken" when it already belongs to another one.
// Routes marked "token" refuse a missing or stale "X-Access-Token" with 401.
// Provider tokens are accepted only when registered in the store.
class LoginEndpoints {
public:
    static constexpr std::string_view k_version = "tech-launch";

    // The server's clock in Unix milliseconds.
    using Clock = std::function<std::int64_t()>;
    // The JSON text of an account's profile, for the link answers.
    using ProfileText = std::function<std::string(const std::string& userId)>;

    explicit LoginEndpoints(AccountStore& accounts);

    void Register(RouteTable& routes);

    // Tests fix the time; the default reads the system clock.
    void SetClock(Clock clock);
    void SetProfileText(ProfileText profileText);
    // What "/login-refresh-token" answers: the version it reports ("tech-launch"
    // until changed), or, with a status of 400 and above, that error instead.
    void SetRefreshVersion(std::string version);
    void SetRefreshFailure(int status);
    // Back to the normal refresh answer.
    void ResetRefresh();

private:
    ServerResponse Guest(const ServerRequest& request);
    ServerResponse Login(const ServerRequest& request);
    ServerResponse LoginWithRefreshToken(const ServerRequest& request);
    ServerResponse AskPin(const ServerRequest& request);
    ServerResponse LoginWithPin(const ServerRequest& request);
    ServerResponse ConnectEmail(const ServerRequest& request);
    ServerResponse ConnectProvider(const ServerRequest& request, const std::string& provider);
    ServerResponse DisconnectIdentity(const ServerRequest& request);

    // The account of the request's "X-Access-Token", or the 401 to answer.
    std::optional<Account> Authenticate(const ServerRequest& request) const;
    // Links the identity to `account`, or reports the account that holds it.
    ServerResponse Link(const Account& account, const AccountIdentity& identity, bool withId);
    std::string LoginAnswer(const Account& account, std::string_view version) const;
    std::int64_t Now() const;

    AccountStore& m_accounts;
    mutable std::mutex m_mutex;
    Clock m_clock;
    ProfileText m_profileText;
    std::string m_refreshVersion{k_version};
    int m_refreshFailure = 0;
};

}  // namespace devbackend
