#include "backend/LoginDataStore.h"

#include "backend/LoginDataFormat.h"
#include "logging/Logger.h"
#include "platform/CredentialStore.h"

namespace backend {
namespace {

using Secret = std::optional<std::string> LoginData::*;

struct SecretMember {
    std::string_view key;
    Secret member;
};

constexpr SecretMember k_secrets[] = {
    {"GuestPassword", &LoginData::GuestPassword},
    {"RefreshToken", &LoginData::RefreshToken},
    {"Token", &LoginData::Token},
};
// The account's e-mail, kept beside its secrets (not one itself): with the
// refresh token it is what a login needs when the file is lost.
constexpr std::string_view k_emailKey = "Email";
constexpr std::string_view k_setAsideTag = "damaged";

logging::Logger& Log() { return logging::Logger::Instance(); }

}  // namespace

LoginDataStore::LoginDataStore(const std::filesystem::path& dataFolder, platform::CredentialStore& credentials)
    : m_path(dataFolder / k_fileName), m_file(m_path), m_credentials(credentials) {}

LoginData LoginDataStore::Load() {
    files::FileReadResult read = files::AtomicFile::Read(m_path, k_maxFileBytes);
    if (read.error == files::FileError::NotFound) {
        return {};
    }
    if (!read.Ok()) {
        return Recover(read.message);
    }
    // Saves replace the file whole, so an empty one is a damaged one too.
    if (read.bytes.empty()) {
        return Recover(m_path.string() + " is empty");
    }
    LoginDataDecodeResult decoded = LoginDataFormat::Decode(read.bytes);
    if (!decoded.record) {
        return Recover(m_path.string() + " cannot be decoded (" + decoded.error + ")");
    }
    LoginData record = std::move(*decoded.record);
    // Secrets the file still holds in clear win over stored ones: they are what
    // this file was written with.
    for (const SecretMember& secret : k_secrets) {
        if (!(record.*secret.member)) {
            record.*secret.member = m_credentials.Get(secret.key);
        }
    }
    if (decoded.secretsInClear) {
        if (StoreSecrets(record) && WriteFile(record)) {
            Log().Info("login record: moved its secrets to the credential store");
        } else {
            Log().Error("login record: could not move its secrets out of " + m_path.string() +
                        "; the file keeps them until the next save");
        }
    }
    Log().Info("Retrieved login info from persistentData: " + record.Email.value_or(""));
    return record;
}

LoginData LoginDataStore::Recover(const std::string& reason) {
    // Kept for whoever looks into it, and out of the way of the next save.
    const files::AtomicFile::SetAsideResult aside = files::AtomicFile::SetAside(m_path, k_setAsideTag);
    const std::string kept = aside.Ok() ? "set aside as " + aside.movedTo.string()
                                        : "it could not be set aside: " + aside.message;
    // The credential store is left as it is: its secrets may be all that is
    // left of the account.
    LoginData record;
    for (const SecretMember& secret : k_secrets) {
        record.*secret.member = m_credentials.Get(secret.key);
    }
    record.Email = m_credentials.Get(k_emailKey);
    if (record.RefreshToken && record.Email) {
        // Any logged type but Unlogged logs in with the refresh token; which one
        // it was is lost with the file.
        record.LoggedType = record.GuestPassword ? LoggedType::AsGuest : LoggedType::WithPIN;
        Log().Error("login record: " + reason + "; " + kept + "; logging in again to the stored account " +
                    *record.Email);
        return record;
    }
    Log().Error("login record: " + reason + "; " + kept + "; starting with a fresh record");
    return {};
}

bool LoginDataStore::Save(const LoginData& record) {
    // Secrets first: a file without them is only safe once the store holds them.
    if (!StoreSecrets(record)) {
        Log().Error("login record: the credential store refused the secrets; the file was not written");
        return false;
    }
    return WriteFile(record);
}

bool LoginDataStore::StoreSecrets(const LoginData& record) {
    std::vector<platform::CredentialStore::Change> changes;
    for (const SecretMember& secret : k_secrets) {
        changes.emplace_back(std::string(secret.key), record.*secret.member);
    }
    changes.emplace_back(std::string(k_emailKey), record.Email);
    return m_credentials.Update(changes);
}

bool LoginDataStore::WriteFile(const LoginData& record) {
    const files::FileWriteResult written =
        m_file.Write(LoginDataFormat::Encode(record), m_beforeRename);
    if (!written.Ok()) {
        Log().Error("login record: " + written.message);
        return false;
    }
    return true;
}

}  // namespace backend
