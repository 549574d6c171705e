#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backend/LoginData.h"
#include "backend/LoginEnvironment.h"
#include "backend/LoginIdentities.h"
#include "backend/WebRequestHelper.h"
#include "platform/IdentityProvider.h"

namespace platform {
class IdentityProviderSocial;
class Preferences;
}  // namespace platform

namespace backend {

class LoginDataStore;
struct LoginResponse;

// The account's dealings with the backend's login service: a guest account on
// the first start, the guest login, the refresh-token login (also the token
// renewal of the request helper), the e-mail PIN, and linking and unlinking
// e-mail, Apple and social identities. Holds the one login record of the
// process and writes it after every successful login.
//
// Every completion runs later, from the frame loop, never inside the call that
// started the work. Log lines carry e-mail addresses at most: never a PIN, a
// password or a token.
class LoginHandler {
public:
    // (error flag, text, HTTP status code), as the request helper reports it.
    using Completion = WebRequestHelper::Completion;
    // (error flag, answer text, provider, identity id; no id when none is known).
    using LinkCompletion =
        std::function<void(bool error, std::string text, std::string provider, std::optional<std::string> id)>;
    using SdkCompletion = std::function<void(bool error, std::string text)>;
    using NameCompletion = std::function<void(std::string name)>;

    static constexpr std::string_view k_refreshVersion = "tech-launch";
    static constexpr std::string_view k_facebookUsernameKey = "QK_Facebook_Username";
    static constexpr std::string_view k_accessTokenHeader = "X-Access-Token";

    static LoginHandler& Instance();

    // --- wiring (start-up; tests) ---
    // Where the record is read from and saved to; without one nothing is saved.
    void SetRecordStore(LoginDataStore* store) { m_store = store; }
    void SetPreferences(platform::Preferences* preferences) { m_preferences = preferences; }
    void SetSocialProvider(platform::IdentityProviderSocial* social) { m_social = social; }
    void SetEnvironment(LoginEnvironment environment) { m_environment = std::move(environment); }
    // The helper's token renewal becomes the refresh-token login.
    static void InstallTokenRenewal(WebRequestHelper& helper);

    // The one login record; null until read or first needed.
    static ::backend::LoginData* LoginData();
    // Set by every successful login, never cleared.
    static bool LoginSuccessful() { return Instance().m_loginSuccessful; }

    // --- the record ---
    // Reads the record from its file (the default record when there is none).
    void CheckSaveFile();
    // Writes the record; false when there is no record or it could not be written.
    bool Save();
    // A fresh default record in memory; the file is left as it is.
    void Logout();
    // The player's switches and language, changed in the record and saved. A
    // save that fails is logged and the change stays in memory, so the screen
    // shows what the player chose; the next save writes it.
    void ChangeMusicOption();
    void ChangeSoundFXOption();
    // `language`: a locale code of the game tables' language list, such as "es".
    void ChangeLanguage(std::string language);

    // --- logins ---
    // `Unlogged`: a new guest account and its login; otherwise the refresh-token login.
    void CheckLoggedType(Completion completion);
    // A new guest account, then its login. The stored guest credentials are
    // replaced only once the new account's login has succeeded.
    void CreateGuestAndLogin(Completion completion);
    // "/guest". The new credentials wait for the next LoginAsGuest.
    void CreateGuestUser(Completion completion);
    // "/login" with the credentials of a guest just created, else the stored ones.
    void LoginAsGuest(Completion completion);
    // "/login-refresh-token": succeeds only with the version "tech-launch".
    void LoginWithRefreshToken(Completion completion);
    // "/ask-pin" and "/login-pin" for a typed address (trimmed, lower-cased).
    void RequestPIN(std::string_view email, Completion completion);
    void LoginWithPIN(std::string_view email, std::string_view pin, Completion completion);

    // --- identities ---
    void ConnectToEmail(LinkCompletion completion, std::string_view email, std::string_view pin);
    // `result` is what Sign in with Apple handed back.
    void ConnectToApple(LinkCompletion completion, const platform::IdentityLoginResult& result);
    void ConnectToFacebook(LinkCompletion completion);
    void InitializeFacebookSDK(SdkCompletion completion);
    // The social login's name for the user; empty when it cannot tell.
    void GetFacebookUsername(NameCompletion completion);
    // "/disconnect-identity"; `action` runs after a successful unlink. The
    // command queue's OnLoginCommandEnded is raised afterwards in every case.
    void DisconnectIdentity(std::string provider, std::string id, std::function<void()> action);

    // Back to the state of a new run: no record, no wiring, no login (tests).
    void Reset();

    // The address as the backend keys it: surrounding blanks dropped, ASCII
    // letters lower-cased.
    static std::string NormalizeEmail(std::string_view typed);

private:
    LoginHandler() = default;

    ::backend::LoginData& Record();
    // Saves after a change of the player's options; a failure is logged.
    void SaveOption(std::string_view what);
    void Post(std::string_view path, bool withToken, WebRequestHelper::Fields fields, Completion completion,
              WebRequestHelper::WebRequestErrorBehaviour behaviour);
    WebRequestHelper::Fields WithEnvelope(WebRequestHelper::Fields fields) const;
    // The answer of a login, or none (logged) when it is no login answer.
    static std::optional<LoginResponse> ReadLoginAnswer(std::string_view what, const std::string& text);
    // A login's completion: a failed request or an answer that is no login answer
    // reaches `completion` as a failure and changes nothing; otherwise `apply`
    // takes the answer into the record, which is saved, and `completion` gets the
    // answer as received.
    Completion Applying(std::string_view what, std::function<void(const LoginResponse& answer)> apply,
                        Completion completion);
    void TakeIdentities(const LoginResponse& answer);
    void SetServerTime(const LoginResponse& answer);
    void LoginWithGuestCredentials(std::optional<std::string> email, std::optional<std::string> password,
                                   bool replacesStored, Completion completion);
    void ConnectFacebookWithToken(LinkCompletion completion);
    // Runs `work` from the frame loop (directly when there is no engine).
    static void Later(std::function<void()> work);
    static void RaiseLoginCommandEnded();

    std::optional<::backend::LoginData> m_record;
    bool m_loginSuccessful = false;
    // Credentials of a guest just created, waiting for their first login.
    std::optional<std::pair<std::string, std::string>> m_newGuest;
    LoginDataStore* m_store = nullptr;
    platform::Preferences* m_preferences = nullptr;
    platform::IdentityProviderSocial* m_social = nullptr;
    LoginEnvironment m_environment;
};

}  // namespace backend
