/*
 * Sends the requests of the login service and takes their answers into the one in-memory record,
 * which goes to disk through the record store. A login gathers its fields, adds the envelope,
 * posts them and waits for a callback. The guest and PIN logins share the callback that Applying
 * builds, while the refresh-token login has its own because it also checks a version. Link calls
 * leave the record as it is and report to their completion. CheckSaveFile belongs after
 * SetRecordStore and before the first login or option change, since Record() otherwise makes a
 * default record on first use.
 */
#include "backend/LoginHandler.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "backend/Constants.h"
#include "backend/GuardedCall.h"
#include "backend/LoginDataStore.h"
#include "backend/LoginResponse.h"
#include "data/PlayerProgressController.h"
#include "engine/Engine.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "platform/IdentityProviderSocial.h"
#include "platform/Preferences.h"
#include "shell/CommandQueueEvents.h"

namespace backend {
namespace {

using Behaviour = WebRequestHelper::WebRequestErrorBehaviour;
using Fields = WebRequestHelper::Fields;

// Texts a completion gets in place of a server answer. k_pinInvalid and k_appleTokenInvalid mean
// that no request was sent; k_appleFailed replaces the server's own text when "/connect-apple"
// fails.
constexpr const char* k_facebookInitFailed = "Failed to Initialize the Facebook SDK";
constexpr const char* k_facebookCancelled = "User cancelled login";
constexpr const char* k_appleFailed = "User cancelled connect";
constexpr const char* k_pinInvalid = "Error validating PIN";
constexpr const char* k_appleTokenInvalid = "Error validating Apple token";

logging::Logger& Log() { return logging::Logger::Instance(); }

const char* FlagText(bool flag) { return flag ? "true" : "false"; }

// Fills in the class name for the shared helper. The call inside is qualified because the bare
// name would find this wrapper first, which hides the one in the enclosing namespace.
template <class Callable, class... Args>
void CallGuarded(const char* what, const Callable& callable, Args&&... args) {
    backend::CallGuarded("LoginHandler", what, callable, std::forward<Args>(args)...);
}

// Spelled out instead of using std::isspace: the result depends on no locale, and a char with a
// negative value, such as a byte of a UTF-8 sequence, is a valid argument here.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// Built on the first call and kept until the process ends. The request callbacks capture `this`
// and rely on that lifetime.
LoginHandler& LoginHandler::Instance() {
    static LoginHandler instance;
    return instance;
}

::backend::LoginData* LoginHandler::LoginData() {
    LoginHandler& handler = Instance();
    // Points into m_record itself. Logout, Reset and a new load change or destroy what it points
    // to, so fetch it again instead of keeping it.
    return handler.m_record ? &*handler.m_record : nullptr;
}

::backend::LoginData& LoginHandler::Record() {
    // Creates a default record on first use, so a callback that arrives before a load still has a
    // record to write into. Save and Post look at m_record directly because they must not create
    // one.
    if (!m_record) {
        m_record.emplace();
    }
    return *m_record;
}

// Requests already under way are not cancelled; their callbacks run against the cleared state. The
// identity list is a static of LoginIdentities, so it has to be cleared separately from the
// members.
void LoginHandler::Reset() {
    m_record.reset();
    m_loginSuccessful = false;
    m_newGuest.reset();
    m_store = nullptr;
    m_preferences = nullptr;
    m_social = nullptr;
    m_environment = {};
    LoginIdentities::identities.reset();
}

void LoginHandler::InstallTokenRenewal(WebRequestHelper& helper) {
    // Looks the handler up at each renewal and drops the status code, which a renewal completion
    // does not take. The refresh-token login is posted without the access token, so a renewal does
    // not depend on the token it replaces.
    helper.SetTokenRenewal([](WebRequestHelper::RenewalCompletion done) {
        Instance().LoginWithRefreshToken(
            [done = std::move(done)](bool error, std::string text, std::int64_t) { done(error, std::move(text)); });
    });
}

std::string LoginHandler::NormalizeEmail(std::string_view typed) {
    // Trims the view before anything is copied. Input made up of blanks ends as an empty address,
    // which ConnectToEmail refuses.
    while (!typed.empty() && IsBlank(typed.front())) {
        typed.remove_prefix(1);
    }
    while (!typed.empty() && IsBlank(typed.back())) {
        typed.remove_suffix(1);
    }
    std::string address(typed);
    for (char& c : address) {
        if (c >= 'A' && c <= 'Z') {
            // Shifts by the distance between the two ASCII ranges: 'C' is 67, and 67 - 65 + 97 =
            // 99, which is 'c'. Other bytes stay as typed, including those of non-ASCII letters.
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return address;
}

// --- the record ---

void LoginHandler::CheckSaveFile() {
    // With or without a store, a record exists afterwards, so LoginData() is no longer null.
    // Whatever was in memory before is replaced, unsaved changes included.
    if (m_store == nullptr) {
        Log().Error("LoginHandler: no login record store; starting with a fresh record");
        m_record.emplace();
        return;
    }
    // The store logs what it retrieved, or why the file could not be used.
    m_record = m_store->Load();
}

bool LoginHandler::Save() {
    // Tests m_record instead of calling Record(): a save before any load must not write a default
    // record over a good file.
    if (!m_record) {
        return false;
    }
    if (m_store == nullptr) {
        Log().Error("LoginHandler: no login record store; the record is not saved");
        return false;
    }
    return m_store->Save(*m_record);
}

// Uses emplace instead of reset so that LoginData() stays non-null. Until the next save the file
// still holds the old account, and a restart would load it again; any save, even for a changed
// option, then writes the fresh record. The identity list and the login flag are not touched.
void LoginHandler::Logout() { m_record.emplace(); }

// Expects CheckSaveFile to have run. Without it Record() would start from defaults, and the save
// below would put them in the place of the file's content. The same holds for the other two option
// changes.
void LoginHandler::ChangeMusicOption() {
    ::backend::LoginData& record = Record();
    record.MusicEnabled = !record.MusicEnabled;
    SaveOption("MusicEnabled");
}

void LoginHandler::ChangeSoundFXOption() {
    ::backend::LoginData& record = Record();
    record.SoundFxEnabled = !record.SoundFxEnabled;
    SaveOption("SoundFxEnabled");
}

void LoginHandler::ChangeLanguage(std::string language) {
    Record().SelectedLanguage = std::move(language);
    SaveOption("SelectedLanguage");
}

void LoginHandler::SaveOption(std::string_view what) {
    if (!Save()) {
        Log().Error("LoginHandler: " + std::string(what) + " changed but the login record could not be saved");
    }
}

// --- requests ---

void LoginHandler::Later(std::function<void()> work) {
    // Refusals that need no request go through here, so that the caller's own call returns before
    // its completion runs, as with a real request. Without an engine the order is reversed: the
    // completion runs first.
    if (engine::Engine* current = engine::Engine::Current()) {
        current->Post(std::move(work));
    } else {
        work();
    }
}

void LoginHandler::RaiseLoginCommandEnded() {
    // Without a current engine there is no event to raise, and the call does nothing.
    if (engine::Engine* current = engine::Engine::Current()) {
        current->Services().Get<shell::CommandQueueEvents>().OnLoginCommandEnded.Invoke();
    }
}

// Takes and returns the list by value so that it can wrap a field list in place. The providers are
// asked on each call, which gives each request its own envelope.
Fields LoginHandler::WithEnvelope(Fields fields) const {
    fields.emplace_back("envelope", m_environment.Envelope());
    fields.emplace_back("appsflyerid", m_environment.AttributionId());
    return fields;
}

void LoginHandler::Post(std::string_view path, bool withToken, Fields fields, Completion completion,
                        Behaviour behaviour) {
    // The base address is read for each request; a missing one becomes an empty text.
    const std::string base = Constants::LoginURL().value_or(std::string());
    if (withToken) {
        // With no record or no token the header is still sent, with an empty value. The token is
        // read at the moment of posting, so a call right after a login carries the new one.
        const std::string token = m_record ? m_record->Token.value_or(std::string()) : std::string();
        WebRequestHelper::POST(base, path, {{std::string(k_accessTokenHeader), token}}, fields,
                               std::move(completion), behaviour);
    } else {
        WebRequestHelper::POST(base, path, fields, std::move(completion), behaviour);
    }
}

// Two gates: the text must parse, and the access token must be present and not empty. Other fields
// are not checked here, so a caller that depends on one, as the refresh-token login does on the
// version, has to test it.
std::optional<LoginResponse> LoginHandler::ReadLoginAnswer(std::string_view what, const std::string& text) {
    LoginResponse answer;
    if (const json::Result read = json::Read(text, answer); !read) {
        Log().Error(std::string("LoginHandler: the ") + std::string(what) + " answer cannot be read: " +
                    read.Message());
        return std::nullopt;
    }
    // A login without an access token would leave the record unable to send anything.
    if (!answer.token || answer.token->empty()) {
        Log().Error(std::string("LoginHandler: the ") + std::string(what) + " answer carries no access token");
        return std::nullopt;
    }
    return answer;
}

// Null keeps the list without a word, a value that FromJson accepts replaces it whole, and
// anything else keeps it with a warning. A login does not fail over its identities.
void LoginHandler::TakeIdentities(const LoginResponse& answer) {
    if (answer.identities.IsNull()) {
        return;
    }
    if (auto list = LoginIdentities::FromJson(answer.identities)) {
        LoginIdentities::identities = std::move(list);
    } else {
        Log().Warning("LoginHandler: the login answer's identities are no list; the list stays as it was");
    }
}

void LoginHandler::SetServerTime(const LoginResponse& answer) {
    if (!answer.ts) {
        Log().Warning("LoginHandler: the login answer carries no server time; the offset stays as it was");
        return;
    }
    // An exception must not leave here: the callers set the server time before they save and call
    // the completion, and both steps would be skipped.
    try {
        data::PlayerProgressController::Instance().CalculateTimestampDifference(*answer.ts);
    } catch (const std::exception& exception) {
        Log().Error(std::string("LoginHandler: cannot set the server time offset: ") + exception.what());
    }
}

LoginHandler::Completion LoginHandler::Applying(std::string_view what,
                                                std::function<void(const LoginResponse& answer)> apply,
                                                Completion completion) {
    // `what` is captured as a view and read when the answer arrives, so it must outlive the
    // request. The callers pass string literals.
    return [this, what, apply = std::move(apply), completion = std::move(completion)](bool error, std::string text,
                                                                                      std::int64_t status) {
        if (error) {
            CallGuarded("a login completion", completion, true, std::move(text), status);
            return;
        }
        const std::optional<LoginResponse> answer = ReadLoginAnswer(what, text);
        if (!answer) {
            // The status is handed on as received, so the error flag can be true beside a
            // successful HTTP status. Completions should go by the flag.
            CallGuarded("a login completion", completion, true, std::string("Cannot read the login answer."), status);
            return;
        }
        // The order matters: the record is filled, then saved, and the completion comes last so
        // that it sees the new state. The result of Save is not used; a login whose record could
        // not be written still counts, because the record in memory is enough to send requests.
        apply(*answer);
        m_loginSuccessful = true;
        Save();
        CallGuarded("a login completion", completion, false, std::move(text), status);
    };
}

void LoginHandler::CheckLoggedType(Completion completion) {
    if (Record().LoggedType == LoggedType::Unlogged) {
        CreateGuestAndLogin(std::move(completion));
    } else {
        LoginWithRefreshToken(std::move(completion));
    }
}

void LoginHandler::CreateGuestAndLogin(Completion completion) {
    Log().Info("Creating guest user");
    CreateGuestUser([this, completion = std::move(completion)](bool error, std::string text, std::int64_t status) {
        if (error) {
            CallGuarded("a login completion", completion, true, std::move(text), status);
            return;
        }
        // CreateGuestUser has filled m_newGuest before it reports success, so this login picks up
        // the new credentials instead of the stored ones.
        LoginAsGuest(completion);
    });
}

void LoginHandler::CreateGuestUser(Completion completion) {
    Fields fields{{"Firebase-Push-Token", m_environment.PushToken()},
                  {"Native-Push-Token", m_environment.NativePushToken()}};
    Post("/guest", false, WithEnvelope(std::move(fields)),
         [this, completion = std::move(completion)](bool error, std::string text, std::int64_t status) {
             if (!error) {
                 // Declared beside the pointers found in it, since they are read until the
                 // credentials have been copied into m_newGuest.
                 json::Value answer;
                 const json::Value* email = nullptr;
                 const json::Value* password = nullptr;
                 if (json::Read(text, answer)) {
                     email = answer.Find("email");
                     password = answer.Find("password");
                 }
                 // An answer that does not parse leaves both pointers null and is refused here as
                 // well, together with missing, non-text and empty values. m_newGuest is then left
                 // as it was.
                 if (email == nullptr || !email->IsString() || email->Text().empty() || password == nullptr ||
                     !password->IsString() || password->Text().empty()) {
                     Log().Error("LoginHandler: the guest answer carries no credentials");
                     CallGuarded("a login completion", completion, true, std::string("No guest credentials."),
                                 status);
                     return;
                 }
                 // Held apart from the record until the first login succeeds, so a failure in
                 // between does not cost the player the stored guest account. A pair still waiting
                 // from an earlier call is replaced.
                 m_newGuest.emplace(email->Text(), password->Text());
             }
             CallGuarded("a login completion", completion, error, std::move(text), status);
         },
         Behaviour::RESTART_APP);
}

void LoginHandler::LoginAsGuest(Completion completion) {
    if (m_newGuest) {
        auto [email, password] = std::move(*m_newGuest);
        // Moving the pair out does not empty the optional, hence the reset. The new credentials
        // serve for one attempt: if that login fails, the next LoginAsGuest goes back to the
        // stored ones.
        m_newGuest.reset();
        LoginWithGuestCredentials(std::move(email), std::move(password), true, std::move(completion));
        return;
    }
    const ::backend::LoginData& record = Record();
    LoginWithGuestCredentials(record.GuestEmail, record.GuestPassword, false, std::move(completion));
}

void LoginHandler::LoginWithGuestCredentials(std::optional<std::string> email, std::optional<std::string> password,
                                             bool replacesStored, Completion completion) {
    Log().Info("Trying to login with as guest username " + email.value_or(""));
    Fields fields{{"email", email}, {"password", password}};
    Post("/login", false, WithEnvelope(std::move(fields)),
         Applying("guest login",
                  [this, email, password, replacesStored](const LoginResponse& answer) {
                      ::backend::LoginData& record = Record();
                      // Has to come before Email is set from GuestEmail below; otherwise a new
                      // guest would be recorded under the previous guest's address.
                      if (replacesStored) {
                          record.GuestEmail = email;
                          record.GuestPassword = password;
                      }
                      record.RefreshToken = answer.refreshToken;
                      record.Token = answer.token;
                      record.Email = record.GuestEmail;
                      record.Role = answer.role;
                      TakeIdentities(answer);
                      SetServerTime(answer);
                      // From now on CheckLoggedType chooses the refresh-token login instead of
                      // creating another guest.
                      record.LoggedType = LoggedType::AsGuest;
                  },
                  std::move(completion)),
         Behaviour::RESTART_APP);
}

void LoginHandler::LoginWithRefreshToken(Completion completion) {
    const ::backend::LoginData& record = Record();
    Log().Info("Trying to login with username " + record.Email.value_or(""));
    Fields fields{{"email", record.Email},
                  {"Refresh-Token", record.RefreshToken},
                  {"Firebase-Push-Token", m_environment.PushToken()},
                  {"Native-Push-Token", m_environment.NativePushToken()}};
    Post("/login-refresh-token", false, WithEnvelope(std::move(fields)),
         [this, completion = std::move(completion)](bool error, std::string text, std::int64_t status) {
             std::optional<LoginResponse> answer;
             if (!error) {
                 answer = ReadLoginAnswer("refresh-token login", text);
             }
             // A missing version compares unequal and fails like a wrong one. Nothing has been
             // written to the record at this point.
             if (!answer || answer->version != k_refreshVersion) {
                 // Logs just the version mismatch: an unreadable answer was already logged by
                 // ReadLoginAnswer, and a failed request is left to the completion.
                 if (!error && answer) {
                     Log().Error("LoginHandler: the refresh-token login answered version " +
                                 answer->version.value_or("(none)") + "; the record stays as it was");
                 }
                 // Unlike Applying, this hands on the text as received, even when the request
                 // itself succeeded and the answer was refused.
                 CallGuarded("a login completion", completion, true, std::move(text), status);
                 return;
             }
             ::backend::LoginData& record = Record();
             // Takes over the access token and role; the refresh token, the e-mail and the logged
             // type stay as stored. The record is fetched again because Logout may have replaced
             // it while the request was under way.
             record.Token = answer->token;
             m_loginSuccessful = true;
             record.Role = answer->role;
             SetServerTime(*answer);
             TakeIdentities(*answer);
             if (LoginIdentities::identities) {
                 Log().Info("Identities: " + LoginIdentities::ToJson(LoginIdentities::identities));
             } else {
                 Log().Info("Error loading identities (user may not have any): the answer names none");
             }
             Save();
             CallGuarded("a login completion", completion, false, std::move(text), status);
         },
         Behaviour::CONTINUE);
}

void LoginHandler::RequestPIN(std::string_view email, Completion completion) {
    // Sent with the access token, so an earlier login should have put one in the record.
    // LoginWithPIN does the same.
    Post("/ask-pin", true, WithEnvelope({{"email", NormalizeEmail(email)}}), std::move(completion),
         Behaviour::RESTART_APP);
}

void LoginHandler::LoginWithPIN(std::string_view email, std::string_view pin, Completion completion) {
    // Normalized once, so the address in the request and the one kept as a fallback are the same.
    // The PIN is sent exactly as typed.
    std::string address = NormalizeEmail(email);
    Log().Info("Trying to login with username " + address);
    Post("/login-pin", true, WithEnvelope({{"email", address}, {"pin", std::string(pin)}}),
         Applying("PIN login",
                  [this, address](const LoginResponse& answer) {
                      ::backend::LoginData& record = Record();
                      // GuestEmail and GuestPassword are left alone, so the guest's credentials
                      // remain in the record after a PIN login. The server time offset is not set
                      // here either.
                      record.RefreshToken = answer.refreshToken;
                      record.Token = answer.token;
                      // The address the PIN was sent to when the answer does not name one.
                      record.Email = answer.email ? answer.email : address;
                      record.Role = answer.role;
                      TakeIdentities(answer);
                      record.LoggedType = LoggedType::WithPIN;
                  },
                  std::move(completion)),
         Behaviour::RESTART_APP);
}

// --- identities ---

void LoginHandler::ConnectToEmail(LinkCompletion completion, std::string_view email, std::string_view pin) {
    std::string address = NormalizeEmail(email);
    // Tested after normalizing, so an address of blanks counts as empty. The PIN is not trimmed,
    // and one of blanks would be sent.
    if (address.empty() || pin.empty()) {
        Log().Error(std::string(k_pinInvalid) + ": an address and a PIN are needed");
        Later([completion = std::move(completion)] {
            CallGuarded("a link completion", completion, true, std::string(k_pinInvalid), std::string("email"),
                        std::optional<std::string>());
        });
        return;
    }
    Post("/connect-email", true, {{"email", address}, {"pin", std::string(pin)}},
         [address, completion = std::move(completion)](bool error, std::string text, std::int64_t) {
             // The address is reported as the identity id on failure too; the refusal above
             // reports none.
             CallGuarded("a link completion", completion, error, std::move(text), std::string("email"),
                         std::optional<std::string>(address));
         },
         Behaviour::CONTINUE);
}

void LoginHandler::ConnectToApple(LinkCompletion completion, const platform::IdentityLoginResult& result) {
    // `result` is read before this call returns and is not captured, so the caller need not keep
    // it alive.
    if (!result.Succeeded() || result.token.empty()) {
        Log().Error(std::string(k_appleTokenInvalid) + ": Sign in with Apple gave no identity token" +
                    (result.error.empty() ? std::string() : " (" + result.error + ")"));
        Later([completion = std::move(completion)] {
            CallGuarded("a link completion", completion, true, std::string(k_appleTokenInvalid),
                        std::string("apple"), std::optional<std::string>());
        });
        return;
    }
    Post("/connect-apple", true, {{"token", result.token}},
         [completion = std::move(completion)](bool error, std::string text, std::int64_t) {
             // The answer itself is never logged: it may carry a refresh token.
             Log().Info(std::string("Error: ") + FlagText(error));
             if (error) {
                 CallGuarded("a link completion", completion, true, std::string(k_appleFailed),
                             std::string("apple"), std::optional<std::string>());
                 return;
             }
             json::Value answer;
             if (!json::Read(text, answer) || !answer.IsObject()) {
                 Log().Error("LoginHandler: the Apple link answer is no JSON object");
                 CallGuarded("a link completion", completion, true, std::string("Cannot read the link answer."),
                             std::string("apple"), std::optional<std::string>());
                 return;
             }
             const json::Value* id = answer.Find("id");
             // A numeric id is accepted through its text. Without a usable id the completion gets
             // an empty string, not an empty optional, so test for both.
             std::string idText = id != nullptr && (id->IsString() || id->IsNumber()) ? id->Text() : std::string();
             CallGuarded("a link completion", completion, false, std::move(text), std::string("apple"),
                         std::optional<std::string>(std::move(idText)));
         },
         Behaviour::CONTINUE);
}

void LoginHandler::InitializeFacebookSDK(SdkCompletion completion) {
    if (m_social == nullptr) {
        Later([completion = std::move(completion)] {
            CallGuarded("an SDK completion", completion, true, std::string(k_facebookInitFailed));
        });
        return;
    }
    if (m_social->IsInitialized()) {
        m_social->ActivateApp();
        Later([completion = std::move(completion)] {
            CallGuarded("an SDK completion", completion, false, std::string());
        });
        return;
    }
    m_social->Initialize([this, completion = std::move(completion)] {
        // Initialize reports no outcome of its own, so the provider is asked. The pointer is
        // tested again because Reset or SetSocialProvider can change it while the SDK starts.
        if (m_social != nullptr && m_social->IsInitialized()) {
            m_social->ActivateApp();
            CallGuarded("an SDK completion", completion, false, std::string());
        } else {
            CallGuarded("an SDK completion", completion, true, std::string(k_facebookInitFailed));
        }
    });
}

void LoginHandler::GetFacebookUsername(NameCompletion completion) {
    if (m_social == nullptr) {
        Later([completion = std::move(completion)] { CallGuarded("a name completion", completion, std::string()); });
        return;
    }
    // A failed request, an unreadable answer and a missing name all end in an empty name, so the
    // completion runs in each case.
    m_social->GraphRequest("me?fields=name", [completion = std::move(completion)](platform::IdentityGraphResult result) {
        std::string name;
        json::Value answer;
        if (result.failed) {
            Log().Error("LoginHandler: the social login could not tell the user's name: " + result.error);
        } else if (json::Read(result.json, answer)) {
            if (const json::Value* found = answer.Find("name"); found != nullptr && found->IsString()) {
                name = found->Text();
            }
        }
        CallGuarded("a name completion", completion, std::move(name));
    });
}

void LoginHandler::ConnectToFacebook(LinkCompletion completion) {
    InitializeFacebookSDK([this, completion = std::move(completion)](bool error, std::string text) {
        if (error) {
            CallGuarded("a link completion", completion, true, std::move(text), std::string("facebook"),
                        std::optional<std::string>());
            return;
        }
        // The login result is ignored; ConnectFacebookWithToken asks the provider for its login
        // state and current token instead.
        m_social->LogInWithReadPermissions({"email", "public_profile"},
                                           [this, completion](platform::IdentityLoginResult) {
                                               ConnectFacebookWithToken(completion);
                                           });
    });
}

void LoginHandler::ConnectFacebookWithToken(LinkCompletion completion) {
    // No provider, no login and no token give the same empty result, reported below as a cancelled
    // login.
    const std::optional<platform::IdentityAccessToken> token =
        m_social != nullptr && m_social->IsLoggedIn() ? m_social->CurrentAccessToken() : std::nullopt;
    if (!token) {
        CallGuarded("a link completion", completion, true, std::string(k_facebookCancelled), std::string("facebook"),
                    std::optional<std::string>());
        return;
    }
    std::string permissions;
    for (const std::string& permission : token->permissions) {
        // Puts a comma before each entry but the first: "email" and "public_profile" become
        // "email,public_profile".
        permissions += (permissions.empty() ? "" : ",") + permission;
    }
    Log().Info("Facebook user " + token->userId + " granted " + permissions);
    Post("/connect-facebook", true, {{"token", token->token}},
         [this, userId = token->userId, completion = std::move(completion)](bool error, std::string text,
                                                                           std::int64_t) {
             // The name is asked for whether or not the link worked.
             GetFacebookUsername([this, error, text = std::move(text), userId, completion](std::string name) {
                 // An empty name leaves the saved one in place. The link's completion waits for
                 // this second request and then gets the first one's flag and text.
                 if (!name.empty() && m_preferences != nullptr) {
                     m_preferences->SetString(k_facebookUsernameKey, name);
                 }
                 CallGuarded("a link completion", completion, error, text, std::string("facebook"),
                             std::optional<std::string>(userId));
             });
         },
         Behaviour::RESTART_APP);
}

void LoginHandler::DisconnectIdentity(std::string provider, std::string id, std::function<void()> action) {
    Post("/disconnect-identity", true, WithEnvelope({{"provider", std::move(provider)}, {"id", std::move(id)}}),
         [action = std::move(action)](bool error, std::string text, std::int64_t) {
             if (!error) {
                 Log().Info("Result disconnect: " + text);
                 json::Value answer;
                 std::optional<std::vector<LoginIdentity>> list;
                 // Text that does not parse leaves `list` empty, so it shares the error branch
                 // with JSON that is no identity list.
                 if (json::Read(text, answer)) {
                     list = LoginIdentities::FromJson(answer);
                 }
                 if (list) {
                     // The answer replaces the whole list, and does so before the action runs, so
                     // that the action sees the identities that remain.
                     LoginIdentities::identities = std::move(list);
                     CallGuarded("an unlink action", action);
                 } else {
                     Log().Error("LoginHandler: the unlink answer is no identity list; the list stays as it was");
                 }
             }
             // Stands outside the checks, so a failed request and an unusable answer raise it too,
             // and after a success it follows the action.
             RaiseLoginCommandEnded();
         },
         Behaviour::RESTART_APP);
}

}  // namespace backend
