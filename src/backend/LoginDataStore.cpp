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

logging::Logger& Log() { return logging::Logger::Instance(); }

}  // namespace

LoginDataStore::LoginDataStore(const std::filesystem::path& dataFolder, platform::CredentialStore& credentials)
    : m_path(dataFolder / k_fileName), m_credentials(credentials) {}

LoginData LoginDataStore::Load() {
    files::FileReadResult read = files::AtomicFile::Read(m_path, k_maxFileBytes);
    if (read.error == files::FileError::NotFound) {
        return {};
    }
    if (!read.Ok()) {
        Log().Error("login record: " + read.message + "; starting with a fresh record");
        return {};
    }
    if (read.bytes.empty()) {
        return {};
    }
    LoginDataDecodeResult decoded = LoginDataFormat::Decode(read.bytes);
    if (!decoded.record) {
        Log().Error("login record: " + m_path.string() + " cannot be decoded (" + decoded.error +
                    "); starting with a fresh record");
        return {};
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
    return m_credentials.Update(changes);
}

bool LoginDataStore::WriteFile(const LoginData& record) {
    const files::FileWriteResult written =
        files::AtomicFile::Write(m_path, LoginDataFormat::Encode(record), m_beforeRename);
    if (!written.Ok()) {
        Log().Error("login record: " + written.message);
        return false;
    }
    return true;
}

}  // namespace backend
