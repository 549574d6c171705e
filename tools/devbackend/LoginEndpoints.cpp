/*
 * Answers the login routes with JSON, leaving accounts, tokens and PINs to an AccountStore. A
 * handler reads its request fields, asks the store, and turns an empty optional or a false from it
 * into an error status. Successful logins end in LoginAnswer, while the connect routes first
 * authenticate the access token and end in Link. A PIN from AskPin has to come before LoginWithPin
 * or ConnectEmail. The mutex guards the replaceable settings (clock, profile text, refresh version
 * and failure), which are copied out under it and used after it is released.
 */
#include "devbackend/LoginEndpoints.h"

#include <chrono>
#include <utility>
#include <vector>

#include "devbackend/RouteTable.h"
#include "json/Writer.h"

namespace devbackend {
namespace {

constexpr int k_unauthorized = 401;
constexpr const char* k_accessTokenHeader = "X-Access-Token";

// A missing field reads the same as an empty one, so handlers need one check for both. The static
// empty string exists because a reference is returned: a temporary would dangle.
const std::string& FieldOrEmpty(const ServerRequest& request, std::string_view name) {
    static const std::string k_empty;
    const std::string* value = request.Field(name);
    return value != nullptr ? *value : k_empty;
}

// Writes one complete JSON array, so it can follow a Key, as in LoginAnswer, or be the whole
// document, as in DisconnectIdentity. An empty list gives [].
void WriteIdentities(json::Writer& writer, const std::vector<AccountIdentity>& identities) {
    writer.BeginArray();
    for (const AccountIdentity& identity : identities) {
        writer.BeginObject();
        writer.Key("provider");
        writer.Value(identity.provider);
        writer.Key("id");
        writer.Value(identity.id);
        writer.EndObject();
    }
    writer.EndArray();
}

ServerResponse Ok() { return ServerResponse::Json(R"({"result":"OK"})"); }

}  // namespace

// The store is held by reference and must outlive this object.
LoginEndpoints::LoginEndpoints(AccountStore& accounts) : m_accounts(accounts) {}

// An empty clock brings the system time back, because Now tests for it.
void LoginEndpoints::SetClock(Clock clock) {
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

void LoginEndpoints::SetProfileText(ProfileText profileText) {
    std::lock_guard lock(m_mutex);
    m_profileText = std::move(profileText);
}

void LoginEndpoints::SetRefreshVersion(std::string version) {
    std::lock_guard lock(m_mutex);
    m_refreshVersion = std::move(version);
}

// Any status is stored, but one below 400 leaves the refresh route working normally.
void LoginEndpoints::SetRefreshFailure(int status) {
    std::lock_guard lock(m_mutex);
    m_refreshFailure = status;
}

// Both settings change under one lock, so a refresh request running at the same time sees either
// the old pair or the reset one.
void LoginEndpoints::ResetRefresh() {
    std::lock_guard lock(m_mutex);
    m_refreshVersion = std::string(k_version);
    m_refreshFailure = 0;
}

// Takes m_mutex, which is not recursive, so neither this nor LoginAnswer may be called with it
// held. The clock runs on a copy after the lock is released, so it may itself call a setter
// without deadlocking.
std::int64_t LoginEndpoints::Now() const {
    Clock clock;
    {
        std::lock_guard lock(m_mutex);
        clock = m_clock;
    }
    if (clock) {
        return clock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The lambdas keep a bare this, so the object must stay alive and in place while the table can
// call them.
void LoginEndpoints::Register(RouteTable& routes) {
    routes.Add("POST", "/guest", [this](const ServerRequest& request) { return Guest(request); });
    routes.Add("POST", "/login", [this](const ServerRequest& request) { return Login(request); });
    routes.Add("POST", "/login-refresh-token",
               [this](const ServerRequest& request) { return LoginWithRefreshToken(request); });
    routes.Add("POST", "/ask-pin", [this](const ServerRequest& request) { return AskPin(request); });
    routes.Add("POST", "/login-pin", [this](const ServerRequest& request) { return LoginWithPin(request); });
    routes.Add("POST", "/connect-email", [this](const ServerRequest& request) { return ConnectEmail(request); });
    routes.Add("POST", "/connect-apple",
               [this](const ServerRequest& request) { return ConnectProvider(request, "apple"); });
    routes.Add("POST", "/connect-facebook",
               [this](const ServerRequest& request) { return ConnectProvider(request, "facebook"); });
    routes.Add("POST", "/disconnect-identity",
               [this](const ServerRequest& request) { return DisconnectIdentity(request); });
}

// The version is a parameter because the refresh route can be set to report another one than
// k_version.
std::string LoginEndpoints::LoginAnswer(const Account& account, std::string_view version) const {
    json::Writer writer;
    writer.BeginObject();
    writer.Key("result");
    writer.Value("OK");
    writer.Key("email");
    writer.Value(account.email);
    writer.Key("refreshToken");
    writer.Value(account.refreshToken);
    writer.Key("token");
    writer.Value(account.token);
    writer.Key("role");
    writer.Value(account.role);
    writer.Key("ts");
    writer.Value(Now());
    writer.Key("profile");
    writer.Null();
    writer.Key("version");
    writer.Value(version);
    writer.Key("identities");
    WriteIdentities(writer, account.identities);
    writer.EndObject();
    return writer.Take();
}

// The answer holds no token: the client gets one by sending this address and password to Login.
ServerResponse LoginEndpoints::Guest(const ServerRequest&) {
    const Account account = m_accounts.CreateGuest();
    json::Writer writer;
    writer.BeginObject();
    writer.Key("email");
    writer.Value(account.email);
    writer.Key("password");
    writer.Value(account.password);
    writer.EndObject();
    return ServerResponse::Json(writer.Take());
}

// An unknown address and a wrong password get the same 401, since the store reports both as no
// account.
ServerResponse LoginEndpoints::Login(const ServerRequest& request) {
    const std::optional<Account> account =
        m_accounts.LoginWithPassword(FieldOrEmpty(request, "email"), FieldOrEmpty(request, "password"));
    if (!account) {
        return ServerResponse::Error(k_unauthorized, "wrong e-mail or password");
    }
    return ServerResponse::Json(LoginAnswer(*account, k_version));
}

ServerResponse LoginEndpoints::LoginWithRefreshToken(const ServerRequest& request) {
    std::string version;
    int failure = 0;
    {
        std::lock_guard lock(m_mutex);
        version = m_refreshVersion;
        failure = m_refreshFailure;
    }
    // Checked before the store is asked, so a forced failure touches no account. With 503 set the
    // answer is 503; with the default 0 the login goes on.
    if (failure >= 400) {
        return ServerResponse::Error(failure, "refresh refused by the test");
    }
    const std::optional<Account> account =
        m_accounts.LoginWithRefreshToken(FieldOrEmpty(request, "email"), FieldOrEmpty(request, "Refresh-Token"));
    if (!account) {
        return ServerResponse::Error(k_unauthorized, "wrong e-mail or refresh token");
    }
    return ServerResponse::Json(LoginAnswer(*account, version));
}

// The PIN itself is not in the answer, which is a plain OK.
ServerResponse LoginEndpoints::AskPin(const ServerRequest& request) {
    const std::string& email = FieldOrEmpty(request, "email");
    if (email.empty()) {
        return ServerResponse::Error(400, "no e-mail");
    }
    if (!m_accounts.IssuePin(email)) {
        return ServerResponse::Error(400, "e-mail too long");
    }
    return Ok();
}

ServerResponse LoginEndpoints::LoginWithPin(const ServerRequest& request) {
    const std::string& email = FieldOrEmpty(request, "email");
    // The empty test comes first, so ConsumePin is not asked about an empty address.
    // LoginWithAddress returns an account without any failure case, so this line is what stands
    // between a wrong PIN and a login.
    if (email.empty() || !m_accounts.ConsumePin(email, FieldOrEmpty(request, "pin"))) {
        return ServerResponse::Error(k_unauthorized, "wrong PIN");
    }
    return ServerResponse::Json(LoginAnswer(m_accounts.LoginWithAddress(email), k_version));
}

// No header and a token the store does not know both give nullopt; the caller answers the 401. The
// account is a copy, so later changes in the store do not show in it.
std::optional<Account> LoginEndpoints::Authenticate(const ServerRequest& request) const {
    const std::string* token = request.Header(k_accessTokenHeader);
    if (token == nullptr) {
        return std::nullopt;
    }
    return m_accounts.FindByToken(*token);
}

// If nobody or this same account holds the identity, it is linked. If another account holds it,
// nothing is changed and the answer describes that holder: when A connects an address that B has,
// A receives B's profile, email and refresh token and can log in as B.
ServerResponse LoginEndpoints::Link(const Account& account, const AccountIdentity& identity, bool withId) {
    const std::optional<Account> holder = m_accounts.FindByIdentity(identity.provider, identity.id);
    json::Writer writer;
    writer.BeginObject();
    writer.Key("result");
    writer.Value("OK");
    if (withId) {
        writer.Key("id");
        writer.Value(identity.id);
    }
    if (holder && holder->userId != account.userId) {
        ProfileText profileText;
        {
            std::lock_guard lock(m_mutex);
            profileText = m_profileText;
        }
        writer.Key("profile");
        // The profile goes out as a JSON string containing JSON text, not as a nested object, so
        // the client parses it a second time. Without a callback that text is {}.
        writer.Value(profileText ? profileText(holder->userId) : std::string("{}"));
        writer.Key("email");
        writer.Value(holder->email);
        writer.Key("refreshToken");
        writer.Value(holder->refreshToken);
    } else if (!m_accounts.LinkIdentity(account.token, identity)) {
        // LinkIdentity looks the account up by its token again, so it can refuse although
        // Authenticate succeeded. The answer begun in the writer is dropped.
        return ServerResponse::Error(k_unauthorized, "token expired");
    }
    writer.EndObject();
    return ServerResponse::Json(writer.Take());
}

ServerResponse LoginEndpoints::ConnectEmail(const ServerRequest& request) {
    const std::optional<Account> account = Authenticate(request);
    if (!account) {
        return ServerResponse::Error(k_unauthorized, "invalid token");
    }
    const std::string& email = FieldOrEmpty(request, "email");
    // The token is checked before this point because ConsumePin uses the PIN up: a stale token
    // must not cost the user a PIN.
    if (email.empty() || !m_accounts.ConsumePin(email, FieldOrEmpty(request, "pin"))) {
        return ServerResponse::Error(k_unauthorized, "wrong PIN");
    }
    return Link(*account, {"email", email}, false);
}

ServerResponse LoginEndpoints::ConnectProvider(const ServerRequest& request, const std::string& provider) {
    const std::optional<Account> account = Authenticate(request);
    if (!account) {
        return ServerResponse::Error(k_unauthorized, "invalid token");
    }
    // The user id comes from the store's entry for the provider token, never from the request, and
    // is returned to the client through withId.
    const std::optional<std::string> id = m_accounts.ProviderUserId(provider, FieldOrEmpty(request, "token"));
    if (!id) {
        return ServerResponse::Error(k_unauthorized, "the " + provider + " token is not valid");
    }
    return Link(*account, {provider, *id}, true);
}

ServerResponse LoginEndpoints::DisconnectIdentity(const ServerRequest& request) {
    const std::optional<Account> account = Authenticate(request);
    if (!account) {
        return ServerResponse::Error(k_unauthorized, "invalid token");
    }
    const std::optional<std::vector<AccountIdentity>> left = m_accounts.UnlinkIdentity(
        account->token, {FieldOrEmpty(request, "provider"), FieldOrEmpty(request, "id")});
    // No value means nothing matched and gives 404. An empty list is a success: the last identity
    // was removed and the answer is [].
    if (!left) {
        return ServerResponse::Error(404, "no such identity on this account");
    }
    json::Writer writer;
    WriteIdentities(writer, *left);
    return ServerResponse::Json(writer.Take());
}

}  // namespace devbackend
